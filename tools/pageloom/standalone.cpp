// The viewer on its own: pageloom FILE, a DOS path or a host path inside a mapped drive.
#include <cstdio>
#include <cstdlib>

#include "pageloom/pageloom.h"
#include "platform/dos.h"
#include "platform/input.h"

namespace {
void LeaveOnClose() { std::exit(0); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pageloom FILE\n");
        return 1;
    }
    const Text path = DosPathOfArgument(argv[1], /*newFileAllowed=*/false);
    if (path.empty()) {
        std::fprintf(stderr, "pageloom: %s is not on a mapped drive\n", argv[1]);
        return 2;
    }
    SetWindowCloseHandler(LeaveOnClose);
    return PageloomCommand({path});
}
