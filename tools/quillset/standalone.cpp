// The editor on its own: quillset FILE, a DOS path or a host path inside a mapped drive.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/input.h"
#include "quillset/quillset.h"

namespace {
void LeaveOnClose() { std::exit(0); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillset FILE\n");
        return 1;
    }
    const Text path = DosPathOfArgument(argv[1], /*newFileAllowed=*/true);
    if (path.empty()) {
        std::fprintf(stderr, "quillset: %s is not on a mapped drive\n", argv[1]);
        return 2;
    }
    SetWindowCloseHandler(LeaveOnClose);
    return QuillsetCommand({path});
}
