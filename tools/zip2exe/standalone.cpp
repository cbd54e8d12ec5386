// The standalone zip2exe: host paths as arguments, the report on stdout.
#include "zip2exe/zip2exe.h"
#include "ziplib/toolio.h"

int main(int argc, char** argv) {
    return RunToolStandalone(RunZip2Exe, TextArray(argv + 1, argv + argc));
}
