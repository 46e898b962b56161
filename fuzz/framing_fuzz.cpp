// Fuzz target: the framing of messages. Receives run on an arbitrary byte
// stream with every count, each checked against what the frame rules say it
// stores, reads and answers; the sending side meets arbitrary replies while
// it waits for its acknowledgement.

#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "link/framing.h"
#include "link/port.h"

namespace {

// The first two entries run receives over the line; the other two send a text. SendPlain also
// covers sendTwice, which needs no reply either.
enum class Entry { Receive, ReceiveAfterFirstByte, SendAcknowledged, SendPlain };
constexpr int kEntries = 4;
// Bounds the work on a long line, where a count of 1 would mean one receive for each byte.
constexpr int kMostReceives = 64;

// What one receive should do. stored leaves the end byte out but consumed includes it: "AB" and
// kPlainEnd give two bytes stored and three consumed.
struct ExpectedReceive {
    std::string stored;
    std::size_t consumed = 0;
    bool acknowledged = false;
    bool timedOut = false;
};

// One receive of at most `count` bytes from `stream`, a line that times out
// where the stream ends.
ExpectedReceive expectReceive(const std::string& stream, std::size_t count) {
    ExpectedReceive expected;
    std::size_t left = count;
    // A full count stops the receive before it looks for an end byte. With a count of 2, "AB" and
    // kPlainEnd leave the end byte to the next receive, which then stores nothing and consumes
    // one.
    while (left != 0) {
        if (expected.consumed >= stream.size()) {
            expected.timedOut = true;
            break;
        }
        const char byte = stream[expected.consumed++];
        if (byte == kPlainEnd) break;
        if (byte == kAcknowledgedEnd) {
            expected.acknowledged = true;
            break;
        }
        expected.stored += byte;
        --left;
    }
    return expected;
}

// Compares the state after one receive with the expected one. It has to run before the next
// receive, which would overwrite rxBuffer and linkTimedOut.
void checkReceive(FuzzStation& station, const ExpectedReceive& expected, std::uint64_t startMs) {
    const std::size_t length = expected.stored.size();
    // Checked first because rxBuffer[length] is read next and must lie inside the buffer.
    fuzzCheck(length < sizeof rxBuffer, "a receive stored more than the buffer holds");
    // memcmp rather than a string compare, since the bytes read may include zeros.
    fuzzCheck(std::memcmp(rxBuffer, expected.stored.data(), length) == 0 && rxBuffer[length] == 0,
              "the receive buffer does not hold the bytes read",
              std::string(rxBuffer, length + 1) + " expected " + expected.stored);
    const std::string sent = station.takeSent();
    fuzzCheck(sent == (expected.acknowledged ? "&" : ""),
              "a receive did not answer exactly the frames that asked for it", sent);
    const std::uint64_t elapsedMs = station.machine.clock.nowMs() - startMs;
    if (expected.acknowledged) {
        // Only a lower bound, as waiting for bytes may take time on the same clock.
        fuzzCheck(elapsedMs >= kAcknowledgementDelayMs, "an acknowledgement came too early");
    }
    // Compared both ways, so a receive that ends normally must leave linkTimedOut at zero.
    fuzzCheck((linkTimedOut != 0) == expected.timedOut, "linkTimedOut does not tell a time-out");
}

// Takes the line apart by repeated receives. unread mirrors what the cable still holds: each pass
// removes the bytes the model says were consumed, and the two lengths must then agree.
void receiveAll(FuzzStation& station, const std::string& line, std::uint16_t count, Entry entry) {
    MemoryCableEnd& end = station.machine.cable.endA();
    std::string unread = line;
    if (entry == Entry::ReceiveAfterFirstByte && unread.empty()) return;
    end.deliver(unread);
    for (int receive = 0; receive < kMostReceives && !unread.empty(); ++receive) {
        const std::uint64_t startMs = station.machine.clock.nowMs();
        if (entry == Entry::ReceiveAfterFirstByte) {
            // The caller has taken the first byte off the line itself.
            std::uint8_t first = 0;
            end.readByte(first, 0, KeyWake::Ignore);
            // unread still starts with the byte just taken, because receiveMessageAfter gets it as
            // the first of the frame. If that byte is kPlainEnd, nothing should be stored.
            const ExpectedReceive expected = expectReceive(unread, kReceiveCapacity);
            receiveMessageAfter(static_cast<char>(first));
            checkReceive(station, expected, startMs);
            unread.erase(0, expected.consumed);
        } else if (count > kReceiveCapacity) {
            char before[sizeof rxBuffer];
            std::memcpy(before, rxBuffer, sizeof rxBuffer);
            receiveMessage(count);
            fuzzCheck(station.machine.host.stdoutLines.size() == 1 &&
                          station.machine.host.stdoutLines.back() ==
                              "O Buffer nao tem espaco disponivel.",
                      "a count above the buffer's room was not refused");
            fuzzCheck(std::memcmp(before, rxBuffer, sizeof rxBuffer) == 0,
                      "a refused receive changed the buffer");
            fuzzCheck(end.waiting() == unread.size(), "a refused receive read the line");
            // A refused count reads nothing, so unread would never shrink and another pass would
            // only repeat this one. The same holds for a count of zero below.
            return;
        } else if (count == 0) {
            receiveMessage(count);
            fuzzCheck(rxBuffer[0] == 0 && end.waiting() == unread.size(),
                      "a receive of no bytes read the line");
            return;
        } else {
            const ExpectedReceive expected = expectReceive(unread, count);
            receiveMessage(count);
            checkReceive(station, expected, startMs);
            unread.erase(0, expected.consumed);
        }
        fuzzCheck(end.waiting() == unread.size(), "a receive read past the end of its frame");
    }
}

// Delivers the replies before anything is sent, so they already wait on the line when the sender
// looks for its acknowledgement.
void sendAgainstReplies(FuzzStation& station, const std::string& text, const std::string& line,
                        Entry entry) {
    station.machine.cable.endA().deliver(line);
    // Both copies end in '#': "HI" becomes "HI#HI#". A plain frame adds '*', an acknowledged one
    // '$', and sendTwice adds nothing.
    const std::string frameBody = text + "#" + text + "#";
    if (entry == Entry::SendPlain) {
        sendMessage(text.c_str());
        fuzzCheck(station.takeSent() == frameBody + "*", "a plain frame went out wrong");
        sendTwice(text.c_str());
        fuzzCheck(station.takeSent() == frameBody, "the two copies went out wrong");
        return;
    }
    const FuzzStation::Ending ending = station.run({}, [&text] { sendAcknowledged(text.c_str()); });
    const std::size_t ampersand = line.find(kAcknowledgement);
    if (ampersand == std::string::npos) {
        // With no '&' among the replies the sender goes on waiting and repeating, so the run can
        // end only when the line is dry.
        fuzzCheck(ending == FuzzStation::Ending::LineDry,
                  "an acknowledged frame stopped without an acknowledgement");
        return;
    }
    fuzzCheck(ending == FuzzStation::Ending::Returned, "the acknowledgement was not taken");
    // Each wait reads 255 bytes (or time-outs) before the frame goes again.
    std::string expected;
    // An '&' at index 254 is the 255th byte and still falls in the first wait, giving one frame;
    // at index 255 it takes a second.
    for (std::size_t frames = ampersand / 255 + 1; frames > 0; --frames)
        expected += frameBody + "$";
    fuzzCheck(station.takeSent() == expected, "the frame was not repeated once per failed wait");
    // In a line of 10 bytes with the '&' at index 3, four are read and six must remain.
    fuzzCheck(station.machine.cable.endA().waiting() == line.size() - ampersand - 1,
              "the acknowledgement wait read past its '&'");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const auto entry = static_cast<Entry>(input.byte() % kEntries);
    const std::uint16_t low = input.byte();
    const std::uint16_t high = input.byte();
    // Gives counts from 0 to 319. High 1 and low 44 make 300; high 2 and low 0 make 512, which
    // wraps to 192.
    const auto count = static_cast<std::uint16_t>((high << 8 | low) % 320);
    std::string text = input.take(input.byte() % 32);
    // A text ends at its zero; none travels.
    text = text.substr(0, text.find('\0'));
    // The line is whatever the earlier fields leave, so this read has to come last.
    const std::string line = input.rest();

    FuzzStation station;
    if (entry == Entry::Receive || entry == Entry::ReceiveAfterFirstByte) {
        station.run({}, [&] { receiveAll(station, line, count, entry); });
    } else {
        // Not wrapped in station.run here: the acknowledged send starts its own run, because it
        // must see how that run ended.
        sendAgainstReplies(station, text, line, entry);
    }
    return 0;
}
