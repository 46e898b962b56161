// Where the transcript may go: it is opened before the other settings are
// read, so that even a refused start is recorded, and a path that no
// transcript may take is refused without anything there being touched.

#include "platform/transcript_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/output_path_cases.h"
#include "tests/support/test_cases.h"

namespace {

using platform::openTranscriptFile;
using platform::transcriptPathFault;

// A file that takes the transcript is a regular one, emptied, and has
// each line as soon as it is written.
void expectFreshTranscript(TranscriptSurface& transcript, const std::string& path) {
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile(path), "") << "emptied";
    transcript.writeLine("exit 1", 6);
    EXPECT_EQ(readFile(path), "exit 1\n");
}

class TranscriptPath : public testing::TestWithParam<OutputPathCase> {
  protected:
    ScratchFolder scratch;
};

// As the station starts: the check, then the open if the check let it.
TEST_P(TranscriptPath, TakesOnlyARegularFileOrANewOneAndLeavesTheRestAlone) {
    ASSERT_TRUE(scratch.ok());
    const OutputPathCase& c = GetParam();
    if (c.privilege == Privilege::UnprivilegedOnly && geteuid() == 0) {
        GTEST_SKIP() << "root writes in any folder";
    }
    const std::string path = c.make(scratch.path());
    const auto before = snapshot(scratch.path());

    std::string cause = transcriptPathFault(path);
    EXPECT_EQ(cause, expectedFault(c, "a transcript"));
    if (!cause.empty()) {
        EXPECT_EQ(snapshot(scratch.path()), before) << "a link's target is not emptied either";
        return;
    }
    const std::unique_ptr<TranscriptSurface> transcript = openTranscriptFile(path, cause);
    ASSERT_NE(transcript, nullptr) << cause;
    expectFreshTranscript(*transcript, path);
}

INSTANTIATE_TEST_SUITE_P(Paths, TranscriptPath, testing::ValuesIn(outputPathCases()), CaseName{});

// What stands at the path only once it was checked.
struct LateCase {
    const char* name;
    void (*plant)(const std::string& path, const std::string& scratch);
    const char* cause;  // empty: taken
};

void plantOldFile(const std::string& path, const std::string&) {
    writeFile(path, "old");
}
void plantLink(const std::string& path, const std::string& scratch) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), path.c_str());
}
void plantDanglingLink(const std::string& path, const std::string& scratch) {
    symlink((scratch + "/nowhere").c_str(), path.c_str());
}
void plantFifo(const std::string& path, const std::string&) {
    mkfifo(path.c_str(), 0600);
}
void plantFolder(const std::string& path, const std::string&) {
    mkdir(path.c_str(), 0700);
}

const LateCase kLateCases[] = {
    {"OldFile", plantOldFile, ""},
    {"Link", plantLink, "cannot open: Too many levels of symbolic links"},
    {"DanglingLink", plantDanglingLink, "cannot open: Too many levels of symbolic links"},
    // Opened to write, a FIFO that nobody reads would keep the open waiting.
    {"Fifo", plantFifo, "cannot open: No such device or address"},
    {"Folder", plantFolder, "cannot open: Is a directory"},
};

class TranscriptPathChanged : public testing::TestWithParam<LateCase> {
  protected:
    ScratchFolder scratch;
};

TEST_P(TranscriptPathChanged, IsNeitherFollowedNorWaitedFor) {
    ASSERT_TRUE(scratch.ok());
    const std::string path = scratch.path() + "/" + kOutputName;
    ASSERT_EQ(transcriptPathFault(path), "");
    GetParam().plant(path, scratch.path());
    const auto before = snapshot(scratch.path());

    // An open that waited would never come back: the alarm ends the run.
    alarm(10);
    std::string cause;
    const std::unique_ptr<TranscriptSurface> transcript = openTranscriptFile(path, cause);
    alarm(0);

    EXPECT_EQ(cause, GetParam().cause);
    if (*GetParam().cause != '\0') {
        EXPECT_EQ(transcript, nullptr);
        EXPECT_EQ(snapshot(scratch.path()), before) << "nothing there has changed";
        return;
    }
    ASSERT_NE(transcript, nullptr);
    expectFreshTranscript(*transcript, path);
}

INSTANTIATE_TEST_SUITE_P(Changes, TranscriptPathChanged, testing::ValuesIn(kLateCases), CaseName{});

}  // namespace
