// The standalone pkzip: host paths as arguments, the report on stdout.
#include "pkzip/pkzip.h"
#include "ziplib/toolio.h"

int main(int argc, char** argv) {
    return RunToolStandalone(RunPkzip, TextArray(argv + 1, argv + argc));
}
