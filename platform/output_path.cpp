#include "platform/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/formatted.h"
#include "screen/translation.h"

namespace platform {
namespace {

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

const char* obstacleKind(mode_t mode) {
    if (S_ISLNK(mode)) return trUtf8("a symbolic link");
    if (S_ISDIR(mode)) return trUtf8("a directory");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return trUtf8("a device");
    if (S_ISFIFO(mode)) return trUtf8("a FIFO");
    if (S_ISSOCK(mode)) return trUtf8("a socket");
    return trUtf8("something other than a file");
}

const char* obstacleAt(const char* path) {
    struct stat info {};
    if (lstat(path, &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
    return obstacleKind(info.st_mode);
}

std::string errnoCause(const char* what, int errorNumber) {
    std::string cause = what;
    if (errorNumber != 0) cause += std::string(": ") + std::strerror(errorNumber);
    return cause;
}

std::string outputPathFault(const std::string& path, const char* writtenFile) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            // TRANSLATORS: the first is what stands at the path ("a
            // directory"), the second what would be written ("a screenshot").
            return formatted(trUtf8("%s stands there; %s replaces only a regular file"),
                             obstacleKind(info.st_mode), writtenFile);
        }
    } else if (errno != ENOENT) {
        return errnoCause(trUtf8("cannot look at it"), errno);
    }
    // As the effective user: root may write where the mode bits say no,
    // but not on a read-only file system.
    if (faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return errnoCause(trUtf8("cannot write in its folder"), errno);
    }
    return {};
}

}  // namespace platform
