// The salvo program with a stopwatch on its surfaces: the same settings,
// backends and game, but every present, every key read and every shot's
// answer is timed, and the bytes on the line are counted. At exit it
// writes what it saw to $SALVO_PROBE_OUT, one event a line, for the
// whole-process benchmarks to read. Times are CLOCK_MONOTONIC nanoseconds,
// the same clock a script's time.monotonic_ns() reads. Its operator new
// counts what the game thread allocates once the game has begun.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/heap_count.h"
#include "bench/paint_watch.h"
#include "game/answers.h"
#include "game/main_routine.h"
#include "link/line.h"
#include "platform/backends.h"
#include "screen/keys.h"
#include "screen/surfaces.h"

namespace {

// Room for presents and for shots, set aside beforehand so that recording an event never allocates
// and disturbs the heap count.
constexpr std::size_t kEventsKept = 8192;

struct Shot {
    std::int64_t enterNs;   // the Enter that fired it was read
    std::int64_t sentNs;    // its frame went onto the line
    std::int64_t answerNs;  // the answer byte was read
    int answer;
};

// Everything the wrappers see, kept in one global because the exit handler takes no arguments. The
// arrays are fixed; presentCount runs on past their end, so a reader has to check it against
// kEventsKept.
struct Record {
    std::int64_t presentNs[kEventsKept];
    std::size_t presentCount = 0;
    Shot shots[kEventsKept];
    std::size_t shotCount = 0;
    std::uint64_t bytesOut = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t writeCalls = 0;
    std::int64_t lastEnterNs = 0;
    // True from a shot's frame until its answer. During that time shots[shotCount] is the open
    // entry, which shotCount does not include yet.
    bool awaitingAnswer = false;
};

Record record;

class TimedVideo final : public VideoSurface {
  public:
    explicit TimedVideo(VideoSurface* inner) : inner_(inner) {}
    void begin() override { inner_->begin(); }
    bool readsChangeMarks() const override { return inner_->readsChangeMarks(); }
    void present(const Framebuffer& frame) override {
        inner_->present(frame);
        if (record.presentCount < kEventsKept) {
            // Taken after the inner call returns, so it marks the end of the present.
            record.presentNs[record.presentCount] = paintwatch::monotonicNs();
        }
        ++record.presentCount;
    }
    void end(const Framebuffer& frame) override { inner_->end(frame); }

  private:
    VideoSurface* inner_;
};

class TimedKeyboard final : public KeyboardSurface {
  public:
    explicit TimedKeyboard(KeyboardSurface* inner) : inner_(inner) {}
    bool keyWaiting() override { return inner_->keyWaiting(); }
    int readKey() override {
        const int key = inner_->readKey();
        // Each Enter overwrites the last, so a shot is paired with the latest Enter read before
        // its frame was written.
        if (key == kEnter) record.lastEnterNs = paintwatch::monotonicNs();
        return key;
    }

  private:
    KeyboardSurface* inner_;
};

// Pairs each shot written with the answer read after it. writeBytes opens an entry, readByte
// watches the incoming bytes while one is open, and takeAnswer closes it; all bytes pass through
// unchanged.
class TimedLine final : public LineSurface {
  public:
    explicit TimedLine(LineSurface* inner) : inner_(inner) {}
    LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) override {
        const LineRead result = inner_->readByte(byte, timeoutMs, keyWake);
        if (result != LineRead::Byte) return result;
        ++record.bytesIn;
        // Bytes that arrive with no shot open are counted but not looked at, so the other
        // station's own traffic is not taken for an answer.
        if (!record.awaitingAnswer) return result;
        // A value below the limit is a bare cell and is the whole answer; any other byte is
        // collected as the text of a frame.
        if (byte < kCellValueLimit) {
            takeAnswer(byte);
        } else {
            // Between two stations that ask again, the answer is the frame
            // "ALVO <number> <cell> ...": timed at its end.
            if (framedLength_ < sizeof framed_ - 1)
                framed_[framedLength_++] = static_cast<char>(byte);
            framed_[framedLength_] = '\0';
            unsigned number = 0;
            int cell = -1;
            // The frame ends at '*': "ALVO 7 12 ...*" gives number 7 and cell 12. A frame that
            // does not fit the pattern is dropped and the wait goes on.
            if (byte == '*' && std::sscanf(framed_, "ALVO %u %d", &number, &cell) == 2) {
                takeAnswer(cell);
            }
            if (byte == '*') framedLength_ = 0;
        }
        return result;
    }
    void writeBytes(const std::uint8_t* bytes, std::size_t count) override {
        // The length is checked first, so that memcmp does not read past a shorter write.
        const bool shot = count >= 4 && std::memcmp(bytes, "TIRO", 4) == 0;
        // Taken before the write, so time spent inside it counts towards the wait for the answer.
        const std::int64_t sentNs = paintwatch::monotonicNs();
        inner_->writeBytes(bytes, count);
        record.bytesOut += count;
        ++record.writeCalls;
        // A shot asked for again is still the same shot.
        if (shot && !record.awaitingAnswer && record.shotCount < kEventsKept) {
            // Zero and -1 hold the places of the answer's time and value until takeAnswer fills
            // them in.
            record.shots[record.shotCount] = {record.lastEnterNs, sentNs, 0, -1};
            record.awaitingAnswer = true;
            framedLength_ = 0;
        }
    }
    void setup() override { inner_->setup(); }
    bool lost() override { return inner_->lost(); }
    void holdConnection() override { inner_->holdConnection(); }

  private:
    void takeAnswer(int cell) {
        record.awaitingAnswer = false;
        framedLength_ = 0;
        if (record.shotCount < kEventsKept) {
            Shot& shot = record.shots[record.shotCount];
            shot.answerNs = paintwatch::monotonicNs();
            shot.answer = cell;
        }
        ++record.shotCount;
    }

    LineSurface* inner_;
    char framed_[64] = {};
    std::size_t framedLength_ = 0;
};

// Keeps the heap counter told which screen the game is at.
class NamingTranscript final : public TranscriptSurface {
  public:
    explicit NamingTranscript(TranscriptSurface* inner) : inner_(inner) {}
    void writeLine(const char* utf8, std::size_t length) override {
        constexpr char kStatus[] = "status ";
        if (length > sizeof kStatus && std::memcmp(utf8, kStatus, sizeof kStatus - 1) == 0) {
            char where[96];
            // Cut to 95 bytes to leave room for the terminator, which the copy adds because the
            // line comes with a length.
            const std::size_t kept = length < sizeof where - 1 ? length : sizeof where - 1;
            std::memcpy(where, utf8, kept);
            where[kept] = '\0';
            heapcount::setWhere(where);
        }
        inner_->writeLine(utf8, length);
    }

  private:
    TranscriptSurface* inner_;
};

// Runs at exit. Counting stops first, so that what fopen and the printing allocate is not charged
// to the game.
void writeRecord() {
    heapcount::stopCounting();
    if (heapcount::sitesKept() > 0) {
        std::fputs("salvo_probe: the game allocated after start-up:\n", stderr);
        heapcount::writeSites(STDERR_FILENO);
    }
    const char* path = std::getenv("SALVO_PROBE_OUT");
    if (path == nullptr || *path == '\0') return;
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return;
    std::fprintf(out, "bytes %llu %llu %llu\n", static_cast<unsigned long long>(record.bytesOut),
                 static_cast<unsigned long long>(record.bytesIn),
                 static_cast<unsigned long long>(record.writeCalls));
    std::fprintf(out, "heap %llu %llu\n",
                 static_cast<unsigned long long>(heapcount::countedAllocations()),
                 static_cast<unsigned long long>(heapcount::countedBytes()));
    // The count can be larger than the array, so both limits are needed; the paints below are
    // bounded in the same way.
    for (std::size_t i = 0; i < record.presentCount && i < kEventsKept; ++i) {
        std::fprintf(out, "present %lld\n", static_cast<long long>(record.presentNs[i]));
    }
    const std::size_t paints = paintwatch::paintsDone();
    for (std::size_t i = 0; i < paints && i < paintwatch::kPaintsKept; ++i) {
        const paintwatch::Paint paint = paintwatch::paint(i);
        std::fprintf(
            out, "paint %lld %lld %lld %lld %lld %lld\n", static_cast<long long>(paint.startNs),
            static_cast<long long>(paint.lockedNs), static_cast<long long>(paint.unlockingNs),
            static_cast<long long>(paint.uploadedNs), static_cast<long long>(paint.presentingNs),
            static_cast<long long>(paint.endNs));
    }
    // Holds answered shots only: one still open at exit was never added to shotCount and is left
    // out.
    for (std::size_t i = 0; i < record.shotCount && i < kEventsKept; ++i) {
        const Shot& shot = record.shots[i];
        std::fprintf(out, "shot %lld %lld %lld %d\n", static_cast<long long>(shot.enterNs),
                     static_cast<long long>(shot.sentNs), static_cast<long long>(shot.answerNs),
                     shot.answer);
    }
    std::fclose(out);
}

}  // namespace

// The backends have to be started before the surfaces are wrapped, as each wrapper keeps the
// pointer it finds and then takes its place.
int main() {
    std::string error;
    if (!platform::startFromEnvironment(error)) platform::refuseStart("salvo_probe", error);

    Surfaces& s = surfaces();
    // The wrappers are static so that the pointers put into the surfaces stay valid after main is
    // left, while exit handlers run.
    static TimedVideo video(s.video);
    static TimedKeyboard keyboard(s.keyboard);
    static TimedLine line(s.line);
    s.video = &video;
    s.keyboard = &keyboard;
    s.line = &line;
    // A transcript is optional; without one the heap counter is not told the screen.
    if (s.transcript != nullptr) {
        static NamingTranscript transcript(s.transcript);
        s.transcript = &transcript;
    }
    std::atexit(writeRecord);
    // Started last, so that start-up and the wrapping above stay out of the count.
    heapcount::startCounting();
    runGame();
}
