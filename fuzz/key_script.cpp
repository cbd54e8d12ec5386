// libFuzzer target: input scripts (KORVEDIL_SCRIPT) and the carried-over clock text of a
// restart (KORVEDIL_VIRTUAL_CLOCK), parsed but never carried out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/screen/key_script.h"
#include "platform/screen.h"

// Traps when a parsed script breaks a promise its user relies on: a script with an error yields a
// message and no commands at all, and coordinates, tick counts and key texts are in range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    ParsedScript script = ParseScript(content);
    if (script.errorLine != 0 && (!script.commands.empty() || script.error.empty())) __builtin_trap();
    int lastLine = 0;
    for (const ScriptCommand& c : script.commands) {
        // Starting from 0, this demands line numbers of at least 1 that strictly rise, so one line
        // never gives two commands.
        if (c.line <= lastLine) __builtin_trap();
        lastLine = c.line;
        switch (c.op) {
        case ScriptOp::Move:
        case ScriptOp::Click:
            if (c.x < 0 || c.x >= kScreenWidth || c.y < 0 || c.y >= kScreenHeight) __builtin_trap();
            break;
        case ScriptOp::Ticks:
            if (c.ticks < 0) __builtin_trap();
            break;
        case ScriptOp::Key:
            if (c.text.empty() || c.text.size() > 2) __builtin_trap();
            break;
        default: break;
        }
    }
    // Only a crash counts here; either parse result is accepted.
    VirtualClockValue clock{};
    (void)ParseVirtualClockText(content, clock);
    return 0;
}
