#pragma once
// The few settings of the machine that stands in for the PC, read from the
// environment once at start-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "game/look.h"
#include "platform/line/tcp_line.h"
#include "platform/window/picture_geometry.h"
#include "platform/window/square_wave.h"

namespace platform {

// Computer: the other station is a computer player that this station starts
// itself. Inherited: a socket left open by the station that started this one.
enum class PortKind { Device, Tcp, Computer, Inherited };
enum class VideoMode { Window, Headless };
// Who types this station's keys.
enum class PlayerKind { Person, Computer };
// Design: only the plain protocol, without the words by which two salvo
// stations agree to ask again for what the line lost and to end the game at
// the last segment, so that a test can pit a salvo station against one that
// knows nothing of them.
enum class Protocol { Salvo, Design };
// Kept: a person's station keeps the record of its games (SALVO_SCORES=off
// keeps none, as tests do, so that they never write the user's own folder).
enum class ScoreKeeping { Kept, Off };

// How well a computer player plays, from 1 to 3; 3 when no level is given.
inline constexpr int kWeakestComputerLevel = 1;
inline constexpr int kStrongestComputerLevel = 3;

// A computer player waits this long before each shot unless SALVO_PACE says
// otherwise, and a quarter of its pace before placing each ship segment.
inline constexpr int kDefaultPaceMs = 400;
// A longer pace would only look like a hang.
inline constexpr int kLongestPaceMs = 60000;

struct Settings {
    PortKind portKind = PortKind::Device;
    std::string portValue;  // the setting as given, for messages
    std::string devicePath;
    TcpEndpoint tcp;
    int opponentLevel = kStrongestComputerLevel;  // for PortKind::Computer
    int inheritedFd = -1;                         // for PortKind::Inherited
    VideoMode video = VideoMode::Window;
    WindowPlace windowPlace = WindowPlace::Centre;
    Sound sound = Sound::On;     // the window's at start; F2 turns it over
    std::string screenshotPath;  // empty: none
    std::string transcriptPath;  // empty: none
    PlayerKind player = PlayerKind::Person;
    int computerLevel = kStrongestComputerLevel;  // for PlayerKind::Computer
    std::optional<int> paceMs;                    // none: kDefaultPaceMs
    std::optional<std::uint64_t> seed;            // none: a fresh game each time
    Protocol protocol = Protocol::Salvo;
    ::Look look = ::Look::Salvo;
    ScoreKeeping scores = ScoreKeeping::Kept;
};

inline constexpr const char* kDefaultPort = "/dev/ttyS0";

// Looks a variable up; null or empty counts as unset.
using EnvironmentLookup = const char* (*)(const char* name);

// Fills `settings`; on a malformed value returns false with a message that
// names the variable and the fault.
bool readSettings(EnvironmentLookup lookup, Settings& settings, std::string& error);

// The video SALVO_VIDEO asks for even when other settings are refused: a
// malformed value asks for none, so it counts as headless.
VideoMode intendedVideoMode(EnvironmentLookup lookup);

// How every refusal of a setting reads: "NAME=value: fault". A value can be
// as long as the environment allows, so it is cut to a readable length; the
// fault should not quote it again.
std::string settingFault(const char* name, const std::string& value, const std::string& fault);

// Values longer than this are cut in messages, followed by "...".
inline constexpr std::size_t kQuotedValueChars = 64;

}  // namespace platform
