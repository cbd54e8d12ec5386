#pragma once
// A working directory with drive C: on a temporary host directory, set as the process's working
// directory for the test and restored afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "support/dos_workdir.h"
#include "support/session.h"

namespace filelisttest {

using testsupport::TempDir;
using testsupport::WorkDir;
using testsupport::WriteFile;

class FileDrive : public ::testing::Test {
protected:
    TempDir driveC;
    WorkDir work;
    testsupport::DosWorkingDirectory dos;

    void SetUp() override { dos.Enter(work.path(), testsupport::DriveMapText({{'C', driveC.path}})); }
    void TearDown() override { dos.Leave(); }
    // A file on C: (path below the drive root, host separators) stamped at local time.
    void MakeFile(const std::string& path, const std::string& content, int year = 1993, int month = 3,
                  int day = 5, int hour = 14, int minute = 7) {
        std::string host = driveC / path;
        WriteFile(host, content);
        Stamp(host, year, month, day, hour, minute);
    }
    static void Stamp(const std::string& host, int year, int month, int day, int hour, int minute) {
        testsupport::StampLocalTime(host, year, month, day, hour, minute);
    }
    // A sparse file of the given size (no disk space used).
    void MakeSparse(const std::string& path, int64_t size) {
        std::string host = driveC / path;
        WriteFile(host, "");
        ASSERT_EQ(truncate(host.c_str(), size), 0);
        Stamp(host, 1995, 1, 1, 10, 0);
    }
};

}  // namespace filelisttest
