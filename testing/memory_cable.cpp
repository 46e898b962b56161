/*
 * Joins two ends in one process: a write on one end lands at once in the other's inbox and then
 * runs that end's onReceive, so a scripted reply can be waiting before writeBytes returns.
 */
#include "testing/memory_cable.h"

MemoryCable::MemoryCable(ClockSurface& clock, KeyboardSurface& keyboard)
    : clock_(clock), keyboard_(keyboard), a_(*this), b_(*this) {
    a_.other_ = &b_;
    b_.other_ = &a_;
}

LineRead MemoryCableEnd::readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) {
    if (!lost_ && !inbox_.empty()) {
        byte = inbox_.front();
        inbox_.pop_front();
        return LineRead::Byte;
    }
    if (keyWake == KeyWake::Wake && cable_.keyboard_.keyWaiting()) return LineRead::KeyWaiting;
    if (onIdle && timeoutMs > 0) {
        onIdle(keyWake);
        // The hook may have brought bytes; with the inbox no longer empty, this second call takes
        // the first of them and goes no deeper.
        if (!lost_ && !inbox_.empty()) return readByte(byte, timeoutMs, keyWake);
        if (keyWake == KeyWake::Wake && cable_.keyboard_.keyWaiting()) return LineRead::KeyWaiting;
    }
    // Nothing will arrive while this end waits: the other side runs only
    // when this one writes, so the whole time-out passes.
    cable_.clock_.sleepMs(timeoutMs);
    return LineRead::TimedOut;
}

void MemoryCableEnd::writeBytes(const std::uint8_t* bytes, std::size_t count) {
    if (lost_) return;
    other_->deliver(std::string(reinterpret_cast<const char*>(bytes), count));
}

void MemoryCableEnd::deliver(const std::string& bytes) {
    if (lost_) return;
    for (unsigned char c : bytes) {
        // For "ABC" the inbox ends with C alone, though onReceive still gets all three.
        if (keeping_ == Keeping::LastByteOnly) inbox_.clear();
        inbox_.push_back(c);
    }
    if (onReceive) onReceive(*this, bytes);
}

std::string MemoryCableEnd::takeInbox() {
    std::string bytes(inbox_.begin(), inbox_.end());
    inbox_.clear();
    return bytes;
}
