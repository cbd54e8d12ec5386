// libFuzzer target: the settings item rule and the start-up's number items on arbitrary file
// contents (COLORMOD.DAT, FONTTYPE.DAT, USEREXIT.DAT and every other settings file).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/textops.h"
#include "startup/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    Text item = "stale";
    if (!FirstItem(content, item)) {
        if (!item.empty()) __builtin_trap();
        return 0;
    }
    // an unquoted item is a piece of the first line; a quoted one runs to the next quote
    const size_t first = content.find_first_not_of(" \t");
    const bool quoted = first != std::string::npos && content[first] == '"';
    if (item.size() > content.size()) __builtin_trap();
    if (!quoted && item.find_first_of(",\r\n") != Text::npos) __builtin_trap();
    if (quoted && item.find('"') != Text::npos) __builtin_trap();

    int64_t value = 0;
    if (ParseWholeNumber(item, -32768, 32767, value) == NumberParse::Ok && (value < -32768 || value > 32767))
        __builtin_trap();
    int fontNumber = 0;
    NumberParse font = ParseFontNumber(item, fontNumber);
    if (font != NumberParse::Ok && fontNumber != 1) __builtin_trap();
    if (fontNumber < -32768 || fontNumber > 32767) __builtin_trap();
    (void)TrimBlanks(item);
    return 0;
}
