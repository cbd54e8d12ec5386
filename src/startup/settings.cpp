#include "startup/settings.h"

#include <string>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/own_files.h"
#include "platform/textops.h"

extern const char* const kVersionText;

StartupSettings& Settings() {
    static StartupSettings settings;
    return settings;
}

int FontNumber() { return Settings().fontNumber; }
const Text& VersionText() { return Settings().versionText; }

bool ReadFirstItem(const char* fileName, Text& item) {
    std::string content;
    if (!ReadOptionalOwnFile(fileName, content)) return false;
    if (!FirstItem(content, item)) FatalError(fileName, "is empty (it must hold a setting)");
    return true;
}

NumberParse ParseWholeNumber(const Text& item, int64_t low, int64_t high, int64_t& value) {
    Text text = TrimBlanks(item);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return NumberParse::NotNumber;
    int64_t magnitude = 0;
    bool huge = false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return NumberParse::NotNumber;
        if (!huge) magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > (int64_t(1) << 40)) huge = true;  // far outside every range asked for
    }
    int64_t number = negative ? -magnitude : magnitude;
    if (huge || number < low || number > high) return NumberParse::OutOfRange;
    value = number;
    return NumberParse::Ok;
}

NumberParse ParseFontNumber(const Text& item, int& fontNumber) {
    int64_t value = 0;
    NumberParse result = ParseWholeNumber(item, -32768, 32767, value);
    fontNumber = result == NumberParse::Ok ? int(value) : 1;
    return result;
}

void ReadStartupSettings() {
    StartupSettings& s = Settings();
    s = StartupSettings{};
    s.versionText = kVersionText;
    Text item;
    if (ReadFirstItem("COLORMOD.DAT", item)) s.colourScheme = item;
    if (ReadFirstItem("FONTTYPE.DAT", item) &&
        ParseFontNumber(item, s.fontNumber) == NumberParse::OutOfRange)
        FatalError("FONTTYPE.DAT", "holds a font number outside -32768 to 32767");
    if (ReadFirstItem("USEREXIT.DAT", item)) s.userName = item;
}
