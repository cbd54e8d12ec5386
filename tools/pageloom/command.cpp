// PAGELOOM as a program: the file argument, the text screen and the key loop.
#include "pageloom/pageloom.h"

#include "platform/errors.h"
#include "platform/input.h"
#include "platform/programs.h"

int PageloomCommand(const TextArray& arguments) {
    if (arguments.empty()) {
        ProgramPrintLine("Usage: PAGELOOM d:\\path\\file");
        return 1;
    }
    const Text& path = arguments[0];
    DosByteSource source(path);
    if (source.Size() < 0) {
        ProgramPrintLine("PAGELOOM: cannot open " + path + " (error " +
                         std::to_string(LastErrorNumber()) + ")");
        return 2;
    }
    if (!InTextMode()) EnterTextMode();
    ShowTextCursor(false);
    Viewer viewer(source, path);
    viewer.Render(TextScreen());
    for (;;) {
        Text key = ReadKey();
        if (key.empty()) continue;
        if (!viewer.HandleKey(key)) break;
        viewer.Render(TextScreen());
    }
    ClearScreen();
    ShowTextCursor(true);
    return 0;
}

namespace {
int BuiltinPageloom(const TextArray& arguments) { return PageloomCommand(arguments); }
}  // namespace

void RegisterPageloom() { RegisterBuiltinProgram("PAGELOOM", BuiltinPageloom); }
