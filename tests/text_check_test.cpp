#include "link/text_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "link/catalogue.h"
#include "tests/support/test_cases.h"

// The check behind the texts of asking again and of the after-game: any one
// byte damaged, lost or doubled, in the text or in the check, fails it; so
// does almost every pair; and it never adds a mark or a keyword.

namespace {

std::string checked(const std::string& text) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    EXPECT_TRUE(appendTextCheck(buffer, sizeof buffer)) << text;
    return buffer;
}

// Whether the check of `received` holds, and the text it leaves.
bool holds(const std::string& received, std::string* text = nullptr) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", received.c_str());
    const bool held = stripTextCheck(buffer);
    if (text != nullptr) *text = buffer;
    return held;
}

struct TextCase {
    const char* name;
    const char* text;
};

// One text of each kind that takes the check, the longest among them.
const TextCase kTextCases[] = {
    {"NumberedShot", "TIROH0 7"},
    {"Answer", "ALVO 12 12 A5"},
    {"Seen", "VISTO 25"},
    {"NumberedChat", "3 MENSAGE ola, tudo bem? ~ab"},
    {"ChatRead", "LIDO 3"},
    {"ColumnRequest", "PEEKJ 1"},
    {"Column", "COLUNA A 1c1c1e8e11"},
    {"Reveal", "FROTA 123456789 A0B0C0D0E0G0H0I0J0A2B2C2E2F2G2I2J2A4B4D4E4G4I4A6C6"},
    {"RevealReceived", "RECEBI 1"},
    {"NewGame", "NOVO 2 1"},
    {"Departure", "ADEUS 1"},
};

class TextCheck : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCheck, HoldsForTheTextAndLeavesItAsItWas) {
    std::string text;
    ASSERT_TRUE(holds(checked(GetParam().text), &text));
    EXPECT_EQ(text, GetParam().text);
}

TEST_P(TextCheck, FailsForEveryByteDamagedInTheTextOrTheCheck) {
    const std::string sent = checked(GetParam().text);
    for (std::size_t at = 0; at < sent.size(); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            if (static_cast<char>(byte) == sent[at]) continue;
            std::string damaged = sent;
            damaged[at] = static_cast<char>(byte);
            // A zero byte ends the text there, as on the line.
            damaged = damaged.c_str();
            EXPECT_FALSE(holds(damaged)) << "byte " << at << " as " << byte << ": " << damaged;
        }
    }
}

TEST_P(TextCheck, FailsForEveryByteLostOrDoubled) {
    const std::string sent = checked(GetParam().text);
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const std::string lost = sent.substr(0, at) + sent.substr(at + 1);
        const std::string doubled = sent.substr(0, at + 1) + sent.substr(at);
        EXPECT_FALSE(holds(lost)) << lost;
        EXPECT_FALSE(holds(doubled)) << doubled;
    }
}

// Two bits flipped anywhere, in any two bytes: the check lets through
// fewer than one pair in 100 (some 0.6% of them, where a bit of a check
// letter moves the sum as much as the other bit moves the text's).
TEST_P(TextCheck, FailsForAlmostEveryPairOfBitsFlipped) {
    const std::string sent = checked(GetParam().text);
    const std::size_t bits = sent.size() * 8;
    int pairs = 0;
    int passed = 0;
    for (std::size_t first = 0; first < bits; ++first) {
        for (std::size_t second = first + 1; second < bits; ++second) {
            std::string damaged = sent;
            damaged[first / 8] = static_cast<char>(damaged[first / 8] ^ (1 << (first % 8)));
            damaged[second / 8] = static_cast<char>(damaged[second / 8] ^ (1 << (second % 8)));
            ++pairs;
            if (holds(damaged.c_str())) ++passed;
        }
    }
    EXPECT_LE(passed * 100, pairs) << passed << " of " << pairs << " pairs passed";
}

// The check adds no mark of the framing and no keyword of any frame: a
// station finds keywords anywhere in a frame.
TEST_P(TextCheck, AddsNoMarkAndNoKeyword) {
    const std::string text = GetParam().text;
    const std::string sent = checked(text);
    const std::string check = sent.substr(text.size());
    EXPECT_EQ(check.size(), kTextCheckSize);
    EXPECT_EQ(check.find_first_of(std::string(kReservedInTexts) + kSeparator), std::string::npos)
        << check;
    for (const FrameKind& kind : kFrames) {
        if (kind.keyword.empty()) continue;
        const std::string keyword(kind.keyword);
        const auto count = [&](const std::string& in) {
            int found = 0;
            for (std::size_t at = in.find(keyword); at != std::string::npos;
                 at = in.find(keyword, at + 1)) {
                ++found;
            }
            return found;
        };
        EXPECT_EQ(count(sent), count(text)) << keyword << " in " << sent;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextCheck, ::testing::ValuesIn(kTextCases), CaseName{});

// The worked example of the protocol's documentation.
TEST(TextCheckExample, IsTheDocumentedOne) {
    EXPECT_EQ(checked("TIROA0 1"), "TIROA0 1 ~ac");
    EXPECT_EQ(checked("TIROH0 7"), "TIROH0 7 ~dh");
    EXPECT_EQ(textCheckValue("TIROH2 7"), 97u);
    EXPECT_FALSE(holds("TIROH2 7 ~dh")) << "the seed 9339 shot";
}

TEST(TextCheckRefuses, WhatHoldsNoCheck) {
    for (const char* received : {"", "~ac", " ~ac", "TIROA0 1", "TIROA0 1 ~", "TIROA0 1 ~a",
                                 "TIROA0 1 ~AC", "TIROA0 1 ~zz", "TIROA0 1~ac"}) {
        EXPECT_FALSE(holds(received)) << received;
    }
}

TEST(TextCheckAppend, LeavesATextThatDoesNotFitAsItWas) {
    char text[12] = "TIROA0 1";
    EXPECT_FALSE(appendTextCheck(text, sizeof text));
    EXPECT_STREQ(text, "TIROA0 1");
    char fits[13] = "TIROA0 1";
    EXPECT_TRUE(appendTextCheck(fits, sizeof fits));
    EXPECT_STREQ(fits, "TIROA0 1 ~ac");
}

}  // namespace
