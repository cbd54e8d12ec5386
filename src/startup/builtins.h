#pragma once
// Registers the stand-in programs that run inside this process (MARROWIN, PKZIP, ...).
void RegisterBuiltins();
