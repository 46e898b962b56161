#pragma once
// A line that brings its bytes one at a time, `gapMs` apart on the fake
// clock, as a slow or trickling line would, and types `key` when the byte
// at `keyAt` arrives. A wait shorter than the gap ends without a byte.

#include <cstdint>
#include <string>

#include "link/line.h"
#include "testing/fakes.h"

class PacedLine final : public LineSurface {
  public:
    PacedLine(FakeMachine& machine, std::string bytes, int gapMs, std::size_t keyAt,
              std::string key = "d")
        : machine_(machine),
          bytes_(std::move(bytes)),
          gapMs_(gapMs),
          keyAt_(keyAt),
          key_(std::move(key)) {}

    LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) override;
    void writeBytes(const std::uint8_t*, std::size_t) override {}
    void setup() override {}
    bool lost() override { return false; }
    void holdConnection() override {}

    // When the key was typed on the fake clock; 0 until then.
    std::uint64_t keyTypedAtMs = 0;

  private:
    FakeMachine& machine_;
    std::string bytes_;
    int gapMs_;
    std::size_t keyAt_;
    std::string key_;
    std::size_t next_ = 0;
    std::uint64_t nextArrivalMs_ = 0;
};
