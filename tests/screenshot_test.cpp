// Where a screenshot may go, and what it leaves alone when it cannot go
// there: real files, links and FIFOs in a scratch folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "platform/png_screenshot.h"
#include "tests/support/output_path_cases.h"
#include "tests/support/test_cases.h"

namespace {

using platform::ScreenshotFault;

// Searching backwards from position 0 can match at the very start and nowhere else, so the eight
// signature bytes further into a file do not count.
bool isPng(const std::string& path) {
    return readFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// --- the check at start-up ---------------------------------------------

class ScreenshotPathCheck : public testing::TestWithParam<OutputPathCase> {
  protected:
    ScratchFolder scratch;
};

// The verdict and the folder are judged separately: a check that gave the right answer but
// created, emptied or removed something along the way still fails.
TEST_P(ScreenshotPathCheck, AcceptsOnlyWhatAScreenshotMayReplace) {
    ASSERT_TRUE(scratch.ok());
    // The superuser passes the permission checks on folders, so a case that relies on being
    // refused could not get its refusal. It is skipped, not failed.
    if (GetParam().privilege == Privilege::UnprivilegedOnly && geteuid() == 0) {
        GTEST_SKIP() << "root writes in any folder";
    }
    const std::string path = GetParam().make(scratch.path());
    // Taken after make(), so what the case itself puts in the folder belongs to the state that
    // must stay the same.
    const auto before = snapshot(scratch.path());

    EXPECT_EQ(platform::screenshotPathFault(path), expectedFault(GetParam(), "a screenshot"));
    EXPECT_EQ(snapshot(scratch.path()), before) << "the check only looks";
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenshotPathCheck, testing::ValuesIn(outputPathCases()),
                         CaseName{});

// --- writing, after something changed since start-up -------------------

struct WriteCase {
    const char* name;
    const char* shotName;  // inside the scratch folder
    // Changes the scratch folder after the start-up check.
    void (*plant)(const std::string& scratch, const std::string& path, const std::string& aside);
    ScreenshotFault fault;
    // Compared as a whole, so it is empty on success and includes the system's wording of the
    // error on CannotWrite.
    const char* cause;
};

void nothing(const std::string&, const std::string&, const std::string&) {}
void plantOldPicture(const std::string&, const std::string& path, const std::string&) {
    writeFile(path, "old");
}
void plantFifo(const std::string&, const std::string& path, const std::string&) {
    mkfifo(path.c_str(), 0600);
}
// The target has known content: a write that followed the link would change "elsewhere" and show
// up in the snapshot.
void plantLink(const std::string& scratch, const std::string& path, const std::string&) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), path.c_str());
}
// An open that followed this link could create "nowhere", which the snapshot would then list as a
// new entry.
void plantDanglingLink(const std::string& scratch, const std::string& path, const std::string&) {
    symlink((scratch + "/nowhere").c_str(), path.c_str());
}
void plantFolder(const std::string&, const std::string& path, const std::string&) {
    mkdir(path.c_str(), 0700);
}
// This blocks the name the picture is first written under, not its final name, so the fault
// becomes CannotWrite instead of CannotReplace.
void plantLinkAtAside(const std::string& scratch, const std::string&, const std::string& aside) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), aside.c_str());
}
void plantFifoAtAside(const std::string&, const std::string&, const std::string& aside) {
    mkfifo(aside.c_str(), 0600);
}
// rmdir takes an empty folder only, which holds here because nothing has been written into "shots"
// yet.
void removeFolder(const std::string& scratch, const std::string&, const std::string&) {
    rmdir((scratch + "/shots").c_str());
}

const WriteCase kWriteCases[] = {
    {"NewFile", "shot.png", nothing, ScreenshotFault::None, ""},
    {"OverTheOldPicture", "shot.png", plantOldPicture, ScreenshotFault::None, ""},
    {"FifoAppeared", "shot.png", plantFifo, ScreenshotFault::CannotReplace,
     "cannot replace it: a FIFO stands there now"},
    {"LinkAppeared", "shot.png", plantLink, ScreenshotFault::CannotReplace,
     "cannot replace it: a symbolic link stands there now"},
    {"DanglingLinkAppeared", "shot.png", plantDanglingLink, ScreenshotFault::CannotReplace,
     "cannot replace it: a symbolic link stands there now"},
    {"FolderAppeared", "shot.png", plantFolder, ScreenshotFault::CannotReplace,
     "cannot replace it: a directory stands there now"},
    {"LinkAtTheAsideName", "shot.png", plantLinkAtAside, ScreenshotFault::CannotWrite,
     "cannot write the picture beside it: File exists"},
    // Opened for writing, a FIFO nobody reads would block for ever.
    {"FifoAtTheAsideName", "shot.png", plantFifoAtAside, ScreenshotFault::CannotWrite,
     "cannot write the picture beside it: File exists"},
    {"FolderWentAway", "shots/shot.png", removeFolder, ScreenshotFault::CannotWrite,
     "cannot write the picture beside it: No such file or directory"},
};

class ScreenshotWrite : public testing::TestWithParam<WriteCase> {
  protected:
    ScratchFolder scratch;
    // On the heap: a whole screen is too big for a test's stack frame.
    std::unique_ptr<Framebuffer> frame = std::make_unique<Framebuffer>();
};

// The order matters: the start-up check must pass while the path is still free, then the folder
// changes, then the write has to notice the change by itself.
TEST_P(ScreenshotWrite, ReplacesOnlyARegularFileAndLeavesNothingBehind) {
    ASSERT_TRUE(scratch.ok());
    // Made for every case, though one case alone puts its picture there. In the others it is a
    // bystander that must survive.
    ASSERT_EQ(mkdir((scratch.path() + "/shots").c_str(), 0700), 0);
    const std::string path = scratch.path() + "/" + GetParam().shotName;
    const std::string aside = platform::screenshotAsidePath(path);
    ASSERT_EQ(platform::screenshotPathFault(path), "");
    GetParam().plant(scratch.path(), path, aside);
    // Taken after the change, so a planted FIFO, link or folder is expected to be there still when
    // the write has failed.
    auto expected = snapshot(scratch.path());

    std::string cause;
    EXPECT_EQ(platform::writeScreenshot(*frame, path, aside, cause), GetParam().fault);
    EXPECT_EQ(cause, GetParam().cause);
    if (GetParam().fault == ScreenshotFault::None) {
        EXPECT_TRUE(isPng(path));
        // The picture's bytes are not predicted but read back, once the signature has been
        // checked. The comparison below then shows that it is a regular file and that everything
        // around it is as before.
        expected["shot.png"] = "file " + readFile(path);
    }
    EXPECT_EQ(snapshot(scratch.path()), expected) << "nothing else changed, nothing left aside";
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenshotWrite, testing::ValuesIn(kWriteCases), CaseName{});

}  // namespace
