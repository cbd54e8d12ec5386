#include "world.h"

#include <vector>

#include "ui/drawvga.h"

namespace {
struct WorldWithFont : StartupWorld {
    void SetUp() override {
        StartupWorld::SetUp();
        std::vector<uint8_t> glyphs(4096, 0xFF);  // solid glyphs: captions leave visible pixels
        LoadFontData(glyphs.data());
    }
};
StartupWorld* g_world = static_cast<StartupWorld*>(testing::AddGlobalTestEnvironment(new WorldWithFont));
}  // namespace

StartupWorld& World() { return *g_world; }
