#pragma once
// Two ends of a cable in one process, on a fake clock: link, dispatcher and
// synchronisation run both sides without a device.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "link/line.h"
#include "screen/surfaces.h"

class MemoryCable;

class MemoryCableEnd final : public LineSurface {
  public:
    LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) override;
    void writeBytes(const std::uint8_t* bytes, std::size_t count) override;
    void setup() override { inbox_.clear(); }
    bool lost() override { return lost_; }
    void holdConnection() override { held_ = true; }

    // Test controls.
    void deliver(const std::string& bytes);  // as if the other end had sent them
    std::string takeInbox();                 // everything waiting to be read here
    std::size_t waiting() const { return inbox_.size(); }
    void cut() { lost_ = true; }
    bool held() const { return held_; }
    // Like a bare UART: only the last byte is kept while nobody reads.
    enum class Keeping { AllBytes, LastByteOnly };
    void setKeeping(Keeping keeping) { keeping_ = keeping; }
    // Called when this end is about to wait on an empty line: the moment a
    // scripted player who waits for the prompt would type.
    std::function<void(KeyWake keyWake)> onIdle;
    // Called on every write that reaches this end, to script the other station.
    std::function<void(MemoryCableEnd& self, const std::string& written)> onReceive;

  private:
    friend class MemoryCable;
    MemoryCableEnd(MemoryCable& cable) : cable_(cable) {}
    MemoryCable& cable_;
    MemoryCableEnd* other_ = nullptr;
    std::deque<std::uint8_t> inbox_;
    bool lost_ = false;
    bool held_ = false;
    Keeping keeping_ = Keeping::AllBytes;
};

class MemoryCable {
  public:
    // Waits run on `clock`; a wait that allows keys ends when `keyboard` has one.
    MemoryCable(ClockSurface& clock, KeyboardSurface& keyboard);
    MemoryCableEnd& endA() { return a_; }
    MemoryCableEnd& endB() { return b_; }

  private:
    friend class MemoryCableEnd;
    ClockSurface& clock_;
    KeyboardSurface& keyboard_;
    MemoryCableEnd a_;
    MemoryCableEnd b_;
};
