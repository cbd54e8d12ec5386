#pragma once
// Host programs run in a pseudo-terminal of 80 x 25 whose picture is the text screen; the keys
// read meanwhile go to the program. Never through a shell: the argument vector is the program's.
#include <string>
#include <vector>

#include "platform/text.h"

struct HostRun {
    bool started = false;
    int exitCode = -1;  // -1 when it ended by a signal or was stopped
};

// Runs argv[0] (looked up in PATH) with the arguments in the host directory workingDirectory,
// and returns when it ends. The text mode is entered when the graphics screen is up. A program
// that cannot be started leaves a message on the text screen. A closed window stops the program.
HostRun RunHostProgram(const std::vector<std::string>& argv, const std::string& workingDirectory);

// The host form of the arguments a DOS command line gives a host program: a DOS path (with a
// drive, from the root, or a relative path with a backslash) and a bare name of an existing file
// of the current DOS directory become host paths of the drive map; a list file named bare
// ("@ZIPLIST.DAT") is the working directory's; everything else stays.
std::vector<std::string> HostArguments(const TextArray& arguments);
// The host directory of the current DOS directory (the working directory when the drive is
// not ready).
std::string CurrentHostWorkingDirectory();
