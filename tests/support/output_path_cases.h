#pragma once
// A scratch folder, what stands in it, and the paths a setting may name
// for a file the station writes (the screenshot, the transcript): real
// files, links, FIFOs, folders and devices, each made afresh.

#include <map>
#include <span>
#include <string>

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();  // removes it and all it holds
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);

// Every entry of a folder, as what it is and what it holds or points at
// ("file keep", "link to /x", "fifo"); FIFOs and devices are never opened.
std::map<std::string, std::string> snapshot(const std::string& folder);

enum class Privilege { Any, UnprivilegedOnly };

struct OutputPathCase {
    const char* name;
    // Sets the scratch folder up; returns the path the setting names.
    std::string (*make)(const std::string& scratch);
    // What stands there instead of a regular file ("a FIFO"), or null.
    const char* obstacle;
    // Without an obstacle, why the path is refused; empty: accepted.
    const char* fault;
    Privilege privilege;
};

// Every kind of path, each accepted or refused.
std::span<const OutputPathCase> outputPathCases();

// What the check says of the case's path for a file called `writtenFile`
// ("a screenshot").
std::string expectedFault(const OutputPathCase& c, const char* writtenFile);

// The name the case's file has in the scratch folder, when the case makes
// one there.
inline constexpr const char* kOutputName = "out";
