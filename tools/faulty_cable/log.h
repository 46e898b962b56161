#pragma once
// The cable's log: one line for each fault, cut and (if asked) text.

#include <cstdio>
#include <string>

namespace faulty_cable {

class Log {
  public:
    // No path: nothing is logged. A log that cannot be made ends the run.
    explicit Log(const std::string& path);
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log();

    // Each line is flushed at once: tests watch the log while the cable runs.
    [[gnu::format(printf, 2, 3)]] void line(const char* format, ...);

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace faulty_cable
