#include "platform/computer/computer_opponent.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/formatted.h"
#include "platform/line/line_common.h"
#include "platform/line/paired_line.h"
#include "screen/translation.h"

namespace platform {
namespace {

// /proc/self/exe still names this program if its file has been replaced or
// removed since it started, but process lists would call the child "exe".
constexpr const char* kOwnProgram = "/proc/self/exe";
constexpr const char* kProgramName = "salvo";
constexpr int kExecFailedStatus = 127;

// The path this program was started from, while that path still holds this
// very program; otherwise the link that always does.
std::string ownProgramPath() {
    struct stat running {};
    struct stat named {};
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink(kOwnProgram, path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return kOwnProgram;
    path.resize(static_cast<std::size_t>(length));
    if (stat(kOwnProgram, &running) != 0 || stat(path.c_str(), &named) != 0 ||
        running.st_dev != named.st_dev || running.st_ino != named.st_ino) {
        return kOwnProgram;
    }
    return path;
}

// Every descriptor the child needs stays clear of the numbers it moves them
// to, so that no move overwrites another before it is made.
UniqueFd movedAboveLineFd(UniqueFd fd) {
    if (!fd.valid() || fd.get() > kComputerStationLineFd) return fd;
    return UniqueFd(fcntl(fd.get(), F_DUPFD_CLOEXEC, kComputerStationLineFd + 1));
}

struct ChildFds {
    int line;
    int nullDevice;
    int execFailure;
};

// Tells the parent why the child could not become the computer station.
[[noreturn]] void failBeforeExec(int reportFd) {
    const int failure = errno;
    ssize_t ignored = write(reportFd, &failure, sizeof failure);
    (void)ignored;
    _exit(kExecFailedStatus);
}

// Between fork and exec only async-signal-safe calls: the parent may have
// had other threads, whose locks the child inherits held.
[[noreturn]] void becomeComputerStation(pid_t parent, const ChildFds& fds, const char* program,
                                        char* const* argv, char* const* envp) {
    // Killed with the parent, even a parent killed with SIGKILL; a parent
    // already gone before this took effect is seen by the reparenting.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kExecFailedStatus);

    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored through exec; the parent ignores SIGPIPE
    // and reaps no children.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGPIPE, &standard, nullptr);
    sigaction(SIGCHLD, &standard, nullptr);

    if (dup2(fds.nullDevice, STDIN_FILENO) < 0 || dup2(fds.nullDevice, STDOUT_FILENO) < 0 ||
        dup2(fds.line, kComputerStationLineFd) < 0) {
        failBeforeExec(fds.execFailure);
    }
    // Whatever else the parent has open (its transcript, its own end of the
    // pair) is none of the child's business.
    close_range(kComputerStationLineFd + 1, UINT_MAX, CLOSE_RANGE_CLOEXEC);
    execve(program, argv, envp);
    failBeforeExec(fds.execFailure);
}

// A computer station that ends before this one must not linger as a zombie.
void reapChildrenUnasked() {
    struct sigaction reap {};
    reap.sa_handler = SIG_DFL;
    sigemptyset(&reap.sa_mask);
    reap.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &reap, nullptr);
}

// Blocks until the child has either become the computer station (the pipe
// closes on exec) or failed to (it sends its errno first).
int execFailure(int pipeEnd) {
    int failure = 0;
    for (;;) {
        ssize_t got = read(pipeEnd, &failure, sizeof failure);
        if (got < 0 && errno == EINTR) continue;
        return got == static_cast<ssize_t>(sizeof failure) ? failure : 0;
    }
}

std::string cannotStart(int errorNumber) {
    return formatted(trUtf8("cannot start the computer station: %s"),
                     errnoText(errorNumber).c_str());
}

}  // namespace

std::vector<std::string> computerStationEnvironment(const char* const* environment,
                                                    const Settings& settings) {
    std::vector<std::string> entries;
    for (const char* const* entry = environment; *entry; ++entry) {
        if (std::strncmp(*entry, "SALVO_", 6) != 0) entries.emplace_back(*entry);
    }
    entries.emplace_back("SALVO_VIDEO=headless");
    entries.push_back("SALVO_PLAYER=computer:" + std::to_string(settings.opponentLevel));
    entries.push_back("SALVO_PORT=inherited:" + std::to_string(kComputerStationLineFd));
    if (settings.paceMs) entries.push_back("SALVO_PACE=" + std::to_string(*settings.paceMs));
    if (settings.seed) entries.push_back("SALVO_SEED=" + std::to_string(*settings.seed));
    return entries;
}

std::unique_ptr<LineSurface> startComputerOpponent(const Settings& settings, std::string& error) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = cannotStart(errno);
        return nullptr;
    }
    UniqueFd ours(pair[0]);
    UniqueFd theirs = movedAboveLineFd(UniqueFd(pair[1]));
    UniqueFd nullDevice = movedAboveLineFd(UniqueFd(open("/dev/null", O_RDWR | O_CLOEXEC)));
    if (!theirs.valid() || !nullDevice.valid()) {
        error = cannotStart(errno);
        return nullptr;
    }
    int failurePipe[2];
    if (pipe2(failurePipe, O_CLOEXEC) != 0) {
        error = cannotStart(errno);
        return nullptr;
    }
    UniqueFd failureRead(failurePipe[0]);
    UniqueFd failureWrite = movedAboveLineFd(UniqueFd(failurePipe[1]));
    if (!failureWrite.valid()) {
        error = cannotStart(errno);
        return nullptr;
    }

    // Made before the fork: the child may not allocate.
    std::vector<std::string> environment = computerStationEnvironment(environ, settings);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = ownProgramPath();
    std::string programName = kProgramName;
    char* argv[] = {programName.data(), nullptr};

    reapChildrenUnasked();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        error = cannotStart(errno);
        return nullptr;
    }
    if (child == 0) {
        becomeComputerStation(parent, {theirs.get(), nullDevice.get(), failureWrite.get()},
                              program.c_str(), argv, envp.data());
    }
    failureWrite.reset();
    theirs.reset();
    if (int failure = execFailure(failureRead.get()); failure != 0) {
        error = cannotStart(failure);
        return nullptr;
    }
    return openPairedLine(std::move(ours));
}

}  // namespace platform
