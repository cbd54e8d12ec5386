#pragma once
// One working directory for the in-process tests of this folder (the DOS state reads its drive
// map once): C: and A: are temporary directories; PROGRAMS.DAT is written by each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/programs.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/owned_dir.h"
#include "support/session.h"

namespace hostprogtest {

struct World {
    OwnedTempDir work, c, a;
};
World& TheWorld();

std::string ScreenText();  // rows without their trailing blanks, each ended by a new line
int ScreenCount(const std::string& text);

// C: current at its root, a fresh text screen, no PROGRAMS.DAT.
struct HostTest : testing::Test {
    World& world = TheWorld();
    void SetUp() override;
    void TearDown() override;
    void Programs(const std::string& content) { testsupport::WriteFile(world.work / "PROGRAMS.DAT", content); }
};

}  // namespace hostprogtest
