#pragma once
// What the command line asks of the cable: its two ends, the faults, the
// cuts, the seed and the log.

#include <cstdint>
#include <string>

namespace faulty_cable {

struct FaultRates {
    double drop = 0;
    double corrupt = 0;
    double duplicate = 0;
    double delay = 0;
    int maxDelayMs = 0;
    // Every time this text has crossed, the byte after it is held back
    // stallMs: a stall at a chosen place, to show what one does there.
    std::string stallAfterText;
    int stallMs = 0;
    // Every byte of this value is lost (-1: none), to show what losing one
    // kind of byte (an acknowledgement, say) does.
    int dropByte = -1;
    // The byte after the first crossing of these texts is damaged, or lost,
    // once: one fault at a chosen place, whichever station sends it.
    std::string damageAfterText;
    std::string dropAfterText;
    bool logTexts = false;
};

enum class EndKind { Tcp, Pty };

struct Options {
    EndKind kind = EndKind::Tcp;
    std::string endA;  // [HOST:]PORT or a path
    std::string endB;
    FaultRates rates;
    long long cutAfterBytes = -1;
    std::string cutAfterText;
    bool cutOnSignal = false;
    std::uint64_t seed = 1;
    std::string logPath;
};

// Reads the command line; a bad one ends the run with the usage error
// (status 2), --help prints the usage and ends it.
Options parseOptions(int argc, char** argv);

// Prints the message with a pointer to --help and ends the run, status 2.
[[noreturn]] void usageError(const std::string& message);

// A whole number from 0 to `largest`, or a usage error naming the option.
long long parseCount(const std::string& option, const std::string& text, long long largest);

}  // namespace faulty_cable
