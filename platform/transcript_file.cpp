#include "platform/transcript_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/formatted.h"
#include "platform/line/line_common.h"
#include "platform/output_path.h"
#include "screen/translation.h"

namespace platform {
namespace {

class TranscriptFile final : public TranscriptSurface {
  public:
    explicit TranscriptFile(std::FILE* file) : file_(file) {}
    void writeLine(const char* utf8, std::size_t length) override {
        std::fwrite(utf8, 1, length, file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }

  private:
    std::FILE* file_;  // never closed: the last line is the exit's
};

}  // namespace

std::string transcriptPathFault(const std::string& path) {
    return outputPathFault(path, trUtf8("a transcript"));
}

std::unique_ptr<TranscriptSurface> openTranscriptFile(const std::string& path, std::string& cause) {
    // A link is not followed (O_NOFOLLOW), and a FIFO cannot hold the start
    // up: with no reader the open fails at once, with one it is refused
    // below. Nothing is emptied (no O_TRUNC) before the file is known to be
    // a regular one.
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        cause = errnoCause(trUtf8("cannot open"), errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        cause = errnoCause(trUtf8("cannot open"), errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        cause = formatted(trUtf8("cannot open: %s stands there now"), obstacleKind(info.st_mode));
        return nullptr;
    }
    // A transcript's lines are written whole: a write that waits is better
    // than one cut short.
    const int flags = fcntl(fd.get(), F_GETFL);
    if (flags < 0 || fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ftruncate(fd.get(), 0) != 0) {
        cause = errnoCause(trUtf8("cannot open"), errno);
        return nullptr;
    }
    std::FILE* file = fdopen(fd.get(), "w");
    if (!file) {
        cause = errnoCause(trUtf8("cannot open"), errno);
        return nullptr;
    }
    fd.release();
    return std::make_unique<TranscriptFile>(file);
}

}  // namespace platform
