// The standalone pkzipfix: host paths as arguments, the report on stdout.
#include "pkzipfix/pkzipfix.h"
#include "ziplib/toolio.h"

int main(int argc, char** argv) {
    return RunToolStandalone(RunPkzipFix, TextArray(argv + 1, argv + argc));
}
