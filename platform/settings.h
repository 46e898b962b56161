#pragma once
// The few settings of the machine that stands in for the PC, read from the
// environment once at start-up.

#include <cstddef>
#include <string>

#include "platform/tcp_line.h"

namespace platform {

enum class PortKind { Device, Tcp };
enum class VideoMode { Window, Headless };

struct Settings {
    PortKind portKind = PortKind::Device;
    std::string portValue;  // the setting as given, for messages
    std::string devicePath;
    TcpEndpoint tcp;
    VideoMode video = VideoMode::Window;
    std::string screenshotPath;  // empty: none
    std::string transcriptPath;  // empty: none
};

inline constexpr const char* kDefaultPort = "/dev/ttyS0";

// Looks a variable up; null or empty counts as unset.
using EnvironmentLookup = const char* (*)(const char* name);

// Fills `settings`; on a malformed value returns false with a message that
// names the variable and the fault.
bool readSettings(EnvironmentLookup lookup, Settings& settings, std::string& error);

// How every refusal of a setting reads: "NAME=value: fault". A value can be
// as long as the environment allows, so it is cut to a readable length; the
// fault should not quote it again.
std::string settingFault(const char* name, const std::string& value, const std::string& fault);

// Values longer than this are cut in messages, followed by "...".
inline constexpr std::size_t kQuotedValueChars = 64;

}  // namespace platform
