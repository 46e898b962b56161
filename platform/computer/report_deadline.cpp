#include "platform/computer/report_deadline.h"

namespace platform {

// Counted from the first event that found the player waiting, not from the
// latest: the other station's chat and prompts go on while the report stays
// lost, and a peer that chats more often than the patience lasts would
// otherwise hold the shot for good.
void ReportDeadline::follow(bool awaitingReport, Clock::time_point now) {
    if (!awaitingReport) {
        due_.reset();
    } else if (!due_) {
        due_ = now + patience_;
    }
}

}  // namespace platform
