#include "platform/screen/display_headless.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/screenshot.h"
#include "platform/window_title.h"

namespace {

[[noreturn]] void ScriptError(const std::string& name, int line, const std::string& problem) {
    std::string text = "line " + std::to_string(line) + ": " + problem;
    FatalError(name.c_str(), text.c_str());
}

std::vector<ScriptCommand> CheckedCommands(const ParsedScript& parsed, const std::string& name) {
    if (parsed.errorLine) ScriptError(name, parsed.errorLine, parsed.error);
    return parsed.commands;
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::string name, std::vector<ScriptCommand> commands, int firstLine,
                                 size_t typedOffset)
    : name_(std::move(name)), commands_(std::move(commands)), blank_(size_t(kScreenWidth) * kScreenHeight, 0) {
    while (next_ < commands_.size() && commands_[next_].line < firstLine) ++next_;
    if (next_ < commands_.size() && commands_[next_].line == firstLine &&
        commands_[next_].op == ScriptOp::Type && typedOffset < commands_[next_].text.size())
        typed_ = typedOffset;
}

void HeadlessBackend::Present(const uint8_t* frame, const PointerState& pointer) {
    presented_ = frame;
    pointer_ = pointer;
}

bool HeadlessBackend::NextIsKey() {
    return !AtEnd() && (commands_[next_].op == ScriptOp::Key || commands_[next_].op == ScriptOp::Type);
}

bool HeadlessBackend::Step(InputEvent& out) {
    if (AtEnd()) return false;
    const ScriptCommand& c = commands_[next_];
    out = InputEvent{};
    bool made = true;
    switch (c.op) {
    case ScriptOp::Key:
        out.kind = InputKind::Key;
        out.key = c.text;
        break;
    case ScriptOp::Type:
        // one character a poll, so a long text never overruns the type-ahead buffer
        out.kind = InputKind::Key;
        out.key = Text(1, c.text[typed_]);
        if (++typed_ < c.text.size()) return true;
        typed_ = 0;
        break;
    case ScriptOp::Move:
    case ScriptOp::Click:
        out.kind = c.op == ScriptOp::Move ? InputKind::Motion : InputKind::Click;
        out.x = c.x;
        out.y = c.y;
        break;
    case ScriptOp::Press:
    case ScriptOp::Release:
        out.kind = c.op == ScriptOp::Press ? InputKind::ButtonDown : InputKind::ButtonUp;
        out.button = 1;
        break;
    case ScriptOp::Wheel:
        out.kind = InputKind::Wheel;
        out.wheel = c.wheel;
        break;
    case ScriptOp::Ticks:
        AdvanceVirtualClock(c.ticks);
        made = false;
        break;
    case ScriptOp::Clock:
        SetVirtualClockTo(c.clock);
        made = false;
        break;
    case ScriptOp::Shot:
        if (!WritePngScreenshot(c.text, LastFrame()))
            ScriptError(name_, c.line, "cannot write the screenshot \"" + c.text + "\"");
        made = false;
        break;
    case ScriptOp::Title:
        if (!AppendWindowTitle(c.text))
            ScriptError(name_, c.line, "cannot write the window title to \"" + c.text + "\"");
        made = false;
        break;
    case ScriptOp::Close: out.kind = InputKind::Close; break;
    }
    ++next_;
    return made;
}

std::string HeadlessBackend::ResumePosition() {
    if (AtEnd()) return std::to_string(commands_.empty() ? 1 : commands_.back().line + 1);
    return std::to_string(commands_[next_].line) + ":" + std::to_string(typed_);
}

std::unique_ptr<DisplayBackend> CreateHeadlessBackend(const std::string& scriptPath) {
    std::vector<ScriptCommand> commands;
    if (!scriptPath.empty()) {
        std::ifstream f(scriptPath, std::ios::binary);
        if (!f) FatalError(scriptPath.c_str(), "cannot read the input script");
        std::stringstream content;
        content << f.rdbuf();
        commands = CheckedCommands(ParseScript(content.str()), scriptPath);
    } else {
        fprintf(stderr, "korvedil: headless display without KORVEDIL_SCRIPT: nothing to do\n");
    }
    int firstLine = 0;
    unsigned long offset = 0;
    if (const char* resume = getenv("KORVEDIL_SCRIPT_LINE")) {
        if (sscanf(resume, "%d:%lu", &firstLine, &offset) < 1) firstLine = 0;
        unsetenv("KORVEDIL_SCRIPT_LINE");
    }
    return std::make_unique<HeadlessBackend>(scriptPath, std::move(commands), firstLine, offset);
}

std::unique_ptr<DisplayBackend> CreateHeadlessBackendFromLines(const std::vector<std::string>& lines,
                                                               const std::string& name) {
    return std::make_unique<HeadlessBackend>(name, CheckedCommands(ParseScriptLines(lines), name));
}
