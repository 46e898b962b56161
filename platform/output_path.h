#pragma once
// Where the station may write a file that a setting names (the screenshot,
// the transcript). Such a file replaces what stands at its path, so only a
// regular file or nothing may stand there: a symbolic link would lead
// somewhere the user did not name, a FIFO would hold the start up until
// someone read it, a device would take the writes for itself. The folder
// must take new files.

#include <sys/types.h>

#include <string>

namespace platform {

// Empty if a file may be written at `path`, else why not, in words that do
// not name the path. `writtenFile` says what would be written there ("a
// screenshot"), for the message. Looks only: nothing is made or changed.
std::string outputPathFault(const std::string& path, const char* writtenFile);

// What stands at `path` that a file written there must not replace ("a
// FIFO"), or null when a regular file or nothing does. The last name is not
// followed: a link is itself the obstacle.
const char* obstacleAt(const char* path);

// What something of this type is, for a message ("a directory").
const char* obstacleKind(mode_t mode);

// "what: the error's text", or `what` alone when errorNumber is 0.
std::string errnoCause(const char* what, int errorNumber);

}  // namespace platform
