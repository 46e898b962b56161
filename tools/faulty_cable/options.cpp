/*
 * Turns the command line into a checked Options value, or ends the run. parseOptions walks the
 * arguments once, hands numbers to parseRate and parseCount, and after the loop checks what
 * depends on several options together. Rejections go through usageError, which does not return, so
 * the code after a check may rely on it having passed. Nothing is opened here: the two ends and
 * the log path are kept as the text that was given.
 */
#include "tools/faulty_cable/options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace faulty_cable {

namespace {

const char kUsage[] =
    "usage: faulty-cable (--listen-a [HOST:]PORT --listen-b [HOST:]PORT | --pty-a PATH --pty-b "
    "PATH)\n"
    "                    [--drop R] [--corrupt R] [--duplicate R] [--delay R:MAXMS]\n"
    "                    [--stall-after-text TEXT:MS] [--drop-byte C|0xHH]\n"
    "                    [--damage-after-text TEXT] [--drop-after-text TEXT] [--log-texts]\n"
    "                    [--cut-after-bytes N] [--cut-after-text TEXT] [--cut-on-signal]\n"
    "                    [--seed S] [--log FILE]\n"
    "\n"
    "Joins station a and station b. Rates R are per byte, as a fraction (0.01) or a\n"
    "percentage (1%). A delayed byte holds back the bytes behind it for 1..MAXMS ms.\n"
    "--stall-after-text holds back the byte after each crossing of TEXT for MS ms;\n"
    "--drop-byte loses every byte of that value.\n"
    "--damage-after-text changes the byte after the first crossing of TEXT, either way,\n"
    "into another printable one (a digit or letter into the next of its kind, any\n"
    "other byte into '?', a '?' into '!'); --drop-after-text loses that byte.\n"
    "Each happens once.\n"
    "--log-texts logs every text that crosses as it arrives: the printable bytes\n"
    "before each '#', from the last '#', '*', '$', '&' or unprintable byte.\n"
    "TCP: PORT 0 picks a free port; HOST defaults to 127.0.0.1. The first line on\n"
    "standard output names the ports or pty paths once the cable is ready.\n"
    "Cuts close both sides; the cable then takes new stations again.\n"
    "SIGUSR1 cuts (with --cut-on-signal); SIGTERM or SIGINT ends the run with a summary.\n";

// A trailing '%' is cut off and turned into a scale: "1%" is read as 1 and gives 0.01, while a
// plain "1" means every byte. The upper limit is tested after scaling, so "100%" passes and "150%"
// (1.5) does not.
double parseRate(const std::string& option, const std::string& text) {
    std::string digits = text;
    double scale = 1.0;
    if (!digits.empty() && digits.back() == '%') {
        digits.pop_back();
        scale = 0.01;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good rate look bad.
    errno = 0;
    const double value = std::strtod(digits.c_str(), &end);
    // A lone "%" leaves `digits` empty, and strtod would stop at the end of an empty string as if
    // all had been read, hence the separate test.
    if (digits.empty() || *end != '\0' || errno != 0 || value < 0) {
        usageError(option + ": not a rate: '" + text + "'");
    }
    const double rate = value * scale;
    if (rate > 1.0) usageError(option + ": a rate cannot exceed 1 (100%): '" + text + "'");
    return rate;
}

}  // namespace

[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "faulty-cable: %s (see --help)\n", message.c_str());
    std::exit(2);
}

// Text without digits leaves `end` at its start, so "abc" fails the same test as "12x". Callers
// that narrow the result to int rely on `largest` being within int's range.
long long parseCount(const std::string& option, const std::string& text, long long largest) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > largest) {
        usageError(option + ": not a number from 0 to " + std::to_string(largest) + ": '" + text +
                   "'");
    }
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    bool tcpGiven = false;
    bool ptyGiven = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Both `option` and `value` refer into `args`, which must not change size during the loop.
        // `option` still names the same argument after ++i has moved on to its value.
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (option == "--cut-on-signal") {
            options.cutOnSignal = true;
            continue;
        }
        if (option == "--log-texts") {
            options.rates.logTexts = true;
            continue;
        }
        // Options without a value must be handled above this point. From here on the next argument
        // is taken as the value whatever it looks like, even when it starts with "--".
        if (i + 1 >= args.size()) usageError(option + " needs a value");
        const std::string& value = args[++i];
        if (option == "--listen-a" || option == "--listen-b") {
            tcpGiven = true;
            (option == "--listen-a" ? options.endA : options.endB) = value;
        } else if (option == "--pty-a" || option == "--pty-b") {
            ptyGiven = true;
            (option == "--pty-a" ? options.endA : options.endB) = value;
        } else if (option == "--drop") {
            options.rates.drop = parseRate(option, value);
        } else if (option == "--corrupt") {
            options.rates.corrupt = parseRate(option, value);
        } else if (option == "--duplicate") {
            options.rates.duplicate = parseRate(option, value);
        } else if (option == "--delay") {
            // The first colon splits rate from time: "0.01:50" gives a rate of 0.01 and at most 50
            // ms.
            const std::size_t colon = value.find(':');
            if (colon == std::string::npos)
                usageError("--delay wants RATE:MAXMS, got '" + value + "'");
            options.rates.delay = parseRate(option, value.substr(0, colon));
            options.rates.maxDelayMs =
                static_cast<int>(parseCount(option, value.substr(colon + 1), 60000));
            // A zero time is accepted only along with a zero rate, so "0:0" passes and "1%:0" does
            // not.
            if (options.rates.maxDelayMs == 0 && options.rates.delay > 0) {
                usageError("--delay: MAXMS must be at least 1");
            }
        } else if (option == "--stall-after-text") {
            // Split at the last colon, so the text may hold colons itself: "A:B:200" stalls for
            // 200 ms after "A:B".
            const std::size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0) {
                usageError("--stall-after-text wants TEXT:MS, got '" + value + "'");
            }
            options.rates.stallAfterText = value.substr(0, colon);
            options.rates.stallMs =
                static_cast<int>(parseCount(option, value.substr(colon + 1), 60000));
        } else if (option == "--drop-byte") {
            if (value.size() == 1) {
                // Through unsigned char, since where char is signed the byte 0xFF would become -1,
                // the value that means no byte is dropped.
                options.rates.dropByte = static_cast<unsigned char>(value[0]);
            } else if (value.size() > 2 && value.compare(0, 2, "0x") == 0) {
                char* end = nullptr;
                // "0x41" is read from its third character on, giving 65. A single "0" went to the
                // branch above and means the character, 48.
                const long byte = std::strtol(value.c_str() + 2, &end, 16);
                if (*end != '\0' || byte < 0 || byte > 255) {
                    usageError("--drop-byte: not a byte: '" + value + "'");
                }
                options.rates.dropByte = static_cast<int>(byte);
            } else {
                usageError("--drop-byte wants one character or 0xHH, got '" + value + "'");
            }
        } else if (option == "--damage-after-text" || option == "--drop-after-text") {
            if (value.empty()) usageError(option + " needs a non-empty text");
            (option == "--damage-after-text" ? options.rates.damageAfterText
                                             : options.rates.dropAfterText) = value;
        } else if (option == "--cut-after-bytes") {
            // 0 is a valid count here, distinct from the default of -1.
            options.cutAfterBytes = parseCount(option, value, 1LL << 40);
        } else if (option == "--cut-after-text") {
            if (value.empty()) usageError("--cut-after-text needs a non-empty text");
            options.cutAfterText = value;
        } else if (option == "--seed") {
            // The limit of 2 to the power 62 fits long long, so the cast to unsigned keeps the
            // value.
            options.seed = static_cast<std::uint64_t>(parseCount(option, value, 1LL << 62));
        } else if (option == "--log") {
            options.logPath = value;
        } else {
            usageError("unknown option " + option);
        }
    }
    // Equal flags mean that both kinds of end were given, or neither.
    if (tcpGiven == ptyGiven) usageError("give either --listen-a/--listen-b or --pty-a/--pty-b");
    // Catches a lone --listen-a or --pty-a, and also an end given as an empty string.
    if (options.endA.empty() || options.endB.empty()) usageError("both ends, a and b, are needed");
    options.kind = tcpGiven ? EndKind::Tcp : EndKind::Pty;
    const FaultRates& r = options.rates;
    // Each rate may reach 1 by itself, but the four share that limit: 0.5, 0.3 and 0.3 make 1.1
    // and are refused.
    if (r.drop + r.corrupt + r.duplicate + r.delay > 1.0) {
        usageError("the fault rates add up to more than 1");
    }
    return options;
}

}  // namespace faulty_cable
