#include "platform/line/paired_line.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/formatted.h"
#include "screen/translation.h"

namespace platform {
namespace {

class PairedTransport final : public LineTransport {
  public:
    explicit PairedTransport(UniqueFd socket) : socket_(std::move(socket)) {}

    int fd() const override { return socket_.get(); }

    // Without waiting whatever the descriptor's own flags: the stream line
    // waits with its deadlines, and an inherited descriptor's flags are
    // shared with whoever else holds it.
    ssize_t readSome(std::uint8_t* into, std::size_t capacity) override {
        return recv(socket_.get(), into, capacity, MSG_DONTWAIT);
    }

    ssize_t writeSome(const std::uint8_t* bytes, std::size_t count) override {
        return send(socket_.get(), bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    }

    // The other end never comes back: whoever waits for it waits out the
    // deadline, as on a dead cable.
    WaitResult seek(const Deadline& until, KeyWake keyWake) override {
        return waitFor(-1, 0, keyWake, until.remainingMs());
    }

    void drop() override { socket_.reset(); }

    InputFlush setup() override { return InputFlush::Kept; }

  private:
    UniqueFd socket_;
};

}  // namespace

std::unique_ptr<LineSurface> openPairedLine(UniqueFd socket) {
    return makeStreamLine(std::make_unique<PairedTransport>(std::move(socket)));
}

std::unique_ptr<LineSurface> openInheritedLine(int fd, std::string& error) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        error = formatted(trUtf8("no such descriptor: %s"), errnoText(errno).c_str());
        return nullptr;
    }
    int type = 0;
    socklen_t length = sizeof type;
    if (!S_ISSOCK(status.st_mode) || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
        type != SOCK_STREAM) {
        error = trUtf8(
            "not a stream socket; only a station sets this, for the computer station it "
            "starts");
        return nullptr;
    }
    // Nothing this station might start later should hold the cable open.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return openPairedLine(UniqueFd(fd));
}

}  // namespace platform
