#include "startup/builtins.h"

#include "marrowin/marrowin.h"
#include "pageloom/pageloom.h"
#include "quillset/quillset.h"
#include "ziplib/archivers.h"

// Each stand-in tool of tools/<name>/ provides its registration function; one line each.
void RegisterBuiltins() {
    RegisterMarrowin();
    RegisterArchivers();  // PKZIP, PKUNZIP, ZIP2EXE, PKZIPFIX
    RegisterPageloom();
    RegisterQuillset();
}
