#pragma once
// A working directory with drives C: and A: on temporary host directories, set as the process's
// working directory for the test and restored afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "marrowin/marrowin.h"
#include "platform/dos.h"
#include "support/dos_workdir.h"
#include "support/session.h"

namespace treetest {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WorkDir;
using testsupport::WriteFile;

// The CR LF lines of one of the program's files.
inline std::vector<std::string> Lines(const std::string& content) { return testsupport::SplitLines(content, "\r\n"); }

class TreeDrives : public ::testing::Test {
protected:
    TempDir driveC, driveA;
    WorkDir work;
    testsupport::DosWorkingDirectory dos;

    void SetUp() override {
        dos.Enter(work.path(), testsupport::DriveMapText({{'C', driveC.path}, {'A', driveA.path}}));
        RegisterMarrowin();
    }
    void TearDown() override { dos.Leave(); }
    void MakeDirs(const TempDir& drive, std::initializer_list<const char*> paths) {
        for (const char* p : paths) testsupport::fs::create_directories(drive.path + "/" + p);
    }
};

}  // namespace treetest
