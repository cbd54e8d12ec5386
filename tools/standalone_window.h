#pragma once
// The standalone entry of the tools that show one file in the window (the viewer and the
// editor): one FILE argument, a DOS path or a host path inside a mapped drive; closing the
// window ends the program.
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/input.h"
#include "platform/programs.h"

inline int RunWindowToolOnFile(const char* name, BuiltinProgram tool, bool newFileAllowed, int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", name);
        return 1;
    }
    const Text path = DosPathOfArgument(argv[1], newFileAllowed);
    if (path.empty()) {
        std::fprintf(stderr, "%s: %s is not on a mapped drive\n", name, argv[1]);
        return 2;
    }
    SetWindowCloseHandler([] { std::exit(0); });
    return tool({path});
}
