// The scanner on its own: marrowin d:FILE, with the drive map of the working directory.
#include <cstdio>

#include "marrowin/marrowin.h"

namespace {
void ReportOnStderr(const Text& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
}  // namespace

int main(int argc, char** argv) {
    TextArray arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return MarrowinCommand(arguments, ReportOnStderr);
}
