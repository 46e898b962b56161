/*
 * Builds the file system situations for the output path checks and describes the outcome expected
 * of each. A case's make function puts something into a scratch folder and returns the path to
 * test; expectedFault turns the same case into the message to compare. Snapshots taken before and
 * after a check can show whether it touched anything.
 */
#include "tests/support/output_path_cases.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

ScratchFolder::ScratchFolder() {
    char pattern[] = "/tmp/output_path_test.XXXXXX";
    // mkdtemp writes the chosen name over the X's in the array. On failure path_ stays empty,
    // which ok() reports and the destructor skips.
    if (mkdtemp(pattern)) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Removing entries needs write permission on the folder, so the owner's rights are added back
    // first. The error_code overloads keep failures from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A folder that cannot be read gives an empty map, the same as an empty folder.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        struct stat info {};
        // lstat describes a link itself and not its target, so a dangling link is listed too. An
        // entry that cannot be examined is left out.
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

namespace {

std::string named(const std::string& scratch) {
    return scratch + "/" + kOutputName;
}

std::string absentFile(const std::string& scratch) {
    return named(scratch);
}
std::string oldFile(const std::string& scratch) {
    writeFile(named(scratch), "old");
    return named(scratch);
}
std::string fifo(const std::string& scratch) {
    mkfifo(named(scratch).c_str(), 0600);
    return named(scratch);
}
std::string linkToFile(const std::string& scratch) {
    writeFile(scratch + "/elsewhere", "keep");
    symlink((scratch + "/elsewhere").c_str(), named(scratch).c_str());
    return named(scratch);
}
std::string danglingLink(const std::string& scratch) {
    symlink((scratch + "/nowhere").c_str(), named(scratch).c_str());
    return named(scratch);
}
std::string folder(const std::string& scratch) {
    mkdir(named(scratch).c_str(), 0700);
    return named(scratch);
}
// The scratch folder plays no part here: the path leads to an existing device outside it.
std::string device(const std::string&) {
    return "/dev/null";
}
std::string missingFolder(const std::string& scratch) {
    return scratch + "/no-such-folder/" + kOutputName;
}
std::string folderIsAFile(const std::string& scratch) {
    writeFile(scratch + "/plain", "keep");
    return scratch + "/plain/" + kOutputName;
}
std::string readOnlyFolder(const std::string& scratch) {
    // Mode 0500 lets the owner list and enter the folder but create nothing in it.
    mkdir((scratch + "/locked").c_str(), 0500);
    return scratch + "/locked/" + kOutputName;
}
std::string nameTooLong(const std::string& scratch) {
    // 300 characters exceed the 255-byte limit for a name on the usual Linux file systems.
    return scratch + "/" + std::string(300, 'x');
}
}  // namespace

constexpr OutputPathCase kCases[] = {
    {"AbsentFileInAFolder", absentFile, nullptr, "", Privilege::Any},
    {"OldFile", oldFile, nullptr, "", Privilege::Any},
    {"Fifo", fifo, "a FIFO", "", Privilege::Any},
    {"LinkToAFile", linkToFile, "a symbolic link", "", Privilege::Any},
    {"DanglingLink", danglingLink, "a symbolic link", "", Privilege::Any},
    {"Folder", folder, "a directory", "", Privilege::Any},
    {"Device", device, "a device", "", Privilege::Any},
    {"MissingFolder", missingFolder, nullptr,
     "cannot write in its folder: No such file or directory", Privilege::Any},
    {"FolderIsAFile", folderIsAFile, nullptr, "cannot look at it: Not a directory", Privilege::Any},
    // Root may write there all the same.
    {"ReadOnlyFolder", readOnlyFolder, nullptr, "cannot write in its folder: Permission denied",
     Privilege::UnprivilegedOnly},
    {"NameTooLong", nameTooLong, nullptr, "cannot look at it: File name too long", Privilege::Any},
};

std::span<const OutputPathCase> outputPathCases() {
    // The array has static storage, so the span stays valid for the whole run.
    return kCases;
}

std::string expectedFault(const OutputPathCase& c, const char* writtenFile) {
    // An obstacle decides the message and fault is then ignored. The Fifo case with "a screenshot"
    // gives "a FIFO stands there; a screenshot replaces only a regular file", while an accepted
    // path gives an empty string.
    if (!c.obstacle) return c.fault;
    return std::string(c.obstacle) + " stands there; " + writtenFile +
           " replaces only a regular file";
}
