#include "ziplib/names.h"

#include <cctype>

namespace {

char Fold(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

bool SafeMemberPath(const std::string& name, std::vector<std::string>& parts) {
    parts.clear();
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.find('\0') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::string part;
    auto flush = [&]() {
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    if (!flush()) return false;
    return !parts.empty();
}

bool IsDirectoryMember(const std::string& name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool MemberSpecMatches(const std::string& spec, const std::string& memberName) {
    if (spec.empty()) return false;
    if (WildcardMatch(spec, memberName)) return true;
    size_t cut = memberName.find_last_of("/\\", memberName.size() >= 2 ? memberName.size() - 2 : 0);
    if (cut != std::string::npos && WildcardMatch(spec, memberName.substr(cut + 1))) return true;
    if (spec.size() == 12 && memberName.size() > 12) {
        for (size_t i = 0; i < 12; ++i)
            if (Fold(spec[i]) != Fold(memberName[i])) return false;
        return true;
    }
    return false;
}

namespace {
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }
}  // namespace

Text PrintableName(const std::string& name) {
    Text shown = name;
    for (char& c : shown)
        if (IsControl(c)) c = '?';
    return shown;
}

std::string DiskComponent(const std::string& component) {
    std::string disk = component;
    for (char& c : disk)
        if (IsControl(c)) c = '_';
    return disk;
}
