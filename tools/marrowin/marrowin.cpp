// The command around the walk: argument, drive, sort marker, output file.
#include "marrowin/marrowin.h"

#include "platform/dos.h"
#include "platform/programs.h"

int MarrowinCommand(const TextArray& arguments, void (*report)(const Text& message)) {
    const Text argument = arguments.empty() ? Text() : arguments[0];
    if (arguments.size() != 1 || argument.size() < 3 || argument[1] != ':' ||
        !((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'))) {
        report("Usage: MARROWIN d:FILE");
        return 1;
    }
    char letter = argument[0];
    if (letter >= 'a') letter = char(letter - 32);
    const Text drive = Text(1, letter) + ":";
    const Text outputName = argument.substr(2);

    ScanOptions options;
    options.sorted = FileExists("DIRSORT.DAT") == kTrue;

    std::string out;
    out.reserve(1 << 16);
    ScanResult result;
    std::string hostRoot = DosPathToHost(drive + "\\");
    if (!hostRoot.empty()) result = ScanDirectoryTree(hostRoot, drive, options, out);

    // Even an unreadable drive leaves an empty list, never the list of the drive scanned before.
    if (!WriteWholeFile(outputName, out)) {
        report("MARROWIN: cannot write " + outputName);
        return 2;
    }
    if (!result.ok) {
        report("MARROWIN: drive " + drive + " cannot be read");
        return 2;
    }
    return 0;
}

namespace {
void ReportOnScreen(const Text& message) { ProgramPrintLine(message); }
int BuiltinMarrowin(const TextArray& arguments) { return MarrowinCommand(arguments, ReportOnScreen); }
}  // namespace

void RegisterMarrowin() { RegisterBuiltinProgram("MARROWIN", BuiltinMarrowin); }
