// Where a screenshot may go, and what it leaves alone when it cannot go
// there: real files, links and FIFOs in a scratch folder.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/png_screenshot.h"
#include "tests/support/test_cases.h"

namespace {

using platform::ScreenshotFault;

class ScratchFolder {
  public:
    ScratchFolder() {
        char pattern[] = "/tmp/screenshot_test.XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every entry of a folder, as what it is and what it holds or points at;
// FIFOs and devices are never opened.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) continue;
        std::string& seen = entries[entry.path().filename().string()];
        if (S_ISLNK(info.st_mode)) {
            seen = "link to " + std::filesystem::read_symlink(entry.path(), error).string();
        } else if (S_ISREG(info.st_mode)) {
            seen = "file " + readFile(path);
        } else if (S_ISDIR(info.st_mode)) {
            seen = "folder";
        } else if (S_ISFIFO(info.st_mode)) {
            seen = "fifo";
        } else {
            seen = "other";
        }
    }
    return entries;
}

bool isPng(const std::string& path) {
    return readFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// --- the check at start-up ---------------------------------------------

enum class Privilege { Any, UnprivilegedOnly };

struct StartupCase {
    const char* name;
    // Sets the scratch folder up; returns the screenshot path.
    std::string (*make)(const std::string& scratch);
    const char* fault;  // empty: accepted
    Privilege privilege;
};

std::string absentFile(const std::string& scratch) {
    return scratch + "/shot.png";
}
std::string oldPicture(const std::string& scratch) {
    writeFile(scratch + "/shot.png", "old");
    return scratch + "/shot.png";
}
std::string fifo(const std::string& scratch) {
    mkfifo((scratch + "/shot.png").c_str(), 0600);
    return scratch + "/shot.png";
}
std::string linkToFile(const std::string& scratch) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), (scratch + "/shot.png").c_str());
    return scratch + "/shot.png";
}
std::string danglingLink(const std::string& scratch) {
    symlink((scratch + "/nowhere").c_str(), (scratch + "/shot.png").c_str());
    return scratch + "/shot.png";
}
std::string folder(const std::string& scratch) {
    mkdir((scratch + "/shot.png").c_str(), 0700);
    return scratch + "/shot.png";
}
std::string device(const std::string&) {
    return "/dev/null";
}
std::string missingFolder(const std::string& scratch) {
    return scratch + "/no-such-folder/shot.png";
}
std::string folderIsAFile(const std::string& scratch) {
    writeFile(scratch + "/plain", "keep");
    return scratch + "/plain/shot.png";
}
std::string readOnlyFolder(const std::string& scratch) {
    mkdir((scratch + "/locked").c_str(), 0500);
    return scratch + "/locked/shot.png";
}
std::string nameTooLong(const std::string& scratch) {
    return scratch + "/" + std::string(300, 'x') + ".png";
}

const StartupCase kStartupCases[] = {
    {"AbsentFileInAFolder", absentFile, "", Privilege::Any},
    {"OldPicture", oldPicture, "", Privilege::Any},
    {"Fifo", fifo, "a FIFO stands there; a screenshot replaces only a regular file",
     Privilege::Any},
    {"LinkToAFile", linkToFile,
     "a symbolic link stands there; a screenshot replaces only a regular file", Privilege::Any},
    {"DanglingLink", danglingLink,
     "a symbolic link stands there; a screenshot replaces only a regular file", Privilege::Any},
    {"Folder", folder, "a directory stands there; a screenshot replaces only a regular file",
     Privilege::Any},
    {"Device", device, "a device stands there; a screenshot replaces only a regular file",
     Privilege::Any},
    {"MissingFolder", missingFolder, "cannot write in its folder: No such file or directory",
     Privilege::Any},
    {"FolderIsAFile", folderIsAFile, "cannot look at it: Not a directory", Privilege::Any},
    // Root may write there all the same.
    {"ReadOnlyFolder", readOnlyFolder, "cannot write in its folder: Permission denied",
     Privilege::UnprivilegedOnly},
    {"NameTooLong", nameTooLong, "cannot look at it: File name too long", Privilege::Any},
};

class ScreenshotPathCheck : public testing::TestWithParam<StartupCase> {
  protected:
    ScratchFolder scratch;
};

TEST_P(ScreenshotPathCheck, AcceptsOnlyWhatAScreenshotMayReplace) {
    ASSERT_TRUE(scratch.ok());
    if (GetParam().privilege == Privilege::UnprivilegedOnly && geteuid() == 0) {
        GTEST_SKIP() << "root writes in any folder";
    }
    const std::string path = GetParam().make(scratch.path());
    const auto before = snapshot(scratch.path());

    EXPECT_EQ(platform::screenshotPathFault(path), GetParam().fault);
    EXPECT_EQ(snapshot(scratch.path()), before) << "the check only looks";
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenshotPathCheck, testing::ValuesIn(kStartupCases), CaseName{});

// --- writing, after something changed since start-up -------------------

struct WriteCase {
    const char* name;
    const char* shotName;  // inside the scratch folder
    // Changes the scratch folder after the start-up check.
    void (*plant)(const std::string& scratch, const std::string& path, const std::string& aside);
    ScreenshotFault fault;
    const char* cause;
};

void nothing(const std::string&, const std::string&, const std::string&) {}
void plantOldPicture(const std::string&, const std::string& path, const std::string&) {
    writeFile(path, "old");
}
void plantFifo(const std::string&, const std::string& path, const std::string&) {
    mkfifo(path.c_str(), 0600);
}
void plantLink(const std::string& scratch, const std::string& path, const std::string&) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), path.c_str());
}
void plantDanglingLink(const std::string& scratch, const std::string& path, const std::string&) {
    symlink((scratch + "/nowhere").c_str(), path.c_str());
}
void plantFolder(const std::string&, const std::string& path, const std::string&) {
    mkdir(path.c_str(), 0700);
}
void plantLinkAtAside(const std::string& scratch, const std::string&, const std::string& aside) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), aside.c_str());
}
void plantFifoAtAside(const std::string&, const std::string&, const std::string& aside) {
    mkfifo(aside.c_str(), 0600);
}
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

TEST_P(ScreenshotWrite, ReplacesOnlyARegularFileAndLeavesNothingBehind) {
    ASSERT_TRUE(scratch.ok());
    ASSERT_EQ(mkdir((scratch.path() + "/shots").c_str(), 0700), 0);
    const std::string path = scratch.path() + "/" + GetParam().shotName;
    const std::string aside = platform::screenshotAsidePath(path);
    ASSERT_EQ(platform::screenshotPathFault(path), "");
    GetParam().plant(scratch.path(), path, aside);
    auto expected = snapshot(scratch.path());

    std::string cause;
    EXPECT_EQ(platform::writeScreenshot(*frame, path, aside, cause), GetParam().fault);
    EXPECT_EQ(cause, GetParam().cause);
    if (GetParam().fault == ScreenshotFault::None) {
        EXPECT_TRUE(isPng(path));
        expected["shot.png"] = "file " + readFile(path);
    }
    EXPECT_EQ(snapshot(scratch.path()), expected) << "nothing else changed, nothing left aside";
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenshotWrite, testing::ValuesIn(kWriteCases), CaseName{});

}  // namespace
