// A refused start shows its error box from a process of its own, and that
// process must end with the station however the station ends. The box here
// behaves as SDL's does on X11: it shows from a process it starts and
// waits for that one through every interruption.

#include "platform/bound_error_box.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"
#include "tests/support/test_cases.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long anything here may take before it counts as never: far more
// than a loaded machine needs.
constexpr auto kBound = std::chrono::seconds(10);
constexpr auto kPollGap = std::chrono::milliseconds(10);
constexpr int kCannotStartStatus = 70;

// Set before a station starts: where the box tells the test which
// processes show it, and the pipe whose closing dismisses it.
int boxReportFd = -1;
int dismissReadFd = -1;

void reportProcess(pid_t pid) {
    const ssize_t ignored = write(boxReportFd, &pid, sizeof pid);
    (void)ignored;
}

// Shows until dismissed, from a process it starts and waits for through
// every interruption.
void boxShownByAnotherProcess(const std::string& /*line*/) {
    const pid_t shower = fork();
    if (shower == 0) {
        char byte = 0;
        while (read(dismissReadFd, &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    reportProcess(getpid());
    reportProcess(shower);
    while (waitpid(shower, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void boundBox(const std::string& line) {
    platform::showBoundToStation(line, boxShownByAnotherProcess);
}

bool gone(pid_t pid) {
    // Ours once orphaned (this process is their subreaper), or the
    // station's to reap while it lives.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    return kill(pid, 0) != 0 && errno == ESRCH;
}

bool goneWithinBound(pid_t pid) {
    const Clock::time_point deadline = Clock::now() + kBound;
    while (!gone(pid)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollGap);
    }
    return true;
}

std::string lastLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::string last;
    while (std::getline(file, line)) last = line;
    return last;
}

class BoundErrorBox : public ::testing::Test {
  protected:
    void SetUp() override {
        // Orphaned box processes come to this process, so that one that is
        // gone can be told from one nobody has reaped.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        int report[2];
        int dismiss[2];
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(dismiss, O_CLOEXEC), 0);
        reportRead_ = report[0];
        boxReportFd = report[1];
        dismissReadFd = dismiss[0];
        dismissWrite_ = dismiss[1];
        char folder[] = "/tmp/salvo-box-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        transcript_ = folder_ + "/transcript.txt";
    }

    void TearDown() override {
        for (pid_t pid : started_) {
            if (!gone(pid)) kill(pid, SIGKILL);
        }
        for (pid_t pid : started_) goneWithinBound(pid);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        for (int fd : {reportRead_, boxReportFd, dismissReadFd, dismissWrite_}) {
            if (fd >= 0) close(fd);
        }
        boxReportFd = dismissReadFd = -1;
        std::remove(transcript_.c_str());
        std::remove(folder_.c_str());
    }

    // A station refused at start, with a window wanted and standard error
    // read by nobody, so that it shows the box.
    pid_t startStation() {
        std::fflush(nullptr);
        const pid_t station = fork();
        if (station == 0) {
            close(dismissWrite_);
            const int nowhere = open("/dev/null", O_WRONLY);
            if (nowhere < 0 || dup2(nowhere, STDERR_FILENO) < 0) _exit(kCannotStartStatus);
            setenv("SALVO_VIDEO", "window", 1);
            std::string error;
            if (!platform::openTranscript(transcript_.c_str(), error)) _exit(kCannotStartStatus);
            platform::refuseStart("salvo", "SALVO_PORT=/dev/ttyS9: cannot open", boundBox);
        }
        if (station > 0) started_.push_back(station);
        return station;
    }

    // The processes that show the box, once it shows.
    std::vector<pid_t> boxProcesses() {
        std::vector<pid_t> pids;
        const Clock::time_point deadline = Clock::now() + kBound;
        while (pids.size() < 2 && Clock::now() < deadline) {
            pollfd readable{reportRead_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(kPollGap.count())) <= 0) continue;
            pid_t pid = 0;
            if (read(reportRead_, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid)) break;
            pids.push_back(pid);
            started_.push_back(pid);
        }
        return pids;
    }

    // How the station ended, if it did within the bound.
    std::optional<int> endOf(pid_t station) {
        const Clock::time_point deadline = Clock::now() + kBound;
        for (;;) {
            int status = 0;
            const pid_t got = waitpid(station, &status, WNOHANG);
            if (got == station) return status;
            if (got < 0 || Clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(kPollGap);
        }
    }

    static bool stillRunning(pid_t station) { return waitpid(station, nullptr, WNOHANG) == 0; }

    void expectEndedWithOne(const std::optional<int>& status) {
        ASSERT_TRUE(status.has_value()) << "the station still waits for its box";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
        EXPECT_EQ(lastLineOf(transcript_), "exit 1");
    }

    int dismissWrite_ = -1;
    std::string transcript_;

  private:
    int reportRead_ = -1;
    std::string folder_;
    std::vector<pid_t> started_;
};

TEST_F(BoundErrorBox, TheStationWaitsForItsBoxAndEndsWithOneOnceItIsDismissed) {
    const pid_t station = startStation();
    ASSERT_GT(station, 0);
    const std::vector<pid_t> boxes = boxProcesses();
    ASSERT_EQ(boxes.size(), 2u) << "no box showed";
    EXPECT_TRUE(stillRunning(station)) << "the station left before its box was dismissed";

    close(dismissWrite_);
    dismissWrite_ = -1;
    expectEndedWithOne(endOf(station));
    for (pid_t box : boxes) EXPECT_TRUE(goneWithinBound(box)) << "box process " << box;
}

enum class StationEnd { ExitsWithOne, KilledOutright };

struct EndingCase {
    const char* name;
    int signalNumber;
    StationEnd end;
};

class StationEnding : public BoundErrorBox, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(StationEnding, TakesTheBoxAndEveryProcessShowingItAlong) {
    const EndingCase& c = GetParam();
    const pid_t station = startStation();
    ASSERT_GT(station, 0);
    const std::vector<pid_t> boxes = boxProcesses();
    ASSERT_EQ(boxes.size(), 2u) << "no box showed";

    ASSERT_EQ(kill(station, c.signalNumber), 0);
    const std::optional<int> status = endOf(station);
    if (c.end == StationEnd::ExitsWithOne) {
        expectEndedWithOne(status);
    } else {
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    }
    for (pid_t box : boxes) {
        EXPECT_TRUE(goneWithinBound(box)) << "box process " << box << " outlived the station";
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StationEnding,
                         ::testing::Values(EndingCase{"Sigterm", SIGTERM, StationEnd::ExitsWithOne},
                                           EndingCase{"Sigint", SIGINT, StationEnd::ExitsWithOne},
                                           EndingCase{"Sighup", SIGHUP, StationEnd::ExitsWithOne},
                                           EndingCase{"Sigkill", SIGKILL,
                                                      StationEnd::KilledOutright}),
                         CaseName{});

}  // namespace
