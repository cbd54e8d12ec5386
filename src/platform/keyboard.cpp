#include "platform/keyboard.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <strings.h>

#include "platform/input.h"
#include "platform/textops.h"

namespace {

std::deque<Text>& Buffer() {
    static std::deque<Text> buffer;
    return buffer;
}

struct NamedKey { const char* name; int ch; int scan; };  // ch 0 means NUL + scan
constexpr NamedKey kNamedKeys[] = {
    {"Esc", 27, 0},       {"Escape", 27, 0},     {"Enter", 13, 0},        {"Return", 13, 0},
    {"Tab", 9, 0},        {"Backspace", 8, 0},   {"Space", ' ', 0},       {"Up", 0, kScanUp},
    {"Down", 0, kScanDown}, {"Left", 0, kScanLeft}, {"Right", 0, kScanRight}, {"PgUp", 0, kScanPgUp},
    {"PgDn", 0, kScanPgDn}, {"Home", 0, kScanHome}, {"End", 0, kScanEnd},   {"Ins", 0, kScanIns},
    {"Del", 0, kScanDel}, {"Shift+Tab", 0, 15},  {"Ctrl+Left", 0, kScanCtrlLeft},
    {"Ctrl+Right", 0, kScanCtrlRight}, {"Ctrl+Home", 0, 119}, {"Ctrl+End", 0, 117},
    {"Ctrl+PgUp", 0, 132}, {"Ctrl+PgDn", 0, 118},
};

// Alt+letter scan codes are the key positions of the letters on the PC keyboard.
constexpr const char* kAltLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr int kAltLetterRowStart[] = {16, 30, 44};

bool StartsWithNoCase(const std::string& s, const char* prefix, std::string& rest) {
    size_t n = strlen(prefix);
    if (s.size() < n || strncasecmp(s.c_str(), prefix, n) != 0) return false;
    rest = s.substr(n);
    return true;
}

bool FunctionKeyNumber(const std::string& s, int& number) {
    if (s.size() < 2 || s.size() > 3 || (s[0] != 'F' && s[0] != 'f')) return false;
    number = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (!isdigit(static_cast<unsigned char>(s[i]))) return false;
        number = number * 10 + (s[i] - '0');
    }
    return number >= 1 && number <= 12;
}

// Unicode code points of code page 437 codes 128-255.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

bool PushTypedKey(const Text& key) {
    if (key.empty() || static_cast<int>(Buffer().size()) >= kTypeAheadKeys) return false;
    Buffer().push_back(key);
    return true;
}

bool PopTypedKey(Text& key) {
    if (Buffer().empty()) return false;
    key = Buffer().front();
    Buffer().pop_front();
    return true;
}

int TypedKeyCount() { return static_cast<int>(Buffer().size()); }
void ClearTypedKeys() { Buffer().clear(); }

int AltScanCode(char c) {
    const char u = UpperAscii(c);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; kAltLetterRows[row][i]; ++i)
            if (kAltLetterRows[row][i] == u) return kAltLetterRowStart[row] + i;
    if (u >= '1' && u <= '9') return 120 + (u - '1');
    if (u == '0') return 129;
    return 0;
}

int FunctionKeyScanCode(int number, bool shift, bool ctrl, bool alt) {
    if (number >= 1 && number <= 10) {
        if (alt) return 104 + number - 1;
        if (ctrl) return 94 + number - 1;
        if (shift) return 84 + number - 1;
        return 59 + number - 1;
    }
    if (number == 11 || number == 12) {
        int i = number - 11;
        if (alt) return 139 + i;
        if (ctrl) return 137 + i;
        if (shift) return 135 + i;
        return 133 + i;
    }
    return 0;
}

bool KeyValueFromName(const std::string& name, Text& key) {
    if (name.size() == 1) {
        key = name;
        return true;
    }
    for (const NamedKey& k : kNamedKeys)
        if (strcasecmp(name.c_str(), k.name) == 0) {
            key = k.ch ? Text(1, static_cast<char>(k.ch)) : ExtendedKey(k.scan);
            return true;
        }
    std::string rest;
    bool shift = StartsWithNoCase(name, "Shift+", rest);
    bool ctrl = !shift && StartsWithNoCase(name, "Ctrl+", rest);
    bool alt = !shift && !ctrl && StartsWithNoCase(name, "Alt+", rest);
    if (!shift && !ctrl && !alt) rest = name;
    int number = 0;
    if (FunctionKeyNumber(rest, number)) {
        key = ExtendedKey(FunctionKeyScanCode(number, shift, ctrl, alt));
        return true;
    }
    if (rest.size() == 1 && isalpha(static_cast<unsigned char>(rest[0]))) {
        if (ctrl) {
            key = Text(1, static_cast<char>(UpperAscii(rest[0]) - 'A' + 1));
            return true;
        }
        if (alt) {
            key = ExtendedKey(AltScanCode(rest[0]));
            return true;
        }
    }
    if (alt && rest.size() == 1 && isdigit(static_cast<unsigned char>(rest[0]))) {
        key = ExtendedKey(AltScanCode(rest[0]));
        return true;
    }
    return false;
}

int Cp437FromUnicode(uint32_t cp) {
    if (cp < 128) return static_cast<int>(cp);
    for (int i = 0; i < 128; ++i)
        if (kCp437High[i] == cp) return 128 + i;
    return -1;
}

bool Cp437FromUtf8(const std::string& s, Text& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int length = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
        if (c < 0x80 || length == 1 || i + length > s.size()) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        uint32_t cp = c & (0xFF >> (length + 1));
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) { valid = false; break; }
            cp = cp << 6 | (t & 0x3F);
        }
        if (!valid) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int code = Cp437FromUnicode(cp);
        if (code < 0) return false;
        out += static_cast<char>(code);
        i += length;
    }
    return true;
}
