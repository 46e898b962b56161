// The in-process figures: what a repaint of the game screen costs, and what
// a whole game asks of the heap after start-up, over 20 games in a row.

#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/fake_game.h"
#include "bench/heap_count.h"
#include "bench/paint_watch.h"
#include "game/game_state.h"
#include "platform/window/changed_regions.h"
#include "platform/window/colour_fills.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/picture_handover.h"
#include "platform/window/sdl_window.h"
#include "screen/graphics.h"
#include "screen/message_panel.h"
#include "screen/starfield.h"
#include "screen/status_box.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"

namespace {

constexpr int kGamesInARow = 20;
constexpr int kWindowRepaints = 120;
constexpr int kPaintWaitMs = 2000;

// A picture from the middle of a game: ships, hits, misses, a full log.
void setUpMidGame() {
    fillBoard(ownBoard, {"SSSSS.SSSS", "..........", "SXS.SSS.SS", "..~.......", "SS.SX.S.S.",
                         "......~...", "X.S.......", "..~.......", "......~...", ".........."});
    fillBoard(targetBoard, {"o.........", "..........", "ooo.......", "oXo....~..", "ooo.......",
                            "XX.S......", "..........", "~.~.......", "..........", "....~....."});
    for (int i = 0; i < kLogLines; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "mensagem numero %d do outro jogador", i);
        logMessage("<other>", text, 10 + i % 5);
    }
}

// Both boards, the panel and a status box. Every other repaint has the
// cursor one cell on and another status text, as after a key: a repaint
// that changes nothing would flatter a backend that skips unchanged rows.
void drawGameScreen() {
    static int repaints = 0;
    const bool second = (++repaints & 1) != 0;
    ownBoard.set(3, 3, second ? CELL_WATER : CELL_CURSOR);
    ownBoard.set(4, 3, second ? CELL_CURSOR : CELL_WATER);
    ownBoard.draw();
    targetBoard.draw();
    drawMessagePanel();
    showStatusText(second ? "ENVIAR TIRO 2" : "ENVIAR TIRO 1", 10, 300);
}

// ... and the picture goes out.
void repaintGameScreen() {
    drawGameScreen();
    presentScreen();
}

void startGraphics() {
    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
}

long residentKb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    long sizePages = 0;
    long residentPages = 0;
    const int read = std::fscanf(statm, "%ld %ld", &sizePages, &residentPages);
    std::fclose(statm);
    return read == 2 ? residentPages * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Headless: the picture is drawn and handed to a video surface that shows
// nothing, as with SALVO_VIDEO=headless (and no transcript).
void BM_RepaintHeadless(benchmark::State& state) {
    FakeMachine machine;
    surfaces().transcript = nullptr;
    startGraphics();
    setUpMidGame();
    for (auto _ : state) repaintGameScreen();
    closegraph();
}
BENCHMARK(BM_RepaintHeadless)->Unit(benchmark::kMicrosecond);

// In a window: the game thread draws and hands the picture over; the
// window thread converts it, uploads it and presents it. A repaint costs
// both; the time between them (the wait for the display's next frame) is
// not work and is not counted.
void BM_RepaintWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no X display (DISPLAY is unset)");
        return;
    }
    FakeMachine machine;
    surfaces().transcript = nullptr;
    platform::SdlWindow window;
    std::string error;
    if (!window.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    surfaces().video = &window;
    startGraphics();
    setUpMidGame();
    repaintGameScreen();
    // Let the first exposures and paints of a new window pass.
    usleep(300000);
    double gameThreadNs = 0;
    double handOverNs = 0;
    double windowThreadNs = 0;
    double lockNs = 0;
    double convertNs = 0;
    double uploadNs = 0;
    double drawNs = 0;
    double showNs = 0;
    int repaints = 0;
    for (auto _ : state) {
        const std::size_t before = paintwatch::paintsDone();
        const std::int64_t startNs = paintwatch::monotonicNs();
        drawGameScreen();
        const std::int64_t drawnNs = paintwatch::monotonicNs();
        presentScreen();
        const std::int64_t handedNs = paintwatch::monotonicNs();
        if (!paintwatch::waitForPaintsAbove(before, kPaintWaitMs)) {
            state.SkipWithError("the window thread did not paint");
            break;
        }
        const paintwatch::Paint paint = paintwatch::paint(paintwatch::paintsDone() - 1);
        const double gameNs = static_cast<double>(handedNs - startNs);
        const double paintNs = static_cast<double>(paint.endNs - paint.startNs);
        gameThreadNs += gameNs;
        handOverNs += static_cast<double>(handedNs - drawnNs);
        windowThreadNs += paintNs;
        lockNs += static_cast<double>(paint.lockedNs - paint.startNs);
        convertNs += static_cast<double>(paint.unlockingNs - paint.lockedNs);
        uploadNs += static_cast<double>(paint.uploadedNs - paint.unlockingNs);
        drawNs += static_cast<double>(paint.presentingNs - paint.uploadedNs);
        showNs += static_cast<double>(paint.endNs - paint.presentingNs);
        ++repaints;
        state.SetIterationTime((gameNs + paintNs) / 1e9);
    }
    if (repaints > 0) {
        state.counters["game_thread_us"] = gameThreadNs / repaints / 1e3;
        state.counters["game_hand_over_us"] = handOverNs / repaints / 1e3;
        state.counters["window_thread_us"] = windowThreadNs / repaints / 1e3;
        state.counters["window_lock_us"] = lockNs / repaints / 1e3;
        state.counters["window_convert_us"] = convertNs / repaints / 1e3;
        state.counters["window_upload_us"] = uploadNs / repaints / 1e3;
        state.counters["window_draw_us"] = drawNs / repaints / 1e3;
        state.counters["window_show_us"] = showNs / repaints / 1e3;
        state.SetLabel(std::string("renderer ") + paintwatch::rendererName());
    }
    closegraph();
    surfaces().video = &machine.video;
}
BENCHMARK(BM_RepaintWindow)
    ->UseManualTime()
    ->Iterations(kWindowRepaints)
    ->Unit(benchmark::kMicrosecond);

// One picture of the synchronisation screen on its way to a window, some 45
// a second for as long as a station waits alone: the game thread hands
// over the runs the two bands of moving stars changed, and the window
// thread brings the picture it shows up to date and finds the runs of one
// colour that go to the display as fills.
void BM_StarfieldHandOver(benchmark::State& state) {
    FakeMachine machine;
    surfaces().transcript = nullptr;
    machine.video.readsMarks = true;  // as the window does
    startGraphics();
    Starfield upper(0, 190);
    Starfield lower(220, 240);
    Framebuffer& frame = screenBuffer();
    auto shown = std::make_unique<Framebuffer>(frame);
    auto handOver = std::make_unique<platform::PictureHandOver>();
    // As a window on an X display takes them: as filled runs.
    auto fills = std::make_unique<platform::ColourFills>();
    platform::PaintRect taken[platform::kMaxChangedRegions];
    frame.clearChangeMarks();
    double regionCount = 0;
    double runCount = 0;
    double pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        upper.step();
        lower.step();
        state.ResumeTiming();
        handOver->hand(frame);
        frame.clearChangeMarks();
        regionCount += handOver->takeInto(*shown, taken, fills.get());
        runCount += fills->count();
        ++pictures;
    }
    if (pictures > 0) {
        state.counters["regions"] = regionCount / pictures;
        state.counters["runs"] = runCount / pictures;
    }
    closegraph();
}
BENCHMARK(BM_StarfieldHandOver)->Unit(benchmark::kMicrosecond);

// A whole scripted game, from the synchronisation screen to the exit, with
// every allocation the game makes counted; 20 games in a row, with the
// heap and the resident size after each.
void BM_WholeGameHeap(benchmark::State& state) {
    std::vector<std::int64_t> liveAfter;
    std::vector<long> residentAfter;
    liveAfter.reserve(kGamesInARow);
    residentAfter.reserve(kGamesInARow);
    std::uint64_t allocations = 0;
    std::uint64_t mostInOneGame = 0;
    int won = 0;
    double fakeMs = 0;
    double presents = 0;
    const char* trouble = nullptr;
    // The counter must see an allocation made outside the harness, or a
    // zero below would mean nothing.
    heapcount::resetCounted();
    heapcount::startCounting();
    int* probe = new int(1);
    benchmark::DoNotOptimize(probe);
    delete probe;
    heapcount::stopCounting();
    if (heapcount::countedAllocations() != 1) {
        state.SkipWithError("the counting allocator does not count");
        return;
    }
    heapcount::resetCounted();
    for (auto _ : state) {
        const FakeGameOutcome outcome = playFakeGame();
        allocations += outcome.allocations;
        if (outcome.allocations > mostInOneGame) mostInOneGame = outcome.allocations;
        if (outcome.won && outcome.exitStatus == 0 && outcome.trouble == nullptr) ++won;
        if (outcome.trouble != nullptr && trouble == nullptr) trouble = outcome.trouble;
        fakeMs += static_cast<double>(outcome.fakeMs);
        presents += outcome.presents;
        liveAfter.push_back(heapcount::liveBytes());
        residentAfter.push_back(residentKb());
        if (std::getenv("SALVO_BENCH_TRACE") != nullptr) {
            std::fprintf(stderr, "game %zu: heap %lld bytes, resident %ld kB\n", liveAfter.size(),
                         static_cast<long long>(liveAfter.back()), residentAfter.back());
        }
    }
    const double games = static_cast<double>(liveAfter.size());
    if (liveAfter.empty()) return;
    state.counters["games"] = games;
    state.counters["games_won"] = won;
    state.counters["allocations_per_game"] = static_cast<double>(allocations) / games;
    state.counters["allocations_most"] = static_cast<double>(mostInOneGame);
    state.counters["game_fake_s"] = fakeMs / games / 1000.0;
    state.counters["presents_per_game"] = presents / games;
    state.counters["heap_growth_bytes"] = static_cast<double>(liveAfter.back() - liveAfter.front());
    // The first game touches pages no later game needs anew; growth is
    // what the later games add.
    state.counters["rss_after_first_kb"] = static_cast<double>(residentAfter.front());
    state.counters["rss_first_game_warmup_kb"] = static_cast<double>(
        residentAfter[residentAfter.size() > 1 ? 1 : 0] - residentAfter.front());
    state.counters["rss_growth_kb"] =
        static_cast<double>(residentAfter.back() - residentAfter[residentAfter.size() > 1 ? 1 : 0]);
    if (trouble != nullptr) state.SkipWithError(trouble);
    if (heapcount::sitesKept() > 0) {
        std::fputs("heap: the game allocated after start-up:\n", stderr);
        heapcount::writeSites(STDERR_FILENO);
    }
}
BENCHMARK(BM_WholeGameHeap)->Iterations(kGamesInARow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // backtrace() loads its unwinder on first use; do it before anything is counted.
    void* frames[1];
    backtrace(frames, 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
