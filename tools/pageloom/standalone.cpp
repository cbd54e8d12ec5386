// The viewer on its own: pageloom FILE, a DOS path or a host path inside a mapped drive.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "pageloom/pageloom.h"
#include "platform/dos.h"
#include "platform/input.h"

namespace {
Text DosPathOfArgument(const std::string& argument) {
    if (argument.size() >= 2 && argument[1] == ':') return argument;
    char resolved[PATH_MAX];
    if (!realpath(argument.c_str(), resolved)) return {};
    return HostPathToDos(resolved);
}
void LeaveOnClose() { std::exit(0); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pageloom FILE\n");
        return 1;
    }
    const Text path = DosPathOfArgument(argv[1]);
    if (path.empty()) {
        std::fprintf(stderr, "pageloom: %s is not on a mapped drive\n", argv[1]);
        return 2;
    }
    SetWindowCloseHandler(LeaveOnClose);
    return PageloomCommand({path});
}
