#include "world.h"

namespace hostprogtest {

World& TheWorld();

namespace {

struct WorldEnvironment : testing::Environment {
    World* world = &TheWorld();
    std::string previous;
    void SetUp() override {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
        testsupport::WriteFile(world->work / "DRIVES.DAT", "C: " + world->c.path() + "\nA: " + world->a.path() + "\n");
        ASSERT_EQ(chdir(world->work.path().c_str()), 0);
        ResetDosState();
    }
    void TearDown() override { (void)!chdir(previous.c_str()); }
};

[[maybe_unused]] testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new WorldEnvironment);

}  // namespace

World& TheWorld() {
    static World world;
    return world;
}

std::string ScreenText() {
    std::string all;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line;
        for (int col = 0; col < kTextColumns; ++col) line += char(TextScreen()[row * kTextColumns + col].character);
        all += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return all;
}

int ScreenCount(const std::string& text) {
    std::string screen = ScreenText();
    int n = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++n;
    return n;
}

void HostTest::SetUp() {
    std::filesystem::remove(world.work / "PROGRAMS.DAT");
    platformtest::UseHeadlessScript({});
    RunExternalProgram("A:");
    RunExternalProgram("CD \\");
    RunExternalProgram("C:");
    RunExternalProgram("CD \\");
    EnterTextMode();
}

void HostTest::TearDown() { std::filesystem::remove(world.work / "PROGRAMS.DAT"); }

}  // namespace hostprogtest
