#include "ui/hooks.h"

namespace {

void (*g_updateClock)() = nullptr;
void (*g_logOff)() = nullptr;

}  // namespace

void SetClockHook(void (*updateClock)()) { g_updateClock = updateClock; }
void SetLogOffHook(void (*logOff)()) { g_logOff = logOff; }

void RunClockHook() {
    if (g_updateClock) g_updateClock();
}

void RunLogOffHook() {
    if (g_logOff) g_logOff();
}
