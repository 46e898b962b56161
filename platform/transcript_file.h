#pragma once
// The transcript that SALVO_TRANSCRIPT names: made or emptied at start-up,
// then one line per event, each flushed as it is written so that a reader
// following the file sees it at once.

#include <memory>
#include <string>

#include "screen/surfaces.h"

namespace platform {

// Empty if the transcript may go to `path`, else why not: the check of
// every file a setting names (outputPathFault), in a transcript's words.
// Looks only: nothing is made or changed.
std::string transcriptPathFault(const std::string& path);

// Opens the transcript at `path`, emptied. The path was checked, but
// something else may stand there by now: the open never follows a link nor
// waits for a FIFO's reader, and only a regular file is emptied. Null on a
// fault, with `cause` saying what went wrong without naming the path;
// nothing that stood at the path has changed then.
std::unique_ptr<TranscriptSurface> openTranscriptFile(const std::string& path, std::string& cause);

}  // namespace platform
