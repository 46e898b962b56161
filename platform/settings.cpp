#include "platform/settings.h"

#include <cstdlib>

namespace platform {
namespace {

std::string valueOf(EnvironmentLookup lookup, const char* name) {
    const char* value = lookup(name);
    return value ? std::string(value) : std::string();
}

bool parsePortNumber(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}

// "HOST:PORT", HOST possibly an IPv6 address in brackets.
bool splitHostPort(const std::string& text, std::string& host, std::string& portText,
                   std::string& fault) {
    if (!text.empty() && text[0] == '[') {
        std::size_t close = text.find(']');
        if (close == std::string::npos) {
            fault = "an IPv6 host needs its closing ']'";
            return false;
        }
        host = text.substr(1, close - 1);
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            fault = "expected ':PORT' after the host";
            return false;
        }
        portText = text.substr(close + 2);
    } else {
        std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            fault = "expected HOST:PORT";
            return false;
        }
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) {
            fault = "an IPv6 host must be written in brackets, as [::1]";
            return false;
        }
    }
    if (host.empty()) {
        fault = "the host is empty";
        return false;
    }
    return true;
}

bool parsePort(const std::string& value, Settings& settings, std::string& fault) {
    const std::string connectPrefix = "tcp:";
    const std::string listenPrefix = "tcp-listen:";
    std::string host;
    std::string portText;
    if (value.rfind(listenPrefix, 0) == 0) {
        std::string rest = value.substr(listenPrefix.size());
        settings.portKind = PortKind::Tcp;
        settings.tcp.role = TcpRole::Listen;
        if (rest.find(':') == std::string::npos) {
            host = "127.0.0.1";
            portText = rest;
        } else if (!splitHostPort(rest, host, portText, fault)) {
            return false;
        }
    } else if (value.rfind(connectPrefix, 0) == 0) {
        settings.portKind = PortKind::Tcp;
        settings.tcp.role = TcpRole::Connect;
        if (!splitHostPort(value.substr(connectPrefix.size()), host, portText, fault)) {
            return false;
        }
    } else {
        settings.portKind = PortKind::Device;
        settings.devicePath = value;
        return true;
    }
    if (!parsePortNumber(portText, settings.tcp.port)) {
        fault = "the port must be a number from 1 to 65535";
        return false;
    }
    settings.tcp.host = host;
    return true;
}

// A cut never splits a UTF-8 sequence, so the message stays valid text.
std::string shortened(const std::string& value) {
    if (value.size() <= kQuotedValueChars) return value;
    std::size_t cut = kQuotedValueChars;
    const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    while (cut > 0 && continuation(value[cut])) --cut;
    return value.substr(0, cut) + "...";
}

}  // namespace

std::string settingFault(const char* name, const std::string& value, const std::string& fault) {
    return std::string(name) + "=" + shortened(value) + ": " + fault;
}

bool readSettings(EnvironmentLookup lookup, Settings& settings, std::string& error) {
    settings = Settings{};
    std::string port = valueOf(lookup, "SALVO_PORT");
    if (port.empty()) port = kDefaultPort;
    settings.portValue = port;
    std::string fault;
    if (!parsePort(port, settings, fault)) {
        error = settingFault("SALVO_PORT", port, fault);
        return false;
    }

    std::string video = valueOf(lookup, "SALVO_VIDEO");
    if (video.empty() || video == "window") {
        settings.video = VideoMode::Window;
    } else if (video == "headless") {
        settings.video = VideoMode::Headless;
    } else {
        error = settingFault("SALVO_VIDEO", video, "must be 'window' or 'headless'");
        return false;
    }

    settings.screenshotPath = valueOf(lookup, "SALVO_SCREENSHOT");
    settings.transcriptPath = valueOf(lookup, "SALVO_TRANSCRIPT");
    return true;
}

}  // namespace platform
