#pragma once
// ZIP2EXE stand-in: NAME.ZIP -> NAME.EXE, the archive behind a small DOS program stub, with
// its offsets moved so that the .EXE is itself a valid archive (PKUNZIP extracts it).
#include <string>
#include "platform/text.h"

int RunZip2Exe(const TextArray& arguments);
// The DOS program placed in front of the archive (it only prints where to get the files).
const std::string& SelfExtractorStub();
// Builds the self-extracting image of an archive; false (with a reason) when the archive
// cannot be converted.
bool MakeSelfExtracting(const std::string& archive, std::string& image, Text& reason);
