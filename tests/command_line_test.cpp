// What --help tells: every setting the station reads, found by asking the
// settings reader itself which names it looks up, so that a new setting
// cannot be left out of the help without this noticing.

#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace {

std::set<std::string> namesAskedFor;

const char* recordingLookup(const char* name) {
    namesAskedFor.insert(name);
    return nullptr;
}

TEST(Help, NamesEverySettingTheStationReads) {
    namesAskedFor.clear();
    platform::Settings settings;
    std::string error;
    // Unset, every setting is read: none refuses the start before the rest.
    ASSERT_TRUE(platform::readSettings(recordingLookup, settings, error)) << error;
    platform::intendedVideoMode(recordingLookup);
    ASSERT_TRUE(namesAskedFor.contains("SALVO_PORT")) << "the lookup was not used";

    const std::string_view help = platform::helpText();
    for (const std::string& name : namesAskedFor) {
        EXPECT_NE(help.find("  " + name + " "), std::string_view::npos)
            << name << " is read but --help does not list it";
    }
}

}  // namespace
