#include "ziplib/memberlist.h"

#include <unordered_map>

#include "platform/textops.h"
#include "ziplib/names.h"

namespace {

using Index = std::unordered_multimap<std::string, size_t>;

bool Choose(const Index& index, const std::string& key, std::vector<bool>& chosen) {
    auto [from, to] = index.equal_range(key);
    for (auto it = from; it != to; ++it) chosen[it->second] = true;
    return from != to;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

MemberChoice ChooseExactly(const std::vector<std::string>& names, const std::vector<ExactMember>& exact) {
    MemberChoice choice;
    choice.chosen.assign(names.size(), false);
    Index byName;
    for (size_t i = 0; i < names.size(); ++i) byName.emplace(names[i], i);
    for (const ExactMember& e : exact) {
        // the place decides between members of the same name; a directory read differently
        // from the viewer's still finds a member by its whole name
        if (e.place >= 1 && e.place <= names.size() && names[e.place - 1] == e.name) {
            choice.chosen[e.place - 1] = true;
        } else {
            auto [from, to] = byName.equal_range(e.name);
            if (from == to) choice.unmatched.push_back(e.name);
            auto it = from;
            while (it != to && choice.chosen[it->second]) ++it;
            if (it != to) choice.chosen[it->second] = true;
        }
    }
    return choice;
}

}  // namespace

Text ExactListNameFor(const Text& listFile) {
    size_t cut = listFile.find_last_of("\\/:");
    size_t dot = listFile.rfind('.');
    Text base = dot != Text::npos && (cut == Text::npos || dot > cut) ? listFile.substr(0, dot) : listFile;
    return base + ".IDX";
}

std::string FormatExactList(const Text& archivePath, const std::vector<ExactMember>& members) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "ARCHIVE " + archivePath + "\r\n";
    for (const ExactMember& m : members) {
        out += std::to_string(m.place) + " ";
        for (unsigned char c : m.name) {
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        out += "\r\n";
    }
    return out;
}

bool ParseExactList(const std::string& content, Text& archivePath, std::vector<ExactMember>& members) {
    members.clear();
    size_t start = 0;
    bool first = true;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (line.rfind("ARCHIVE ", 0) != 0) return false;
            archivePath = line.substr(8);
            first = false;
            continue;
        }
        if (line.empty()) continue;
        size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0 || (line.size() - blank - 1) % 2 != 0) return false;
        ExactMember m;
        for (size_t i = 0; i < blank; ++i) {
            if (line[i] < '0' || line[i] > '9' || m.place > 1000000) return false;
            m.place = m.place * 10 + size_t(line[i] - '0');
        }
        for (size_t i = blank + 1; i < line.size(); i += 2) {
            int high = HexValue(line[i]), low = HexValue(line[i + 1]);
            if (high < 0 || low < 0) return false;
            m.name += char(high << 4 | low);
        }
        members.push_back(std::move(m));
    }
    return !first;
}

MemberChoice ChooseMembers(const std::vector<std::string>& names, const MemberRequest& request) {
    if (!request.exact.empty()) return ChooseExactly(names, request.exact);
    MemberChoice choice;
    if (request.specs.empty()) {
        // a list file that lists nothing selects nothing, never the whole archive
        choice.chosen.assign(names.size(), !request.listGiven);
        return choice;
    }
    choice.chosen.assign(names.size(), false);
    Index whole, last, prefix;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string folded = UpperCased(names[i]);
        whole.emplace(folded, i);
        std::string tail = LastMemberComponent(folded);
        if (tail.size() != folded.size()) last.emplace(tail, i);
        if (folded.size() > 12) prefix.emplace(folded.substr(0, 12), i);
        // a name beyond ASCII is listed by the viewer as it is shown
        std::string shown = UpperCased(ShownMemberName(names[i]));
        if (shown != folded) {
            whole.emplace(shown, i);
            if (shown.size() > 12) prefix.emplace(shown.substr(0, 12), i);
        }
    }
    TextArray patterns;
    std::vector<bool> patternUsed;
    for (const Text& spec : request.specs) {
        if (spec.empty()) continue;
        if (spec.find_first_of("*?") != Text::npos) {
            patterns.push_back(spec);
            continue;
        }
        std::string key = UpperCased(spec);
        bool any = Choose(whole, key, choice.chosen);
        any = Choose(last, key, choice.chosen) || any;
        if (key.size() == 12) any = Choose(prefix, key, choice.chosen) || any;
        if (!any) choice.unmatched.push_back(spec);
    }
    patternUsed.assign(patterns.size(), false);
    if (!patterns.empty())
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t p = 0; p < patterns.size(); ++p)
                if (MemberSpecMatches(patterns[p], names[i])) choice.chosen[i] = patternUsed[p] = true;
    for (size_t p = 0; p < patterns.size(); ++p)
        if (!patternUsed[p]) choice.unmatched.push_back(patterns[p]);
    return choice;
}
