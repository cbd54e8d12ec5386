#pragma once
// A temporary working directory with DRIVES.DAT mapping C: and D: to temporary directories;
// the process's working directory is set to it for the test and restored afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/dos.h"
#include "platform/errors.h"
#include "support/session.h"

struct DosDrives : ::testing::Test {
    testsupport::TempDir work, c, d;
    std::string oldCwd;

    void SetUp() override {
        char buffer[PATH_MAX];
        oldCwd = getcwd(buffer, sizeof buffer) ? buffer : "/";
        MapDrives("C: " + c.path + "\nD: " + d.path + "\n");
    }
    void TearDown() override {
        if (chdir(oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd;
        ResetDosState();
    }
    void MapDrives(const std::string& driveMap) {
        testsupport::WriteFile(work / "DRIVES.DAT", driveMap);
        ASSERT_EQ(chdir(work.path.c_str()), 0);
        ResetDosState();
    }
    static void Put(const std::string& path, const std::string& content = "x") {
        testsupport::WriteFile(path, content);
    }
    static void Stamp(const std::string& path, int year, int month, int day, int hour, int minute) {
        testsupport::StampLocalTime(path, year, month, day, hour, minute);
    }
};
