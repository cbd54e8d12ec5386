// The standalone pkunzip: host paths as arguments, the report on stdout.
#include "pkunzip/pkunzip.h"
#include "ziplib/toolio.h"

int main(int argc, char** argv) {
    return RunToolStandalone(RunPkunzip, TextArray(argv + 1, argv + argc));
}
