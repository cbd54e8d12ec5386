#pragma once
// PKUNZIP stand-in: extracts, tests or lists archive members.
//   PKUNZIP [-x|-e] [-o] [-d] [-t] [-v|-vn] archive[.ZIP] [destination\] [member...] [@listfile]
// Without -o an existing file is skipped and reported; members whose names would leave the
// destination are refused and reported.
#include "platform/text.h"

int RunPkunzip(const TextArray& arguments);
