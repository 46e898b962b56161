/*
 * Checks how platform::tellRefusal delivers one line of refusal: it goes to the error stream in
 * every case, and also to a message box when that stream is unread and the video is a window. Each
 * case passes a temporary file as the stream and fakeBox as the box, then compares what both
 * received.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_cases.h"

namespace {

using platform::ErrorStream;
using platform::VideoMode;

// Global because the box is passed as a plain function; each case must clear it first, or it sees
// earlier lines.
std::vector<std::string> boxed;

void fakeBox(const std::string& line) {
    boxed.push_back(line);
}

enum class Box { Shown, NotShown };

struct RefusalCase {
    const char* name;
    ErrorStream stream;
    VideoMode video;
    Box box;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

std::string contentsOf(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    return text;
}

TEST_P(Refusal, ReachesStandardErrorAndTheBoxOnlyWhenNobodyReadsIt) {
    const RefusalCase& c = GetParam();
    // The deleter closes the temporary file even when an assertion leaves early.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), std::fclose);
    ASSERT_TRUE(errors);
    boxed.clear();
    const std::string line = "salvo: SALVO_PORT=/dev/ttyS9: cannot open: No such file";
    platform::tellRefusal(line, {errors.get(), c.stream, c.video, fakeBox});

    // The newline belongs to the stream only; the box gets the bare line.
    EXPECT_EQ(contentsOf(errors.get()), line + "\n");
    if (c.box == Box::Shown) {
        EXPECT_EQ(boxed, std::vector<std::string>{line}) << "the box says what standard error says";
    } else {
        EXPECT_TRUE(boxed.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Refusal,
    ::testing::Values(
        RefusalCase{"WindowFromTheMenu", ErrorStream::Unread, VideoMode::Window, Box::Shown},
        RefusalCase{"WindowFromATerminal", ErrorStream::Terminal, VideoMode::Window, Box::NotShown},
        RefusalCase{"HeadlessUnread", ErrorStream::Unread, VideoMode::Headless, Box::NotShown},
        RefusalCase{"HeadlessFromATerminal", ErrorStream::Terminal, VideoMode::Headless,
                    Box::NotShown}),
    CaseName{});

}  // namespace
