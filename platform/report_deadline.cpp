/*
 * Each call drops the old deadline; while a report is awaited, a new one is set at now plus the
 * patience.
 */
#include "platform/report_deadline.h"

namespace platform {

void ReportDeadline::follow(bool awaitingReport, Clock::time_point now) {
    due_.reset();
    if (awaitingReport) due_ = now + patience_;
}

}  // namespace platform
