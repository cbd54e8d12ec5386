// The archive viewer: lists the members of one archive and lets the user tag those to extract.
#include "zip/zipview.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "startup/actlog.h"
#include "startup/settings.h"
#include "startup/title.h"
#include "ui/buttons.h"
#include "ui/drawvga.h"
#include "zip/zipdir.h"
#include "zip/ziplist.h"

namespace {

constexpr int kPage = 13;
constexpr int kTopRow = 7;
constexpr int kBottomLimit = 20;
constexpr Rect kTabArea{566, 21, 602, 44};
const Text kUp = ExtendedKey(kScanUp), kDown = ExtendedKey(kScanDown),
           kPgUp = ExtendedKey(kScanPgUp), kPgDn = ExtendedKey(kScanPgDn);

enum ViewerButton { kBtnUp, kBtnDown, kBtnPgUp, kBtnPgDn, kBtnEnter, kBtnEsc, kBtnPlus, kBtnMinus,
                    kBtnUnZip, kViewerButtons };

struct Viewer {
    ZipDirectory dir;
    TextArray tags;
    int count = 0, visible = 0, bottom = 0;
    int topLine = 1, cursorRow = 1;
    Button bar[kViewerButtons];
};

void BuildBar(Viewer& v) {
    int y = v.bottom * 16;
    struct Row { int x1, x2; PanelColours c; const char* label; int lx, ly, colour, advance, ul;
                 Text key; bool waits, repeats; };
    const Row rows[kViewerButtons] = {
        {219, 236, kGreyButton, "\x18", 223, 19, 15, 8, 0, kUp, false, true},
        {237, 254, kGreyButton, "\x19", 241, 19, 15, 8, 0, kDown, false, true},
        {255, 295, kGreyButton, "PgUp", 259, 18, 15, 8, 0, kPgUp, false, true},
        {296, 336, kGreyButton, "PgDn", 300, 18, 15, 8, 0, kPgDn, false, true},
        {337, 362, kGreenButton, "_/", 342, 18, 10, 8, 0, "\r", true, false},
        {363, 393, kRedButton, "Esc", 367, 18, 12, 7, 0, "\x1b", true, false},
        {394, 413, kCyanButton, "+", 399, 19, 11, 7, 0, "+", true, false},
        {414, 433, kCyanButton, "-", 419, 19, 11, 7, 0, "-", true, false},
        {434, 493, kMagentaButton, "Un-Zip", 439, 19, 13, 8, 1, "U", true, false},
    };
    for (int i = 0; i < kViewerButtons; ++i) {
        const Row& r = rows[i];
        v.bar[i] = Button{{r.x1, y + 10, r.x2, y + 35}, r.c, r.label, r.lx, y + r.ly, r.colour,
                          r.advance, r.ul, r.key, r.waits, r.repeats};
    }
}

void DrawFrame(Viewer& v) {
    int b = v.bottom * 16;
    DrawPanel(209, 62, 439, b - 2, kBlackRedWindow);
    DrawPanel(209, b, 503, b + 45, kBlackBlueWindow);
    DrawLabelAt("Tag  Filename    Size", 224, 75, 9, 0);
    DrawPanel(209, b + 46, 503, b + 100, kBlackRedWindow);
    DrawLabelAt("Files  Bytes     Tagged  Bytes", 224, b + 56, 3, 0);
    DrawLabelAt(std::to_string(v.count), 224, b + 73, 7, 0);
    DrawLabelAt(std::to_string(std::min<int64_t>(v.dir.totalBytes, 2147483647)), 279, b + 73, 7, 0);
}

void DrawRow(const Viewer& v, int row, int background) {
    int m = v.topLine + row - 1;
    int textRow = kTopRow - 1 + row;
    DrawCellText(v.tags[m], textRow, 29, 14, background);
    DrawCellText(" \xB3 ", textRow, 30, 12, background);
    DrawCellText(v.dir.lines[m], textRow, 33, 7, background);
}

void DrawRows(const Viewer& v) {
    for (int i = 1; i <= v.visible; ++i) DrawRow(v, i, 0);
    DrawRow(v, v.cursorRow, 4);
}

void RedrawPage(Viewer& v) {
    HidePointer();
    int tagged = 0;
    int64_t taggedBytes = 0;
    for (int m = 1; m <= v.count; ++m)
        if (v.tags[m] == "*") {
            ++tagged;
            taggedBytes += ZipMemberLineSize(v.dir.lines[m]);
        }
    int b = v.bottom * 16;
    FillBox(360, b + 73, 492, b + 87, 0);
    DrawLabelAt(std::to_string(tagged), 360, b + 73, 7, 0);
    DrawLabelAt(std::to_string(std::min<int64_t>(taggedBytes, 2147483647)), 424, b + 73, 7, 0);
    DrawRows(v);
    for (const Button& button : v.bar) DrawButton(button, false);
    ShowPointer();
    FlushKeyboardBuffer();
}

void MoveUp(Viewer& v) {
    if (--v.cursorRow < 1) {
        --v.topLine;
        v.cursorRow = 1;
    }
    if (v.topLine < 1) v.topLine = 1;
}

void MoveDown(Viewer& v) {
    if (++v.cursorRow > v.visible) {
        ++v.topLine;
        v.cursorRow = v.visible;
        if (v.topLine + v.visible - 1 > v.count) --v.topLine;
    }
}

void MovePageUp(Viewer& v) {
    v.topLine -= kPage;
    if (v.topLine < 1) {
        v.topLine = 1;
        v.cursorRow = 1;
    }
}

void MovePageDown(Viewer& v) {
    v.topLine += kPage;
    if (v.topLine + kPage > v.count) {
        v.topLine = v.count - (kPage - 1);
        v.cursorRow = std::min(v.cursorRow + (kPage - 1), kPage);
    }
}

// A move: its button pressed, the cursor changed, then the page drawn again.
void Move(Viewer& v, ViewerButton which) {
    HidePointer();
    DrawButton(v.bar[which], true);
    switch (which) {
        case kBtnUp: MoveUp(v); break;
        case kBtnDown: MoveDown(v); break;
        case kBtnPgUp: MovePageUp(v); break;
        case kBtnPgDn: MovePageDown(v); break;
        default: break;
    }
    RedrawPage(v);
}

void Press(Viewer& v, ViewerButton which) {
    HidePointer();
    DrawButton(v.bar[which], true);
}

// Returns true when the window is to be left.
bool UnZip(Viewer& v, const Text& archivePath) {
    Press(v, kBtnUnZip);
    WriteMemberLists(archivePath, v.dir, v.tags);
    return true;
}

void NoSignatureNotice() {
    HidePointer();
    DrawPanel(100, 215, 530, 285, kRedDialog);
    DrawFontText("ZIP signature cannot be found !!", 160, 240, 2, 12, 10, 0, 0);
    WaitTicks(40);
    ShowPointer();
}

}  // namespace

ZipDirectory ReadArchiveDirectory(const Text& archivePath) {
    int64_t size = HostFileSize(archivePath);
    if (size < 0) return ZipDirectory{false, 0, 0, TextArray(1), TextArray(1), 0};
    ZipReadFunction read = [&archivePath](int64_t offset, int64_t length, std::string& out) {
        return ReadFileRange(archivePath, offset, length, out);
    };
    return ReadZipDirectory(size, read);
}

void ShowZipMembers(const Text& archivePath, int& cancelled) {
    Viewer v;
    v.dir = ReadArchiveDirectory(archivePath);
    if (!v.dir.found) {
        NoSignatureNotice();
        return;
    }
    v.count = v.dir.count;
    if (v.count == 0) return;
    v.tags.assign(size_t(v.count) + 1, " ");
    v.visible = std::min(v.count, kPage);
    v.bottom = std::min(v.count + kTopRow, kBottomLimit);
    BuildBar(v);

    LoadFont(FontNumber());
    HidePointer();
    DrawFrame(v);
    RedrawPage(v);

    int repeatCount = 0;
    auto repeatStep = [&repeatCount]() {
        if (repeatCount < 2) WaitTicks(5);
        ++repeatCount;
    };
    for (;;) {
        Text key = ReadKey();
        int x = 0, y = 0, buttons = 0;
        MouseState(x, y, buttons);
        bool repeated = false;
        if (buttons == 1) {
            const Button& pgDn = v.bar[kBtnPgDn];
            const Button& pgUp = v.bar[kBtnPgUp];
            if (StrictlyInside(kTabArea, x, y)) {
                key = "\t";
            } else if (v.count >= kPage && StrictlyInside(pgDn.box, x, y)) {
                repeatStep();
                Move(v, kBtnPgDn);
                repeated = true;
                key.clear();
            } else if (v.count >= kPage && StrictlyInside(pgUp.box, x, y)) {
                repeatStep();
                Move(v, kBtnPgUp);
                repeated = true;
                key.clear();
            } else if (219 < x && x < 429 && 95 < y && y < v.bottom * 16 - 16) {
                v.cursorRow = std::clamp(y / 16 - 5, 1, v.visible);
                HidePointer();
                DrawRows(v);
                ShowPointer();
                key = "\r";
            } else if (StrictlyInside(v.bar[kBtnUp].box, x, y)) {
                repeatStep();
                Move(v, kBtnUp);
                repeated = true;
                key.clear();
            } else if (StrictlyInside(v.bar[kBtnDown].box, x, y)) {
                repeatStep();
                Move(v, kBtnDown);
                repeated = true;
                key.clear();
            } else {
                Text hit = ButtonKeyAt(&v.bar[kBtnEnter], kViewerButtons - kBtnEnter, x, y);
                if (!hit.empty()) key = hit;
            }
        }
        if (!repeated) repeatCount = 0;

        if (key == "\r") {
            Press(v, kBtnEnter);
            int m = v.topLine + v.cursorRow - 1;
            v.tags[m] = v.tags[m] == "*" ? " " : "*";
            Move(v, kBtnDown);
        } else if (key == "+" || key == "-") {
            Press(v, key == "+" ? kBtnPlus : kBtnMinus);
            std::fill(v.tags.begin() + 1, v.tags.end(), key == "+" ? "*" : " ");
            RedrawPage(v);
        } else if (key == "U" || key == "u") {
            if (UnZip(v, archivePath)) return;
        } else if (key == "\x1b") {
            Press(v, kBtnEsc);
            DeleteMemberLists();
            cancelled = 1;
            return;
        } else if (v.count >= kPage && key == kPgDn) {
            Move(v, kBtnPgDn);
        } else if (v.count >= kPage && key == kPgUp) {
            Move(v, kBtnPgUp);
        } else if (key == kDown) {
            Move(v, kBtnDown);
        } else if (key == kUp) {
            Move(v, kBtnUp);
        } else if (key == "\t") {
            HidePointer();
            DeleteMemberLists();
            LogOff();
        }
        UpdateClock();
    }
}
