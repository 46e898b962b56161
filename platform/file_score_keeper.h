#pragma once
// The keeper a person's station installs: each finished game goes into the
// record file, and the panel gets the record against that opponent. A
// fault with the file is told on standard error and in the panel, and the
// game goes on: a damaged file each time one is found (it is kept aside), a
// folder that cannot be written and a later version's file once a run.

#include <cstdio>
#include <string>
#include <vector>

#include "game/score_keeper.h"
#include "screen/surfaces.h"

namespace platform {

class FileScoreKeeper final : public ScoreKeeper {
  public:
    // `folder` as scoreFolder gives it (empty: there is nowhere to keep
    // the record, told at the first game). Nothing is touched until then.
    FileScoreKeeper(std::string folder, ClockSurface& clock, std::FILE* errors);
    std::vector<std::string> record(const GameResult& result) override;

  private:
    std::string folder_;
    ClockSurface& clock_;
    std::FILE* errors_;
    bool cannotWriteTold_ = false;
    bool newerTold_ = false;
};

}  // namespace platform
