#pragma once
// PKZIP stand-in: adds, updates, freshens or deletes archive members.
//   PKZIP [-a|-u|-f|-d] [-ex|-en|-es|-e0] [-p] archive[.ZIP] file... @listfile...
#include "platform/text.h"

int RunPkzip(const TextArray& arguments);
