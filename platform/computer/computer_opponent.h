#pragma once
// A computer player as the other station: the same program started once
// more, headless, on the other end of a socket pair. It never outlives this
// station, however this one ends.

#include <memory>
#include <string>
#include <vector>

#include "link/line.h"
#include "platform/settings.h"

namespace platform {

// The descriptor on which the computer station finds its end of the pair.
inline constexpr int kComputerStationLineFd = 3;

// The computer station's environment: this one's without any SALVO_
// variable (no transcript, no screenshot, no port of ours), then what makes
// it a headless computer player on the inherited line, at this station's
// pace and seed. `environment` ends with a null entry, as `environ` does.
std::vector<std::string> computerStationEnvironment(const char* const* environment,
                                                    const Settings& settings);

// Starts the computer station at settings.opponentLevel and returns the line
// to it; null with the cause when it cannot be started.
std::unique_ptr<LineSurface> startComputerOpponent(const Settings& settings, std::string& error);

}  // namespace platform
