// What the machine tells the player on its own: the sound turned on or off
// with the window's key, said in the panel at the next wait for a key.

#include "game/host_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/dispatcher.h"
#include "game/look.h"
#include "screen/graphics.h"
#include "testing/fakes.h"
#include "tests/support/test_cases.h"

namespace {

struct NoticeCase {
    const char* name;
    Look look;
    std::vector<HostNotice> notices;
    std::vector<std::string> said;
};

const NoticeCase kNoticeCases[] = {
    {"SoundOff", Look::Salvo, {HostNotice::SoundOff}, {"log 11 <CPU> Som desligado."}},
    {"OffThenOn",
     Look::Salvo,
     {HostNotice::SoundOff, HostNotice::SoundOn},
     {"log 11 <CPU> Som desligado.", "log 11 <CPU> Som ligado."}},
    {"TheDesignsLookSaysNothing", Look::Design, {HostNotice::SoundOn}, {}},
    {"NothingToTell", Look::Salvo, {}, {}},
};

class HostNotices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(HostNotices, AreSaidAtTheNextWaitForAKey) {
    const NoticeCase& c = GetParam();
    FakeMachine machine;
    machine.enterGraphics();
    setLook(c.look);
    machine.host.notices = c.notices;
    machine.keyboard.type("x");
    EXPECT_EQ(pollRemote(), PollResult::KeyWaiting);
    EXPECT_EQ(machine.transcript.linesStartingWith("log "), c.said);
    EXPECT_TRUE(machine.host.notices.empty()) << "each is told once";
}

INSTANTIATE_TEST_SUITE_P(Notices, HostNotices, ::testing::ValuesIn(kNoticeCases), CaseName{});

}  // namespace
