#include "ziplib/archivers.h"

#include "pkunzip/pkunzip.h"
#include "pkzip/pkzip.h"
#include "pkzipfix/pkzipfix.h"
#include "platform/programs.h"
#include "zip2exe/zip2exe.h"

void RegisterArchivers() {
    RegisterBuiltinProgram("PKZIP", RunPkzip);
    RegisterBuiltinProgram("PKUNZIP", RunPkunzip);
    RegisterBuiltinProgram("ZIP2EXE", RunZip2Exe);
    RegisterBuiltinProgram("PKZIPFIX", RunPkzipFix);
}
