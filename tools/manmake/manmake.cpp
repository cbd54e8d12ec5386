// Build step: the manual page korvedil(1), made from the same sections as `korvedil --help`.
// Usage: manmake OUTPUT-FILE
#include <cstdio>
#include <fstream>

#include "startup/usage.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: manmake OUTPUT-FILE\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << ManualPage();
    out.close();
    if (!out) {
        std::fprintf(stderr, "manmake: %s: cannot write the manual page\n", argv[1]);
        return 1;
    }
    return 0;
}
