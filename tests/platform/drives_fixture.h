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
#include "support/dos_workdir.h"
#include "support/session.h"

struct DosDrives : ::testing::Test {
    testsupport::TempDir work, c, d;
    testsupport::DosWorkingDirectory dos;

    void SetUp() override { MapDrives("C: " + c.path + "\nD: " + d.path + "\n"); }
    void TearDown() override { dos.Leave(); }
    // Another map for the same working directory: the first directory left stays the one to return to.
    void MapDrives(const std::string& driveMap) {
        const std::string previous = dos.previous;
        dos.Enter(work.path, driveMap);
        if (!previous.empty()) dos.previous = previous;
    }
    static void Put(const std::string& path, const std::string& content = "x") {
        testsupport::WriteFile(path, content);
    }
    static void Stamp(const std::string& path, int year, int month, int day, int hour, int minute) {
        testsupport::StampLocalTime(path, year, month, day, hour, minute);
    }
};

// The drives, and a host directory outside every drive for links to lead into.
struct DosDrivesAndOutside : DosDrives {
    testsupport::TempDir outside;
};
