/*
 * Finds the folder of the score record, adds a game to the record and reads it back. An update
 * opens the folder once and reaches every file through that descriptor, then holds the lock from
 * before the read until it returns, so that reading, adding and renaming count as one step to
 * other stations. A damaged record is moved aside before the new one is renamed into place.
 * Reading takes no lock and makes no folder. Failures travel up as a cause in words, which the
 * caller puts into its message.
 */
#include "platform/score_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/formatted.h"
#include "platform/output_path.h"
#include "screen/translation.h"

namespace platform {
namespace {

// An unset variable arrives as null and an empty one starts with the closing zero, so both count
// as not absolute.
bool absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// Closes the descriptor it holds when it goes; a lock on it goes with it.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    // Not copied: two owners would close the same number twice, the second time perhaps after it
    // had been given to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, for the error close gives (a write can fail only there).
    int release() {
        const int status = close(fd_);
        // Forgets the number, so that the destructor does not close it again.
        fd_ = -1;
        return status;
    }

  private:
    int fd_;
};

// Makes every missing folder of `path`, each 0700 as the XDG rules ask.
bool makeFolders(const std::string& path, std::string& cause) {
    // The search starts at 1 to pass over the leading slash: "/a/b/c" makes "/a", then "/a/b", and
    // in the last pass, where no slash is found, the whole path. EEXIST is no failure here; if a
    // file stands in a folder's place, a later mkdir or the caller's open with O_DIRECTORY fails.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            cause = errnoCause(trUtf8("cannot make the folder"), errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

// What stands at `name` in the folder that a record may not be read from
// or replaced (a link would lead elsewhere, a FIFO would hold the read).
std::string obstacleCause(int folder, const char* name) {
    struct stat info {};
    // Empty when the name is gone or is a regular file; readWhole then falls back on the system's
    // error text.
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(info.st_mode)) return {};
    return formatted(trUtf8("%s stands at %s"), obstacleKind(info.st_mode), name);
}

enum class FileRead { Missing, Read, TooBig, Failed };

// The whole of a regular file, at most kLargestScoreFileBytes.
FileRead readWhole(int folder, const char* name, std::string& text, std::string& cause) {
    // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer, and
    // O_NOFOLLOW makes it fail on a symbolic link.
    Descriptor file(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        cause = obstacleCause(folder, name);
        if (cause.empty()) cause = errnoCause(trUtf8("cannot read the record"), errno);
        return FileRead::Failed;
    }
    struct stat info {};
    // A folder or a FIFO can be opened for reading too, so the type is asked of the open
    // descriptor, which cannot change to another file in between.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        cause = obstacleCause(folder, name);
        if (cause.empty()) cause = errnoCause(trUtf8("cannot read the record"), errno);
        return FileRead::Failed;
    }
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            cause = errnoCause(trUtf8("cannot read the record"), errno);
            return FileRead::Failed;
        }
        if (got == 0) return FileRead::Read;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each piece, so text passes the limit by at most one buffer. A file of
        // 16384 bytes is still read; with one byte more, the fifth read makes it TooBig.
        if (text.size() > kLargestScoreFileBytes) return FileRead::TooBig;
    }
}

// Waits, bounded, for the lock that makes this station's update the only one.
enum class Locked { Yes, Busy, Failed };

Locked takeLock(int lock, ClockSurface& clock, int lockWaitMs, std::string& cause) {
    const std::uint64_t start = clock.nowMs();
    constexpr int kRetryMs = 20;
    for (;;) {
        // Tried before the clock is looked at, so a wait of 0 still makes one attempt. LOCK_NB
        // makes flock answer at once, which leaves the waiting to the caller's clock: 3000 ms
        // allows about 150 tries, 20 ms apart.
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) return Locked::Yes;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            cause = errnoCause(trUtf8("cannot lock the record"), errno);
            return Locked::Failed;
        }
        if (clock.nowMs() - start >= static_cast<std::uint64_t>(lockWaitMs)) return Locked::Busy;
        clock.sleepMs(kRetryMs);
    }
}

// Gives the damaged file the first free name scores.damaged-N; never
// replaces anything that stands under such a name.
bool keepAside(int folder, const std::string& folderPath, std::string& asidePath,
               std::string& cause) {
    constexpr int kMostAside = 10000;
    for (int number = 1; number <= kMostAside; ++number) {
        const std::string name = kScoreAsidePrefix + std::to_string(number);
        // RENAME_NOREPLACE checks and renames in one step and gives EEXIST for a taken name. With
        // -1 and -2 taken, the third pass gives scores.damaged-3.
        if (renameat2(folder, kScoreFileName, folder, name.c_str(), RENAME_NOREPLACE) == 0 ||
            // A file system that cannot rename without replacing still links:
            // the new record's rename then takes the old name away.
            ((errno == EINVAL || errno == ENOSYS) &&
             linkat(folder, kScoreFileName, folder, name.c_str(), 0) == 0)) {
            asidePath = folderPath + "/" + name;
            return true;
        }
        // errno is from the last call made, the rename or the link. Only a taken name is worth
        // another number; other errors would repeat.
        if (errno != EEXIST) {
            cause = errnoCause(trUtf8("cannot keep the damaged record aside"), errno);
            return false;
        }
    }
    cause = trUtf8("cannot keep the damaged record aside: every name is taken");
    return false;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take only part of the text; what it took is cut from the front and the rest is
        // tried again.
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The new record whole in a file of its own, then renamed over the old:
// a crash at any point leaves one whole record under the name.
bool replaceRecord(int folder, const std::string& text, std::string& cause) {
    // Only the lock's holder makes this file: one left here is from an
    // update that died on the way.
    unlinkat(folder, kScoreTemporaryName, 0);
    Descriptor file(openat(folder, kScoreTemporaryName,
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        cause = errnoCause(trUtf8("cannot write in the folder"), errno);
        return false;
    }
    // The bytes must reach the disk before the rename does, or a power cut could leave the
    // record's name on an incomplete file.
    const bool written = writeAll(file.get(), text) && fsync(file.get()) == 0;
    // Saved now, because the close in release() may change errno.
    const int error = errno;
    // release() stands first so that the file is closed even when the write failed. The error told
    // is the write's if that failed, else the close's.
    if (file.release() != 0 || !written) {
        cause = errnoCause(trUtf8("cannot write the record"), written ? errno : error);
        unlinkat(folder, kScoreTemporaryName, 0);
        return false;
    }
    if (renameat(folder, kScoreTemporaryName, folder, kScoreFileName) != 0) {
        cause = errnoCause(trUtf8("cannot replace the record"), errno);
        unlinkat(folder, kScoreTemporaryName, 0);
        return false;
    }
    fsync(folder);  // the rename itself to the disk; the file is whole either way
    return true;
}

ScoreUpdate cannotWrite(std::string cause) {
    ScoreUpdate update;
    update.outcome = ScoreUpdateOutcome::CannotWrite;
    update.cause = std::move(cause);
    return update;
}

}  // namespace

std::string scoreFolder(EnvironmentLookup lookup) {
    const char* state = lookup("XDG_STATE_HOME");
    if (absolute(state)) return std::string(state) + "/salvo";
    const char* home = lookup("HOME");
    if (!absolute(home)) return {};
    std::string folder = home;
    // Avoids a doubled slash: a HOME of "/" gives "/.local/state/salvo".
    if (folder.back() != '/') folder += '/';
    return folder + ".local/state/salvo";
}

ScoreUpdate addToScoreFile(const std::string& folderPath, const GameResult& result,
                           ClockSurface& clock, int lockWaitMs) {
    std::string cause;
    if (folderPath.empty()) {
        return cannotWrite(trUtf8("neither XDG_STATE_HOME nor HOME names an absolute folder"));
    }
    if (!makeFolders(folderPath, cause)) return cannotWrite(cause);
    Descriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return cannotWrite(errnoCause(trUtf8("cannot open the folder"), errno));

    // The lock file stays in place after use. If it were removed, one station could hold a lock on
    // the old file while another locked a new one of the same name.
    Descriptor lock(openat(folder.get(), kScoreLockName,
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (lock.get() < 0) {
        cause = obstacleCause(folder.get(), kScoreLockName);
        return cannotWrite(cause.empty() ? errnoCause(trUtf8("cannot make the lock file"), errno)
                                         : cause);
    }
    struct stat lockInfo {};
    // A FIFO may open without error, so the type is checked before the lock is taken.
    if (fstat(lock.get(), &lockInfo) != 0 || !S_ISREG(lockInfo.st_mode)) {
        return cannotWrite(obstacleCause(folder.get(), kScoreLockName));
    }
    switch (takeLock(lock.get(), clock, lockWaitMs, cause)) {
        case Locked::Yes:
            break;
        case Locked::Busy: {
            ScoreUpdate busy;
            busy.outcome = ScoreUpdateOutcome::Busy;
            return busy;
        }
        case Locked::Failed:
            return cannotWrite(cause);
    }

    ScoreUpdate update;
    update.outcome = ScoreUpdateOutcome::Recorded;
    std::string text;
    bool damaged = false;
    switch (readWhole(folder.get(), kScoreFileName, text, cause)) {
        // No file yet: the record stays the empty one that ScoreUpdate starts with, and this game
        // becomes its first.
        case FileRead::Missing:
            break;
        case FileRead::Failed:
            return cannotWrite(cause);
        case FileRead::TooBig:
            damaged = true;
            break;
        case FileRead::Read:
            switch (parseScoreFile(text, update.record)) {
                case ScoreFileRead::Read:
                    break;
                case ScoreFileRead::Damaged:
                    damaged = true;
                    break;
                case ScoreFileRead::Newer:
                    // Returns before anything is written; the lock is let go by the descriptor's
                    // destructor.
                    update.outcome = ScoreUpdateOutcome::Newer;
                    return update;
            }
            break;
    }
    if (damaged) {
        // Drops whatever parsing may have put there, so that the new record counts from nothing.
        update.record = ScoreRecord{};
        // Must come before replaceRecord, whose rename would take the damaged file's place and
        // lose it. If it cannot be kept, nothing is written.
        if (!keepAside(folder.get(), folderPath, update.asidePath, cause))
            return cannotWrite(cause);
        update.outcome = ScoreUpdateOutcome::RecordedKeptAside;
    }
    addResult(update.record, result);
    if (!replaceRecord(folder.get(), formatScoreFile(update.record), cause)) {
        ScoreUpdate failed = cannotWrite(cause);
        // The damaged file may already have its new name although the new record failed, so the
        // caller is still told where it went.
        failed.asidePath = update.asidePath;
        return failed;
    }
    return update;
}

ScoreFileState readScoreFile(const std::string& folderPath, ScoreRecord& record,
                             std::string& cause) {
    if (folderPath.empty()) {
        cause = trUtf8("neither XDG_STATE_HOME nor HOME names an absolute folder");
        return ScoreFileState::CannotRead;
    }
    Descriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        // A folder that was never made means the same as a missing file: no game recorded yet.
        if (errno == ENOENT) return ScoreFileState::Missing;
        cause = errnoCause(trUtf8("cannot open the folder"), errno);
        return ScoreFileState::CannotRead;
    }
    std::string text;
    switch (readWhole(folder.get(), kScoreFileName, text, cause)) {
        case FileRead::Missing:
            return ScoreFileState::Missing;
        case FileRead::Failed:
            return ScoreFileState::CannotRead;
        case FileRead::TooBig:
            return ScoreFileState::Damaged;
        case FileRead::Read:
            break;
    }
    switch (parseScoreFile(text, record)) {
        case ScoreFileRead::Read:
            return ScoreFileState::Read;
        case ScoreFileRead::Damaged:
            return ScoreFileState::Damaged;
        case ScoreFileRead::Newer:
            return ScoreFileState::Newer;
    }
    // Each named value has returned above; this gives the function a result on every path.
    return ScoreFileState::Damaged;
}

}  // namespace platform
