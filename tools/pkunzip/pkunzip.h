#pragma once
// PKUNZIP stand-in: extracts, tests or lists archive members.
//   PKUNZIP [-x|-e] [-o] [-d] [-t] [-v|-vn] archive[.ZIP] [destination\] [member...] [@listfile]
// Listing, testing and extracting read the archive by the same rules (ziplib/zipread.h); an
// archive whose members share data is refused. Members are streamed to disk through a
// temporary file. Without -o an existing file is skipped and reported; members whose names
// would leave the destination are refused and reported; control characters in names are
// printed as "?" and created as "_". Beside a list file @NAME.EXT, an exact list NAME.IDX
// written for this archive (ziplib/memberlist.h) identifies the members instead of the names.
// Status: 0 done, 1 a member skipped or not found, 2 no archive or destination, 3 the
// archive or a member damaged.
#include "platform/text.h"

int RunPkunzip(const TextArray& arguments);
