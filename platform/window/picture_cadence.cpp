/*
 * Expects the next picture one interval after this one, unless the last two came too far apart or
 * out of order.
 */
#include "platform/window/picture_cadence.h"

namespace platform {

void PictureCadence::took(Clock::time_point handedAt) {
    nextLook_.reset();
    if (lastHandedAt_ && handedAt > *lastHandedAt_ &&
        handedAt - *lastHandedAt_ <= kSteadyPictureInterval) {
        nextLook_ = handedAt + (handedAt - *lastHandedAt_) + kLookAfterDue;
    }
    lastHandedAt_ = handedAt;
}

}  // namespace platform
