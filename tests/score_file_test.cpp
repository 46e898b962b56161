/*
 * Runs the score file's update, read and print calls on real folders under /tmp, and checks both
 * what they return and the names and bytes they leave on disk. The base fixture makes a scratch
 * root and names a score folder inside it without creating that folder, so a test that needs an
 * existing file makes the folder first. Expected contents mostly come from a record built in
 * memory and put through formatScoreFile. The keeper and printing tests add an in-memory stream
 * standing for standard error. Waiting for the lock goes by a fake clock, except where two forked
 * processes compete for one file.
 */
#include "platform/score_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/score_summary.h"
#include "platform/file_score_keeper.h"
#include "platform/score_report.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

namespace fs = std::filesystem;
using platform::FileScoreKeeper;
using platform::ScoreUpdateOutcome;

constexpr Opponent kPerson{OpponentKind::Person, 0};
// Its games are looked for under OpponentSlot::Computer3, those of kPerson under
// OpponentSlot::Person.
constexpr Opponent kLevel3{OpponentKind::Computer, 3};

// Copies the whole file in binary mode, so line ends and zero bytes come back as they are. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is closed and its bytes are
// out before the next statement runs. It makes no folders and reports no error: the parent must
// exist already.
void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is walked in no promised order; sorting lets the result be compared with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
}

// Folds the results into an empty record with addResult, in the order given, which yields the
// record a file ought to hold after those games.
ScoreRecord recordOf(const std::vector<GameResult>& results) {
    ScoreRecord record;
    for (const GameResult& result : results) addResult(record, result);
    return record;
}

// A scratch folder of its own for each test: nothing under HOME is touched.
class ScoreFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be an array of its own and
        // not a pointer to a literal.
        char pattern[] = "/tmp/salvo-scores-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Two levels below the root, neither of them created here: an update that starts from
        // nothing has to make both.
        folder_ = root_ / "state" / "salvo";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root_, fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }
    // One game recorded the way the program would, but with every wait measured on clock_, which
    // the lock test reads before and after.
    platform::ScoreUpdate add(const GameResult& result) {
        return platform::addToScoreFile(folder_.string(), result, clock_);
    }
    fs::path file() const { return folder_ / "scores"; }

    fs::path root_;
    fs::path folder_;
    FakeClock clock_;
};

// --- where the record is kept ------------------------------------------------------

struct PathCase {
    const char* name;
    const char* stateHome;  // null: unset
    const char* home;
    // Empty when neither variable gives an absolute path to build on.
    const char* folder;
};

// Stands in for the process's environment, so the real variables are neither read nor changed. It
// is global because lookup is a plain function with no state of its own.
std::map<std::string, std::string> environment;

// Keeps getenv's distinction: null for a name that is not set, a pointer to "" for one set to
// nothing. The pointer holds only while the map entry stays as it is.
const char* lookup(const char* name) {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

class ScoreFolderPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ScoreFolderPath, FollowsTheXdgRules) {
    const PathCase& c = GetParam();
    // Cases run in one process, so values of the case before would otherwise still be there.
    environment.clear();
    // A null leaves the name out of the map, while "" is stored as an empty value; the table
    // expects both to fall back to HOME.
    if (c.stateHome) environment["XDG_STATE_HOME"] = c.stateHome;
    if (c.home) environment["HOME"] = c.home;
    EXPECT_EQ(platform::scoreFolder(lookup), c.folder);
}

// An absolute XDG_STATE_HOME wins and gets /salvo added, even with no HOME. If it is unset, empty
// or relative, HOME is used with /.local/state/salvo added and no doubled slash: "/home/u/" gives
// "/home/u/.local/state/salvo", and "/" gives "/.local/state/salvo". A relative HOME counts as
// none.
INSTANTIATE_TEST_SUITE_P(
    Table, ScoreFolderPath,
    ::testing::Values(PathCase{"StateHome", "/var/st", "/home/u", "/var/st/salvo"},
                      PathCase{"StateHomeUnset", nullptr, "/home/u", "/home/u/.local/state/salvo"},
                      PathCase{"StateHomeEmpty", "", "/home/u", "/home/u/.local/state/salvo"},
                      PathCase{"StateHomeRelativeIsIgnored", "state", "/home/u",
                               "/home/u/.local/state/salvo"},
                      PathCase{"HomeWithSlash", nullptr, "/home/u/", "/home/u/.local/state/salvo"},
                      PathCase{"HomeIsRoot", nullptr, "/", "/.local/state/salvo"},
                      PathCase{"StateHomeWithoutHome", "/var/st", nullptr, "/var/st/salvo"},
                      PathCase{"NoHome", nullptr, nullptr, ""},
                      PathCase{"RelativeHome", "", "home/u", ""}),
    CaseName{});

// --- an update -----------------------------------------------------------------------

TEST_F(ScoreFolder, FirstGameMakesThePrivateFolderAndTheFile) {
    const auto update = add({kLevel3, Ending::Won, 52});
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::Recorded) << update.cause;
    // The parent is checked too, since it did not exist either and the update had to make it.
    for (const fs::path& made : {folder_, folder_.parent_path()}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
        // The mask drops the file type bits from st_mode and leaves the permissions: all for the
        // owner, nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    const ScoreRecord expected = recordOf({{kLevel3, Ending::Won, 52}});
    EXPECT_EQ(update.record, expected);
    EXPECT_EQ(contents(file()), formatScoreFile(expected));
    // The lock stays for the next update; no temporary file is left.
    EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"scores", "scores.lock"}));
}

TEST_F(ScoreFolder, EachGameAddsToWhatTheFileHolds) {
    fs::create_directories(folder_);
    // Both opponents start with a game, so an update that rewrote one and dropped the other would
    // show.
    const ScoreRecord before = recordOf({{kPerson, Ending::Lost, 9}, {kLevel3, Ending::Won, 40}});
    write(file(), formatScoreFile(before));
    // A temporary file left by an update that died is not in the way.
    write(folder_ / "scores.new", "half a reco");
    // The outcome of this call is not looked at; its win in 61 shots has to turn up in what the
    // next call reads and returns.
    add({kPerson, Ending::Won, 61});
    const auto update = add({kLevel3, Ending::GaveUp, 3});
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::Recorded) << update.cause;
    const ScoreRecord expected = recordOf({{kPerson, Ending::Lost, 9},
                                           {kLevel3, Ending::Won, 40},
                                           {kPerson, Ending::Won, 61},
                                           {kLevel3, Ending::GaveUp, 3}});
    EXPECT_EQ(update.record, expected);
    EXPECT_EQ(contents(file()), formatScoreFile(expected));
    // The leftover is gone after the updates, and the comparison above shows that none of its text
    // got into the record.
    EXPECT_FALSE(fs::exists(folder_ / "scores.new"));
}

// --- a file not as written: kept aside, a new record begun ---------------------------

struct DamagedCase {
    const char* name;
    // A std::string and not a pointer, because one case holds zero bytes that would end a C string
    // early.
    std::string text;
};

// ScoreFolder is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DamagedScoreFile : public ScoreFolder, public ::testing::WithParamInterface<DamagedCase> {};

// With scores.damaged-1 taken, the unreadable file must move to scores.damaged-2 byte for byte,
// and the new scores file must hold this one game alone.
TEST_P(DamagedScoreFile, IsKeptAsideUnderAFreeNameAndANewRecordBegins) {
    fs::create_directories(folder_);
    write(file(), GetParam().text);
    write(folder_ / "scores.damaged-1", "an older one");  // never replaced
    const auto update = add({kPerson, Ending::PeerGaveUp, 7});
    ASSERT_EQ(update.outcome, ScoreUpdateOutcome::RecordedKeptAside) << update.cause;
    EXPECT_EQ(update.asidePath, (folder_ / "scores.damaged-2").string());
    EXPECT_EQ(contents(folder_ / "scores.damaged-2"), GetParam().text);
    EXPECT_EQ(contents(folder_ / "scores.damaged-1"), "an older one");
    EXPECT_EQ(contents(file()), formatScoreFile(recordOf({{kPerson, Ending::PeerGaveUp, 7}})));
}

// A sound file with one game. Some tests plant it whole as the thing that must survive; the table
// below cuts it or adds to it.
const std::string kOneGame = formatScoreFile(recordOf({{kLevel3, Ending::Won, 45}}));

// The length 16 is given because the text has zero bytes in it. TooBig begins with a complete
// valid record, so it is what follows that makes the file unacceptable.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedScoreFile,
    ::testing::Values(DamagedCase{"Empty", ""},
                      DamagedCase{"Truncated", kOneGame.substr(0, kOneGame.size() / 2)},
                      DamagedCase{"Corrupt", "salvo-scores 1\nperson won lots\n"},
                      DamagedCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                      DamagedCase{"TooBig", kOneGame + std::string(20000, '#')}),
    CaseName{});

// Unlike a damaged file, one from a later version is not even moved aside: it stays under its own
// name for the program that can read it, and this game goes unrecorded.
TEST_F(ScoreFolder, NewerVersionIsLeftUntouchedAndNothingIsWritten) {
    fs::create_directories(folder_);
    const std::string newer = "salvo-scores 2\nperson 3 1 0 0 0 # a later layout\n";
    write(file(), newer);
    const auto update = add({kPerson, Ending::Won, 30});
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::Newer);
    EXPECT_EQ(contents(file()), newer);
    // The lock file is made all the same, but there is no temporary file and no copy kept aside.
    EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"scores", "scores.lock"}));
}

// --- where nothing can be written ---------------------------------------------------

struct UnwritableCase {
    const char* name;
    // Called before the update with a folder that does not exist yet, so each case makes the
    // levels it needs. A plain function pointer is enough because the lambdas capture nothing.
    void (*plant)(const fs::path& folder);  // what stands in the way
};

class UnwritableScoreFolder : public ScoreFolder,
                              public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableScoreFolder, ChangesNothingAndSaysWhy) {
    GetParam().plant(folder_);
    std::vector<std::string> before;
    // In some cases the folder is a file or is missing, and listing it would throw.
    if (fs::is_directory(folder_)) before = namesIn(folder_);
    const auto update = add({kPerson, Ending::Lost, 1});
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::CannotWrite);
    EXPECT_FALSE(update.cause.empty());
    if (fs::is_directory(folder_)) {
        std::vector<std::string> after = namesIn(folder_);
        // The attempt may create the lock before it fails, and one case plants it, so it is taken
        // out of both lists. Any other new or vanished name counts as a change.
        std::erase(after, "scores.lock");
        std::erase(before, "scores.lock");
        EXPECT_EQ(after, before);
    }
}

// Each case puts the wrong kind of thing at one point of the path: the folder, its parent, the
// record or the lock. All must end as CannotWrite with a cause.
INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableScoreFolder,
    ::testing::Values(
        UnwritableCase{"FolderIsAFile",
                       [](const fs::path& folder) {
                           fs::create_directories(folder.parent_path());
                           write(folder, "not a folder");
                       }},
        UnwritableCase{"ParentIsAFile",
                       [](const fs::path& folder) { write(folder.parent_path(), "a file"); }},
        UnwritableCase{"RecordIsAFolder",
                       [](const fs::path& folder) { fs::create_directories(folder / "scores"); }},
        UnwritableCase{"RecordIsALink",
                       [](const fs::path& folder) {
                           fs::create_directories(folder);
                           // The link leads to a valid record, so it must be refused for being a
                           // link and not for what it holds.
                           write(folder / "elsewhere", kOneGame);
                           fs::create_symlink(folder / "elsewhere", folder / "scores");
                       }},
        UnwritableCase{"RecordIsAFifo",
                       [](const fs::path& folder) {
                           fs::create_directories(folder);
                           // Opening a FIFO for reading normally blocks until a writer comes, so
                           // an update that simply opened it would hang here instead of answering.
                           ASSERT_EQ(mkfifo((folder / "scores").c_str(), 0600), 0);
                       }},
        UnwritableCase{"LockIsALink",
                       [](const fs::path& folder) {
                           fs::create_directories(folder);
                           // Opening this name through the link would succeed, so the link itself
                           // has to be noticed.
                           fs::create_symlink("/dev/null", folder / "scores.lock");
                       }}),
    CaseName{});

TEST_F(ScoreFolder, ReadOnlyFolderChangesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes where the mode bits say no";
    fs::create_directories(folder_);
    write(file(), kOneGame);
    // Done after the file is written. The folder can still be listed and entered and the record
    // read; what fails is making or renaming anything in it.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    const auto update = add({kPerson, Ending::Lost, 1});
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::CannotWrite);
    EXPECT_EQ(contents(file()), kOneGame);
}

// The empty string is what scoreFolder gives when there is no usable HOME. The call bypasses
// add(), which would pass the scratch folder.
TEST_F(ScoreFolder, NoFolderToKeepItInIsCannotWrite) {
    const auto update = platform::addToScoreFile("", {kPerson, Ending::Lost, 1}, clock_);
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::CannotWrite);
    EXPECT_FALSE(update.cause.empty());
}

// --- the lock ------------------------------------------------------------------------

TEST_F(ScoreFolder, LockHeldTooLongIsBusyAfterABoundedWaitAndChangesNothing) {
    fs::create_directories(folder_);
    write(file(), kOneGame);
    // flock ties a lock to the opened file and not to the process, so a second open in this same
    // process is enough to play the other station.
    const int other = open((folder_ / "scores.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    const std::uint64_t start = clock_.nowMs();
    const auto update = add({kPerson, Ending::Won, 20});
    EXPECT_EQ(update.outcome, ScoreUpdateOutcome::Busy);
    // The wait must last the full limit and end less than 100 ms past it, both measured on clock_.
    EXPECT_GE(clock_.nowMs() - start, static_cast<std::uint64_t>(platform::kScoreLockWaitMs));
    EXPECT_LT(clock_.nowMs() - start, static_cast<std::uint64_t>(platform::kScoreLockWaitMs) + 100);
    EXPECT_EQ(contents(file()), kOneGame);
    // This is the only descriptor for that open file, so closing it frees the lock. The lock file
    // stays in the folder, and the next update shows that its presence alone blocks nobody.
    close(other);
    EXPECT_EQ(add({kPerson, Ending::Won, 20}).outcome, ScoreUpdateOutcome::Recorded);
}

// Real time for the test with two processes: each may wait for a lock the other holds, and the
// other needs time to pass to let go of it.
class RealClock final : public ClockSurface {
  public:
    // The steady clock never goes back. Its starting point is arbitrary, so only differences
    // between two readings mean anything.
    std::uint64_t nowMs() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void sleepMs(int delayMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
};

// Two stations on one PC end their games at the same moments: every game
// of each is in the record.
TEST_F(ScoreFolder, TwoProcessesRecordingAtOnceLoseNothing) {
    constexpr int kGamesEach = 40;
    // Nothing has made the folder before the fork, so the two processes may also meet while
    // creating it.
    const std::string folder = folder_.string();
    // The whole life of a child process: it never returns, and leaves by _exit with 0 or 1. That
    // skips destructors, exit handlers and the rest of the test run, so the child cannot go on to
    // TearDown and remove the folder its sibling and parent still use.
    const auto station = [&folder](const GameResult& result) {
        RealClock clock;
        for (int game = 0; game < kGamesEach; ++game) {
            GameResult played = result;
            // Makes the wins take 30, 31 and so on up to 69 shots, so the total shows whether each
            // one was added once.
            played.shotsFired += game;
            const auto update = platform::addToScoreFile(folder, played, clock);
            // Busy counts as a failure too: with the lock held only for short updates, each game
            // has to get its turn.
            if (update.outcome != ScoreUpdateOutcome::Recorded) _exit(1);
        }
        _exit(0);
    };
    std::vector<pid_t> children;
    for (const GameResult& result :
         {GameResult{kLevel3, Ending::Won, 30}, GameResult{kLevel3, Ending::Lost, 0}}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Only the child gets in here, and it does not come out; the parent goes on to start the
        // next one.
        if (child == 0) station(result);
        children.push_back(child);
    }
    // Both children must have ended before the file is read, or the counts could still be growing.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status has a meaning only if the child exited by itself, hence the first test;
        // a child killed by a signal fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ScoreRecord read;
    std::string cause;
    ASSERT_EQ(platform::readScoreFile(folder, read, cause), platform::ScoreFileState::Read);
    const OpponentScore& score = read.against(OpponentSlot::Computer3);
    EXPECT_EQ(score.won, static_cast<std::uint64_t>(kGamesEach));
    EXPECT_EQ(score.lost, static_cast<std::uint64_t>(kGamesEach));
    // The first win. The losing station starts from 0 shots, which must not become the fewest.
    EXPECT_EQ(score.fewestShots, 30u);
    // The sum of 30 to 69: 30 * 40 = 1200 plus 40 * 39 / 2 = 780, so 1980.
    EXPECT_EQ(score.winShots,
              static_cast<std::uint64_t>(30 * kGamesEach + kGamesEach * (kGamesEach - 1) / 2));
}

// --- the keeper: what the panel and standard error are told ----------------------------

class Keeper : public ScoreFolder {
  protected:
    void SetUp() override {
        ScoreFolder::SetUp();
        // The stream allocates its own buffer and keeps the two members pointing at it; they are
        // up to date only after a flush or a close.
        errors_ = open_memstream(&errorText_, &errorSize_);
        ASSERT_NE(errors_, nullptr);
    }
    void TearDown() override {
        // Closing comes first, as it still writes to the buffer; after that the buffer belongs to
        // the caller and has to be freed.
        std::fclose(errors_);
        std::free(errorText_);
        ScoreFolder::TearDown();
    }
    // Returns everything written since the test began, not just what is new since the last call.
    // The flush brings errorText_ and errorSize_ up to date before they are copied.
    std::string errorsSoFar() {
        std::fflush(errors_);
        return std::string(errorText_, errorSize_);
    }
    // Counts line ends, so text after the last one is not counted as a line.
    static int linesIn(const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    std::FILE* errors_ = nullptr;
    char* errorText_ = nullptr;
    std::size_t errorSize_ = 0;
};

TEST_F(Keeper, GivesTheRecordAgainstThisOpponent) {
    FileScoreKeeper keeper(folder_.string(), clock_, errors_);
    // These lines are dropped; the loss has to show in the summary the next call gives.
    keeper.record({kLevel3, Ending::Lost, 50});
    const std::vector<std::string> lines = keeper.record({kLevel3, Ending::Won, 44});
    const ScoreRecord expected =
        recordOf({{kLevel3, Ending::Lost, 50}, {kLevel3, Ending::Won, 44}});
    EXPECT_EQ(lines,
              (std::vector<std::string>{scoreSummaryLine(expected, OpponentSlot::Computer3)}));
    EXPECT_EQ(errorsSoFar(), "");
}

TEST_F(Keeper, DamagedFileIsToldEachTimeWithWhereItWent) {
    FileScoreKeeper keeper(folder_.string(), clock_, errors_);
    fs::create_directories(folder_);
    for (int time = 1; time <= 2; ++time) {
        // The pass before left a sound file here, so it is spoiled again; the second one then has
        // to go to scores.damaged-2.
        write(file(), "garbage\n");
        const std::vector<std::string> lines = keeper.record({kPerson, Ending::Won, 33});
        const ScoreRecord fresh = recordOf({{kPerson, Ending::Won, 33}});
        // The notice comes before the summary, and the summary knows only the game just played,
        // since the old record was set aside.
        EXPECT_EQ(lines, (std::vector<std::string>{scoreNoticeLine(ScoreNotice::KeptAside),
                                                   scoreSummaryLine(fresh, OpponentSlot::Person)}));
        const std::string errors = errorsSoFar();
        // The text piles up over the passes: one line after the first, two after the second.
        EXPECT_EQ(linesIn(errors), time) << errors;
        EXPECT_NE(errors.find((folder_ / ("scores.damaged-" + std::to_string(time))).string()),
                  std::string::npos)
            << errors;
    }
}

struct OnceCase {
    const char* name;
    void (*plant)(const fs::path& folder);
    ScoreNotice notice;
};

class KeeperTellsOnce : public Keeper, public ::testing::WithParamInterface<OnceCase> {};

// The game goes on: later games of the run say nothing more.
TEST_P(KeeperTellsOnce, OnTheFirstGameOnly) {
    GetParam().plant(folder_);
    FileScoreKeeper keeper(folder_.string(), clock_, errors_);
    // The notice stands alone, with no summary after it, because the game was not recorded.
    EXPECT_EQ(keeper.record({kPerson, Ending::Lost, 1}),
              (std::vector<std::string>{scoreNoticeLine(GetParam().notice)}));
    const std::string told = errorsSoFar();
    EXPECT_EQ(linesIn(told), 1) << told;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the prefix.
    EXPECT_EQ(told.rfind("salvo: ", 0), 0u) << told;
    for (int game = 0; game < 3; ++game) {
        // Another opponent and another ending than the first game: the silence holds for the
        // keeper, not for one opponent.
        EXPECT_EQ(keeper.record({kLevel3, Ending::Won, 40}), std::vector<std::string>{});
    }
    EXPECT_EQ(errorsSoFar(), told);
}

INSTANTIATE_TEST_SUITE_P(Table, KeeperTellsOnce,
                         ::testing::Values(OnceCase{"FolderCannotBeWritten",
                                                    [](const fs::path& folder) {
                                                        fs::create_directories(
                                                            folder.parent_path());
                                                        write(folder, "not a folder");
                                                    },
                                                    ScoreNotice::CannotWrite},
                                           OnceCase{"NewerVersion",
                                                    [](const fs::path& folder) {
                                                        fs::create_directories(folder);
                                                        // A version line with nothing after it is enough:
                                                        // the number decides before any other line matters.
                                                        write(folder / "scores",
                                                              "salvo-scores 9\n");
                                                    },
                                                    ScoreNotice::Newer}),
                         CaseName{});

TEST_F(Keeper, NoGameEndedRecordsNothing) {
    FileScoreKeeper keeper(folder_.string(), clock_, errors_);
    EXPECT_EQ(keeper.record({kPerson, Ending::None, 5}), std::vector<std::string>{});
    // Not even the folder is made, so the keeper stops before it touches the disk.
    EXPECT_FALSE(fs::exists(folder_));
}

// --- salvo --scores ----------------------------------------------------------------------

struct PrintCase {
    const char* name;
    const char* file;  // null: none
    int status;
    const char* out;     // a piece standard output holds; null: it stays empty
    const char* errors;  // a piece standard error holds; null: it stays empty
};

class PrintScores : public Keeper, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintScores, AnswersAndLeavesTheFileAsItIs) {
    const PrintCase& c = GetParam();
    fs::create_directories(folder_);
    if (c.file) write(file(), c.file);
    // Listed after the file is planted, so a lock or a temporary file made by printing would show
    // up as a difference below.
    const std::vector<std::string> before = namesIn(folder_);
    char* outText = nullptr;
    std::size_t outSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(platform::printScores(folder_.string(), out, errors_), c.status);
    // Closing settles outText and outSize, so it must come before they are read; the buffer is
    // then freed by hand.
    std::fclose(out);
    const std::string shown(outText, outSize);
    std::free(outText);
    const std::string errors = errorsSoFar();
    if (c.out) {
        EXPECT_NE(shown.find(c.out), std::string::npos) << shown;
    } else {
        EXPECT_EQ(shown, "");
    }
    if (c.errors) {
        EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
    } else {
        EXPECT_EQ(errors, "");
    }
    EXPECT_EQ(namesIn(folder_), before);
    if (c.file) {
        EXPECT_EQ(contents(file()), c.file);
    }
}

// The mean comes from the two wins alone, (40 + 45) / 2 = 42.5; the 60 shots of the lost game are
// left out. The table keeps a bare pointer into this string, which therefore has to outlive the
// cases.
const std::string kShown = formatScoreFile(recordOf({{kLevel3, Ending::Won, 40},
                                                     {kLevel3, Ending::Won, 45},
                                                     {kLevel3, Ending::Lost, 60},
                                                     {kPerson, Ending::LinkLost, 2}}));

// Having no record yet is a normal answer, with status 0 and text on standard output. A file that
// cannot be used gives status 1, with the reason on standard error and nothing on standard output.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintScores,
    ::testing::Values(PrintCase{"NoRecordYet", nullptr, 0, "No game is recorded yet", nullptr},
                      PrintCase{"Record", kShown.c_str(), 0,
                                "Against the computer at level 3, games: 3\n"
                                "  won 2, lost 1, gave up 0, the other gave up 0, link lost 0\n"
                                "  shots to win: fewest 40, mean 42.5\n"
                                "Against a person over the line, games: 1\n"
                                "  won 0, lost 0, gave up 0, the other gave up 0, link lost 1\n",
                                nullptr},
                      PrintCase{"Damaged", "salvo-scores 1\ntorn", 1, nullptr,
                                "is not as salvo writes it"},
                      PrintCase{"Newer", "salvo-scores 3\n", 1, nullptr, "from a newer salvo"}),
    CaseName{});

}  // namespace
