#include "tools/faulty_cable/faults.h"

namespace faulty_cable {

namespace {

// A longer text cannot be one of the stations' frames (their receive
// buffer holds 255 bytes): only its end is logged.
constexpr std::size_t kLongestLoggedText = 255;

bool endsWith(const std::string& recent, const std::string& text) {
    return !text.empty() && recent.size() >= text.size() &&
           recent.compare(recent.size() - text.size(), text.size(), text) == 0;
}

// The bytes that end a text on the stations' line without belonging to it.
bool endsText(std::uint8_t byte) {
    return byte < 0x20 || byte > 0x7E || byte == '*' || byte == '$' || byte == '&';
}

}  // namespace

// Damaged into a byte of the same kind where there is one, so that the
// damage reads as a plausible frame and only the comparison of its two
// copies can tell.
std::uint8_t printableOther(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') return static_cast<std::uint8_t>(byte == '9' ? '0' : byte + 1);
    if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte == 'Z' ? 'A' : byte + 1);
    if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte == 'z' ? 'a' : byte + 1);
    return byte == '?' ? '!' : '?';
}

void Direction::reset() {
    queue_.clear();
    recent_.clear();
    text_.clear();
    stallNext_ = false;
    damageNext_ = false;
    dropNext_ = false;
}

Fault Direction::chooseFault(const FaultRates& rates, std::uint8_t byte) {
    if (byte == rates.dropByte) return Fault::Drop;
    const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    double bound = rates.drop;
    if (draw < bound) return Fault::Drop;
    bound += rates.corrupt;
    if (draw < bound) return Fault::Corrupt;
    bound += rates.duplicate;
    if (draw < bound) return Fault::Duplicate;
    bound += rates.delay;
    if (draw < bound) return Fault::Delay;
    return Fault::None;
}

void Direction::watch(std::uint8_t byte, const Line& line) {
    const FaultRates& rates = line.rates;
    if (rates.logTexts) {
        if (byte == '#') {
            if (!text_.empty()) {
                line.log.line("%s %llu text %s", name_,
                              static_cast<unsigned long long>(line.number), text_.c_str());
            }
            text_.clear();
        } else if (endsText(byte)) {
            text_.clear();
        } else {
            if (text_.size() == kLongestLoggedText) text_.erase(0, 1);
            text_.push_back(static_cast<char>(byte));
        }
    }
    const std::size_t longest = std::max(
        {rates.stallAfterText.size(), rates.damageAfterText.size(), rates.dropAfterText.size()});
    if (longest == 0) return;
    recent_.push_back(static_cast<char>(byte));
    if (recent_.size() > longest) recent_.erase(0, 1);
    if (endsWith(recent_, rates.stallAfterText)) stallNext_ = true;
    if (!line.claims.damage && endsWith(recent_, rates.damageAfterText)) {
        line.claims.damage = true;
        damageNext_ = true;
    }
    if (!line.claims.drop && endsWith(recent_, rates.dropAfterText)) {
        line.claims.drop = true;
        dropNext_ = true;
    }
}

}  // namespace faulty_cable
