// The computer player's strength and speed, each figure next to its target:
// shots to sink a seeded set of fleets for every level and for two plain
// references (the same fleets for every shooter), on three kinds of fleet,
// and the strongest level's time per shot.
//
//   salvo_player_bench [--fleets N] [--timed-fleets N] [--threads N] [--out FILE.json]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/player_references.h"
#include "player/fleet.h"
#include "player/shooter.h"
#include "testing/player_referee.h"

namespace {

using player::CellMask;
using player::Fleet;
using player::Random;

// Both seeds are fixed, so runs with the same options meet the same fleets and seed the shooters
// alike; changing either one makes the strength figures incomparable with earlier ones.
constexpr std::uint64_t kFleetSeed = 0x1e57'f1ee'7000ULL;
constexpr std::uint64_t kShooterSeed = 0x5400'7e55ULL;

enum class FleetKind { Own, Straight, Compact };

// One row of the report per kind: name goes into the printed table, key into the JSON. The
// position in kKinds is also the first index of the shots and of the figures.
struct KindEntry {
    FleetKind kind;
    const char* name;
    const char* key;  // in the JSON
};

constexpr KindEntry kKinds[] = {
    {FleetKind::Own, "own free-form", "own"},
    {FleetKind::Straight, "straight", "straight"},
    {FleetKind::Compact, "compact", "compact"},
};

// Every cell goes straight to cellIndex with no bounds check here, so the caller has to pass a
// rectangle that lies on the board.
CellMask rectangle(int left, int top, int widthCells, int heightCells) {
    CellMask cells;
    for (int x = left; x < left + widthCells; ++x) {
        for (int y = top; y < top + heightCells; ++y) cells.add(player::cellIndex({x, y}));
    }
    return cells;
}

// Packed into one part of the board: a band of six rows or columns along
// an edge, or an eight-by-eight corner.
CellMask compactRegion(Random& random) {
    // left, top, width and height, in cells
    constexpr int kRegions[][4] = {{0, 0, 6, 10}, {4, 0, 6, 10}, {0, 0, 10, 6}, {0, 4, 10, 6},
                                   {0, 0, 8, 8},  {2, 0, 8, 8},  {0, 2, 8, 8},  {2, 2, 8, 8}};
    // Draws from the same generator that then places the ships, so the region and the fleet both
    // follow from one seed. The bands hold 60 cells and the corners 64.
    const auto& region = kRegions[random.below(static_cast<int>(std::size(kRegions)))];
    return rectangle(region[0], region[1], region[2], region[3]);
}

// Builds the fleet from its kind and number alone, so any thread can make it at any time and get
// the same one. The strength runs and the timing both rely on this.
Fleet fleetOf(FleetKind kind, int number) {
    // The factor 3 is the number of kinds, which keeps the seeds apart: number 5 gives offsets 15,
    // 16 and 17, and number 6 starts at 18. A fourth kind needs a factor of 4, or its fleet n
    // would share a seed with the first kind's fleet n + 1.
    Random random(kFleetSeed + static_cast<std::uint64_t>(number) * 3 +
                  static_cast<std::uint64_t>(kind));
    switch (kind) {
        case FleetKind::Straight:
            return player::randomFleet(random, player::ShipShapes::Straight);
        case FleetKind::Compact: {
            const CellMask region = compactRegion(random);
            return player::randomFleet(random, player::ShipShapes::FreeForm, region);
        }
        case FleetKind::Own:
            break;
    }
    return player::randomFleet(random);
}

// Holds a factory and not a shooter, because a shooter carries the knowledge of one game and each
// game has to start with a fresh one.
struct ShooterEntry {
    const char* name;
    const char* key;
    std::function<std::unique_ptr<player::Shooter>(std::uint64_t)> make;
};

// The order is part of the contract: the constants below are positions in this table, and rowsFor
// also takes position 0 for random fire. An entry put in anywhere but at the end shifts them.
const ShooterEntry kShooters[] = {
    {"random fire (reference)", "random", makeRandomFireReference},
    {"hunt and target (reference)", "hunt_target", makeHuntAndTargetReference},
    {"level 1", "level1",
     [](std::uint64_t seed) { return player::makeShooter(player::Level::Easy, seed); }},
    {"level 2", "level2",
     [](std::uint64_t seed) { return player::makeShooter(player::Level::HuntAndTarget, seed); }},
    {"level 3", "level3",
     [](std::uint64_t seed) { return player::makeShooter(player::Level::Strongest, seed); }},
};
constexpr int kShooterCount = sizeof kShooters / sizeof kShooters[0];
constexpr int kHuntAndTarget = 1;
constexpr int kLevel1 = 2;
constexpr int kLevel2 = 3;
constexpr int kLevel3 = 4;

struct Figures {
    double mean = 0;
    double median = 0;
    double p95 = 0;
    double worst = 0;
    // Filled in by main from the raw games; figuresOf leaves it at 0.
    int unfinished = 0;  // games not won within 100 shots
};

// Takes its own copy because it sorts, so the caller's games stay in fleet order. With no games it
// returns zeros, which also keeps the indexes below from running off an empty vector.
Figures figuresOf(std::vector<double> values) {
    Figures figures;
    if (values.empty()) return figures;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    for (double value : values) figures.mean += value;
    figures.mean /= static_cast<double>(n);
    // Covers odd and even counts in one expression: for 5 games both indexes are 2, the middle
    // value; for 4 they are 1 and 2, whose mean is taken.
    figures.median = (values[(n - 1) / 2] + values[n / 2]) / 2;
    // The nearest rank: the value that 95% of the games do not exceed.
    const std::size_t rank = (95 * n + 99) / 100;
    // The rank counts from 1, hence the - 1. With 2000 games it is (190000 + 99) / 100 = 1900, so
    // index 1899; with 10 it rounds up to 10, the worst game; with 1 it is 1, so the index never
    // drops below 0.
    figures.p95 = values[rank - 1];
    figures.worst = values.back();
    return figures;
}

struct Options {
    int fleets = 2000;
    int timedFleets = 100;
    // 0 means as many threads as the hardware reports; playAll settles the number.
    int threads = 0;
    std::string out;
};

// Reads each option together with the value after it. An unknown word, or an option at the very
// end with no value, prints the usage and ends the program.
Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--fleets" && hasValue) {
            options.fleets = std::atoi(argv[++i]);
        } else if (arg == "--timed-fleets" && hasValue) {
            options.timedFleets = std::atoi(argv[++i]);
        } else if (arg == "--threads" && hasValue) {
            options.threads = std::atoi(argv[++i]);
        } else if (arg == "--out" && hasValue) {
            options.out = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--fleets N] [--timed-fleets N] [--threads N] "
                         "[--out FILE.json]\n",
                         argv[0]);
            // Status 2 marks a bad command line; main returns 1 when the JSON cannot be written.
            std::exit(2);
        }
    }
    return options;
}

// shots[kind][shooter][fleet]
using Shots = std::vector<std::vector<std::vector<double>>>;

// Plays every kind of fleet, number and shooter over a pool of threads. One job is one fleet
// played by all the shooters in turn, and the result does not depend on which thread takes which
// job.
Shots playAll(const Options& options) {
    // Given its full size before any thread starts. Each game then writes an element of its own
    // and nothing is resized, so the workers need no lock.
    Shots shots(std::size(kKinds), std::vector<std::vector<double>>(
                                       kShooterCount, std::vector<double>(options.fleets)));
    std::atomic<int> next{0};
    const int jobs = static_cast<int>(std::size(kKinds)) * options.fleets;
    auto work = [&] {
        // The atomic increment hands each job number to one worker only. A worker stops at the
        // first number past the end, so the counter finishes above jobs by one per thread.
        for (int job = next++; job < jobs; job = next++) {
            // Splits the job number back into kind and fleet: with 2000 fleets, job 4500 is kind
            // 2, number 500. With 0 fleets there are no jobs, so the division is never reached.
            const int kind = job / options.fleets;
            const int number = job % options.fleets;
            const Fleet fleet = fleetOf(kKinds[kind].kind, number);
            for (int shooter = 0; shooter < kShooterCount; ++shooter) {
                // The seed depends on the fleet's number and not on the thread or the order of
                // play, which keeps the figures the same for any --threads.
                auto aim =
                    kShooters[shooter].make(kShooterSeed + static_cast<std::uint64_t>(number));
                const PlayedGame game = playGame(*aim, fleet);
                // 101 stands for a game that was not won, one more than the board has cells. It
                // enters the mean and the ranks as 101 shots, and main counts the unfinished games
                // by looking for exactly this value.
                shots[kind][shooter][number] = game.allSunk ? game.shots : 101;
            }
        }
    };
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one thread.
    const int threads = options.threads > 0
                            ? options.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    // All workers have to be joined before the return, as they hold references to shots, next and
    // the other locals.
    for (std::thread& worker : workers) worker.join();
    return shots;
}

struct ShotTimes {
    double medianMs = 0;
    double worstMs = 0;
    std::size_t shots = 0;
};

// On one thread, apart from the strength runs: each shot's choice and the
// answer's bookkeeping together.
ShotTimes timeStrongest(const Options& options) {
    using Clock = std::chrono::steady_clock;
    // One time per shot over all kinds and fleets, so long games weigh more than short ones.
    std::vector<double> times;
    for (const KindEntry& kind : kKinds) {
        // The same numbers and seeds as in playAll, so these are the first fleets of the strength
        // runs again, played by a shooter seeded in the same way.
        for (int number = 0; number < options.timedFleets; ++number) {
            const Fleet fleet = fleetOf(kind.kind, number);
            auto shooter = player::makeShooter(player::Level::Strongest,
                                               kShooterSeed + static_cast<std::uint64_t>(number));
            Referee referee(fleet, SizeTelling::Told);
            // Stops after 100 shots, the number of cells, so a shooter that never finishes cannot
            // keep the loop going.
            for (int shot = 0; shot < 100 && !referee.allSunk(); ++shot) {
                // The span takes in tell as well as nextShot, so work a shooter does on hearing
                // the answer counts too. The check for allSunk and the growth of times fall
                // outside it.
                const auto start = Clock::now();
                const player::Cell cell = shooter->nextShot();
                const player::Answer answer = referee.answer(cell);
                shooter->tell(answer);
                times.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        }
    }
    ShotTimes result;
    // Without any shot the zeros stand; going on would take size() - 1 of an empty vector, which
    // wraps round to a huge index.
    if (times.empty()) return result;
    std::sort(times.begin(), times.end());
    result.medianMs = (times[(times.size() - 1) / 2] + times[times.size() / 2]) / 2;
    result.worstMs = times.back();
    result.shots = times.size();
    return result;
}

struct Row {
    std::string figure;
    std::string measured;
    std::string target;
    std::string verdict;
};

// The decimals are passed through the * of the format: fixed(62.5, 2) gives "62.50". snprintf cuts
// a text that does not fit the buffer.
std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A median of two middle games can end in .5 and gets one decimal; p95 and worst are the shots of
// a single game, so they are whole numbers.
std::string describe(const Figures& figures) {
    std::string text = "mean " + fixed(figures.mean, 2) + ", median " + fixed(figures.median, 1) +
                       ", p95 " + fixed(figures.p95, 0) + ", worst " + fixed(figures.worst, 0);
    if (figures.unfinished > 0) text += " (" + std::to_string(figures.unfinished) + " unfinished)";
    return text;
}

const char* verdict(bool ok) {
    return ok ? "ok" : "over";
}

// Turns the figures into the report's rows, one per kind and shooter and then two for the time per
// shot. A row starts as a mere reference with the verdict "stated", and the branches put a target
// and a verdict in where the level has one on that kind of fleet.
std::vector<Row> rowsFor(const std::vector<std::vector<Figures>>& figures, const ShotTimes& times) {
    std::vector<Row> rows;
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        const FleetKind kindHere = kKinds[kind].kind;
        // Level 2 on every kind, and level 3 on compact fleets, are held to this mean from the
        // same fleets and not to a fixed number. If it is 65.20, level 2 may take up to 65.70.
        const double huntAndTarget = figures[kind][kHuntAndTarget].mean;
        for (int shooter = 0; shooter < kShooterCount; ++shooter) {
            const Figures& f = figures[kind][shooter];
            Row row{
                std::string("shots, ") + kKinds[kind].name + " fleets: " + kShooters[shooter].name,
                describe(f), "reference", "stated"};
            if (shooter == kLevel1 && kindHere == FleetKind::Own) {
                row.target = "mean 80-92";
                // A band with two ends: the easy level fails for being too strong as well as too
                // weak, so a mean of 75 also reads "over".
                row.verdict = verdict(f.mean >= 80 && f.mean <= 92);
            } else if (shooter == kLevel2) {
                row.target =
                    "mean <= " + fixed(huntAndTarget + 0.5, 2) + " (hunt and target + 0.5)";
                row.verdict = verdict(f.mean <= huntAndTarget + 0.5);
            } else if (shooter == kLevel3 && kindHere == FleetKind::Straight) {
                row.target = "mean <= 62.5, p95 <= 72";
                row.verdict = verdict(f.mean <= 62.5 && f.p95 <= 72);
            } else if (shooter == kLevel3 && kindHere == FleetKind::Own) {
                row.target = "mean <= 73";
                row.verdict = verdict(f.mean <= 73);
            } else if (shooter == kLevel3 && kindHere == FleetKind::Compact) {
                row.target = "mean <= " + fixed(huntAndTarget, 2) + " (hunt and target)";
                row.verdict = verdict(f.mean <= huntAndTarget);
            } else if (shooter != kHuntAndTarget && shooter != 0) {
                row.target = "stated";
            }
            // Comes after the targets because it overrules them: one unfinished game makes the row
            // "over", even a reference row that has no target.
            if (f.unfinished > 0) row.verdict = "over";
            rows.push_back(row);
        }
    }
    rows.push_back({"level 3 time per shot, median",
                    fixed(times.medianMs, 3) + " ms (" + std::to_string(times.shots) + " shots)",
                    "<= 1 ms", verdict(times.medianMs <= 1.0)});
    rows.push_back({"level 3 time per shot, worst", fixed(times.worstMs, 3) + " ms", "<= 20 ms",
                    verdict(times.worstMs <= 20.0)});
    return rows;
}

// Measures all rows first, then prints them, so that the columns line up. The starting widths are
// the lengths of the headings "figure", "measured" and "target"; the last column needs none, as
// nothing follows it.
void print(const std::vector<Row>& rows) {
    std::size_t widths[3] = {6, 8, 6};
    for (const Row& row : rows) {
        widths[0] = std::max(widths[0], row.figure.size());
        widths[1] = std::max(widths[1], row.measured.size());
        widths[2] = std::max(widths[2], row.target.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                    const std::string& d) {
        // The * in the format reads its width as an int, so the size_t widths have to be cast.
        std::printf("%-*s  %-*s  %-*s  %s\n", static_cast<int>(widths[0]), a.c_str(),
                    static_cast<int>(widths[1]), b.c_str(), static_cast<int>(widths[2]), c.c_str(),
                    d.c_str());
    };
    line("figure", "measured", "target", "ok/over");
    for (const Row& row : rows) line(row.figure, row.measured, row.target, row.verdict);
}

// Escapes quotes and backslashes only. That is enough for the rows, whose texts are put together
// from this file's literals and numbers; a text with line breaks or other control characters would
// need more.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes the figures by kind and shooter, the shot times and the printed rows as one object.
// Returns false if the file cannot be opened or closed.
bool writeJson(const std::string& path, const Options& options,
               const std::vector<std::vector<Figures>>& figures, const ShotTimes& times,
               const std::vector<Row>& rows) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "{\n  \"fleets\": %d,\n  \"kinds\": {", options.fleets);
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        // The comma goes before each entry but the first, as JSON allows none after the last; the
        // shooters and the rows below do the same.
        std::fprintf(file, "%s\n    \"%s\": {", kind ? "," : "", kKinds[kind].key);
        for (int shooter = 0; shooter < kShooterCount; ++shooter) {
            const Figures& f = figures[kind][shooter];
            std::fprintf(file,
                         "%s\n      \"%s\": {\"mean\": %.3f, \"median\": %.1f, \"p95\": %.0f, "
                         "\"worst\": %.0f, \"unfinished\": %d}",
                         shooter ? "," : "", kShooters[shooter].key, f.mean, f.median, f.p95,
                         f.worst, f.unfinished);
        }
        std::fprintf(file, "\n    }");
    }
    std::fprintf(file,
                 "\n  },\n  \"level3_shot_ms\": {\"median\": %.4f, \"worst\": %.4f, \"shots\": "
                 "%zu},\n  \"rows\": [",
                 times.medianMs, times.worstMs, times.shots);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::fprintf(file, "%s\n    [%s, %s, %s, %s]", i ? "," : "",
                     jsonText(rows[i].figure).c_str(), jsonText(rows[i].measured).c_str(),
                     jsonText(rows[i].target).c_str(), jsonText(rows[i].verdict).c_str());
    }
    std::fprintf(file, "\n  ]\n}\n");
    // fclose writes out what is still buffered, so a disk that fills up at the end shows here and
    // has to count as a failure.
    return std::fclose(file) == 0;
}

}  // namespace

// The strength runs have joined their threads before the timing starts, so they do not compete
// with the timed shots for the processor. Verdicts do not touch the exit status: a row that reads
// "over" still ends in 0.
int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const Shots shots = playAll(options);
    std::vector<std::vector<Figures>> figures(std::size(kKinds));
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        for (int shooter = 0; shooter < kShooterCount; ++shooter) {
            const auto& games = shots[kind][shooter];
            Figures f = figuresOf(games);
            // An exact comparison of doubles is sound here, as playAll stores whole numbers and
            // 101 has an exact representation.
            f.unfinished = static_cast<int>(std::count(games.begin(), games.end(), 101.0));
            figures[kind].push_back(f);
        }
    }
    const ShotTimes times = timeStrongest(options);
    const std::vector<Row> rows = rowsFor(figures, times);
    std::printf(
        "%d fleets of each kind, the same for every shooter; shots to sink all 25 "
        "segments\n\n",
        options.fleets);
    print(rows);
    // The table is already printed by now, so a path that cannot be written costs the JSON but not
    // the results.
    if (!options.out.empty() && !writeJson(options.out, options, figures, times, rows)) {
        std::fprintf(stderr, "cannot write %s\n", options.out.c_str());
        return 1;
    }
    return 0;
}
