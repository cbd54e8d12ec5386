#include "platform/window_title.h"

#include <cstdio>

#include "platform/screen/display.h"
#include "platform/dos.h"
#include "platform/errors.h"

const char kWindowTitleName[] = "DOS Directory/File Utility";

namespace {

std::string& Title() {
    static std::string title = kWindowTitleName;
    return title;
}

// The length of the valid UTF-8 sequence at i (overlong forms, surrogates and code points
// above U+10FFFF refused), 0 when there is none.
size_t SequenceAt(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return 0;
    const unsigned char second = static_cast<unsigned char>(s[i + 1]);
    unsigned char low = 0x80, high = 0xBF;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
    if (second < low || second > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// Looking a path up for the title must not change what the program's last operation reported.
struct KeptError {
    int number = LastErrorNumber();
    ~KeptError() { SetLastErrorNumber(number); }
};

}  // namespace

std::string SafeUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t n = SequenceAt(bytes, i);
        if (n == 0 || (n == 1 && (bytes[i] == '\0' || static_cast<unsigned char>(bytes[i]) < 0x20))) {
            out += "\xEF\xBF\xBD";  // U+FFFD for stray bytes and control characters
            ++i;
            continue;
        }
        out.append(bytes, i, n);
        i += n;
    }
    return out;
}

void SetWindowTitle(const std::string& subject) {
    std::string title = kWindowTitleName;
    if (!subject.empty()) title += " - " + SafeUtf8(subject);
    if (title == Title()) return;
    Title() = title;
    if (DisplayBackend* display = DisplayIfOpen()) display->SetTitle(title);
}

const std::string& WindowTitle() { return Title(); }

bool AppendWindowTitle(const std::string& path) {
    FILE* f = fopen(path.c_str(), "ab");
    if (!f) return false;
    const std::string line = Title() + "\n";
    const bool written = fwrite(line.data(), 1, line.size(), f) == line.size();
    return fclose(f) == 0 && written;
}

void TitleNamesPath(const Text& dosPath) {
    KeptError kept;
    const std::string host = DosPathToHost(dosPath);
    SetWindowTitle(host.empty() ? dosPath : host);
}

void TitleNamesDrive(const Text& drive) {
    KeptError kept;
    const Text letter = drive.substr(0, 1) + ":";
    const std::string root = DriveReady(letter) == kTrue ? DosPathToHost(letter + "\\") : "";
    SetWindowTitle(letter + " " + (root.empty() ? std::string("not ready") : root));
}

void TitleNamesMember(const Text& archivePath, const Text& member) {
    KeptError kept;
    const std::string host = DosPathToHost(archivePath);
    SetWindowTitle((host.empty() ? archivePath : host) + ": " + member);
}
