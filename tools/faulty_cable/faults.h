#pragma once
// The fault model: one way along the cable, whose bytes its own seeded
// generator drops, damages, sends twice or holds back, with the faults
// aimed after chosen texts and the texts watched for the log.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

#include "tools/faulty_cable/clock.h"
#include "tools/faulty_cable/log.h"
#include "tools/faulty_cable/options.h"

namespace faulty_cable {

// A station that never reads must not make the cable grow without bound;
// past this, bytes are lost as on a cable with nobody listening.
constexpr std::size_t kQueueLimitBytes = 64 * 1024;

struct Pending {
    std::uint8_t byte;
    std::uint64_t releaseMs;  // not before this; bytes behind it wait too
};

enum class Fault { None, Drop, Corrupt, Duplicate, Delay, Damage };

struct FaultCounts {
    std::uint64_t drop = 0;
    std::uint64_t corrupt = 0;
    std::uint64_t duplicate = 0;
    std::uint64_t delay = 0;
    std::uint64_t stall = 0;
};

// Which of the faults aimed after a text has been taken by a direction: the
// first crossing either way claims it, so that it happens once in all.
struct AimedClaims {
    bool damage = false;
    bool drop = false;
};

// Damaged into a byte of the same kind where there is one, so that the
// damage reads as a plausible frame and only the comparison of its two
// copies can tell.
std::uint8_t printableOther(std::uint8_t byte);

// One way along the cable. Its faults come from its own generator, so that
// a seed gives each direction the same faults at the same byte numbers
// however the two directions' traffic interleaves.
class Direction {
  public:
    Direction(const char* name, std::uint64_t seed) : name_(name), random_(seed) {}

    const char* name() const { return name_; }
    std::deque<Pending>& queue() { return queue_; }
    std::uint64_t bytesIn() const { return bytesIn_; }
    std::uint64_t overflowed() const { return overflowed_; }

    // A new session starts with an empty line.
    void reset();

    // Takes bytes from the source side through the faults into the queue.
    // `accept` is asked after every byte put in the queue whether the line
    // may go on; once it says no, the rest of the bytes are not taken.
    template <typename Accept>
    void take(const std::uint8_t* bytes, std::size_t count, const FaultRates& rates,
              FaultCounts& counts, AimedClaims& claims, Log& log, Accept accept) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t byte = bytes[i];
            const std::uint64_t number = bytesIn_++;
            std::uint64_t now = nowMs();
            if (stallNext_) {
                stallNext_ = false;
                ++counts.stall;
                log.line("%s %llu stall 0x%02X %dms", name_,
                         static_cast<unsigned long long>(number), byte, rates.stallMs);
                now += static_cast<std::uint64_t>(rates.stallMs);
            }
            const Line line{rates, claims, log, number};
            Fault fault = chooseFault(rates, byte);
            // An aimed fault stands in for the drawn one; the draw is made
            // all the same, so that the seed's faults stay at their bytes.
            if (dropNext_) {
                dropNext_ = false;
                fault = Fault::Drop;
            } else if (damageNext_) {
                damageNext_ = false;
                fault = Fault::Damage;
            }
            switch (fault) {
                case Fault::None:
                    if (!put(byte, now, line, accept)) return;
                    break;
                case Fault::Drop:
                    ++counts.drop;
                    log.line("%s %llu drop 0x%02X", name_, static_cast<unsigned long long>(number),
                             byte);
                    break;
                case Fault::Corrupt:
                case Fault::Damage: {
                    std::uint8_t damaged = printableOther(byte);
                    if (fault == Fault::Corrupt) {
                        const auto bit = std::uniform_int_distribution<int>(0, 7)(random_);
                        damaged = static_cast<std::uint8_t>(byte ^ (1u << bit));
                    }
                    ++counts.corrupt;
                    log.line("%s %llu corrupt 0x%02X>0x%02X", name_,
                             static_cast<unsigned long long>(number), byte, damaged);
                    if (!put(damaged, now, line, accept)) return;
                    break;
                }
                case Fault::Duplicate:
                    ++counts.duplicate;
                    log.line("%s %llu duplicate 0x%02X", name_,
                             static_cast<unsigned long long>(number), byte);
                    if (!put(byte, now, line, accept) || !put(byte, now, line, accept)) return;
                    break;
                case Fault::Delay: {
                    const int delayMs =
                        std::uniform_int_distribution<int>(1, rates.maxDelayMs)(random_);
                    ++counts.delay;
                    log.line("%s %llu delay 0x%02X %dms", name_,
                             static_cast<unsigned long long>(number), byte, delayMs);
                    if (!put(byte, now + static_cast<std::uint64_t>(delayMs), line, accept)) {
                        return;
                    }
                    break;
                }
            }
        }
    }

  private:
    // What a byte put on the line is watched for, and where it came in.
    struct Line {
        const FaultRates& rates;
        AimedClaims& claims;
        Log& log;
        std::uint64_t number;
    };

    Fault chooseFault(const FaultRates& rates, std::uint8_t byte);

    template <typename Accept>
    bool put(std::uint8_t byte, std::uint64_t releaseMs, const Line& line, Accept accept) {
        if (queue_.size() >= kQueueLimitBytes) {
            ++overflowed_;
            return true;
        }
        queue_.push_back({byte, releaseMs});
        watch(byte, line);
        return accept(byte);
    }

    // The texts are watched in what crosses, faults included: that is what
    // the far station reads.
    void watch(std::uint8_t byte, const Line& line);

    const char* name_;
    std::mt19937_64 random_;
    std::deque<Pending> queue_;
    std::uint64_t bytesIn_ = 0;
    std::uint64_t overflowed_ = 0;  // lost because the sink took nothing
    std::string recent_;            // the last bytes put in, for the texts after which faults come
    std::string text_;              // the text crossing now, for --log-texts
    bool stallNext_ = false;
    bool damageNext_ = false;
    bool dropNext_ = false;
};

}  // namespace faulty_cable
