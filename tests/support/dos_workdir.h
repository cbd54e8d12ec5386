#pragma once
// The test process working in a DOS working directory: DRIVES.DAT written there, the process's
// working directory set to it and the DOS state read afresh; Leave goes back to the previous
// working directory and resets the DOS state again. Fixtures and test environments share it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "support/session.h"

namespace testsupport {

struct DosWorkingDirectory {
    std::string previous;

    // driveMap: the text of DRIVES.DAT, one "L: host directory" line per drive.
    void Enter(const std::string& directory, const std::string& driveMap) {
        char buffer[4096];
        previous = getcwd(buffer, sizeof buffer) ? buffer : "/";
        WriteFile(directory + "/DRIVES.DAT", driveMap);
        ASSERT_EQ(chdir(directory.c_str()), 0) << directory;
        ResetDosState();
    }
    void Leave() {
        if (previous.empty()) return;
        if (chdir(previous.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous;
        previous.clear();
        ResetDosState();
    }
};

}  // namespace testsupport
