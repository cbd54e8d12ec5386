// The standalone zip2exe: host paths as arguments, the report on stdout.
#include "zip2exe/zip2exe.h"
#include "ziplib/toolio.h"

int main(int argc, char** argv) {
    SetToolStandalone(true);
    TextArray arguments(argv + 1, argv + argc);
    return RunZip2Exe(arguments);
}
