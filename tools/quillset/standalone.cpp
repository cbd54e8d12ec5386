// The editor on its own: quillset FILE, a DOS path or a host path inside a mapped drive.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/input.h"
#include "quillset/quillset.h"

namespace {
// A file that does not exist yet is named through its directory.
Text DosPathOfArgument(const std::string& argument) {
    if (argument.size() >= 2 && argument[1] == ':') return argument;
    char resolved[PATH_MAX];
    if (realpath(argument.c_str(), resolved)) return HostPathToDos(resolved);
    size_t slash = argument.rfind('/');
    std::string dir = slash == std::string::npos ? "." : argument.substr(0, slash + (slash == 0));
    std::string name = slash == std::string::npos ? argument : argument.substr(slash + 1);
    if (name.empty() || !realpath(dir.c_str(), resolved)) return {};
    Text dos = HostPathToDos(resolved);
    if (dos.empty()) return {};
    return (dos.back() == '\\' ? dos : dos + "\\") + name;
}
void LeaveOnClose() { std::exit(0); }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quillset FILE\n");
        return 1;
    }
    const Text path = DosPathOfArgument(argv[1]);
    if (path.empty()) {
        std::fprintf(stderr, "quillset: %s is not on a mapped drive\n", argv[1]);
        return 2;
    }
    SetWindowCloseHandler(LeaveOnClose);
    return QuillsetCommand({path});
}
