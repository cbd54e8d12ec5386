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

// Splits CR LF lines (the last line may lack its ending).
inline std::vector<std::string> Lines(const std::string& content) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find("\r\n", pos);
        if (end == std::string::npos) end = content.size();
        out.push_back(content.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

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
