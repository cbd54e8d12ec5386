#include "startup/builtins.h"

// Each stand-in tool of tools/<name>/ provides its registration function; one line each.
void RegisterBuiltins() {
}
