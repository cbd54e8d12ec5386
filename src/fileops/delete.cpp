// Delete the marked files: all at once, or with a question per file.
#include <string>

#include "fileops/fileutil.h"
#include "fileops/opbutton.h"
#include "platform/dos.h"
#include "platform/input.h"
#include "startup/actlog.h"

namespace {

constexpr PanelColours kDeletePanel{12, 8, 4, 0, 0};
constexpr PanelColours kVerifyFirstPressed{0, 15, 7, 7, -1};

const OpButton kChoiceAll{{338, 220, 530, 241}, kGreyButton, Pressed(kGreyButton),
                          "_/ = Delete All Marked", 347, 227, 1, 15, 8, 0};
const OpButton kChoiceVerify{{338, 241, 530, 261}, kMagentaButton, Pressed(kMagentaButton),
                             "Verify @ Before Delete", 347, 247, 1, 13, 8, 1};
const OpButton kCancel{{338, 261, 530, 281}, kRedButton, Pressed(kRedButton),
                       "Esc = Cancel Delete", 347, 268, 1, 12, 8, 0};
const OpButton kVerifyDelete{{338, 220, 530, 240}, kGreyButton, kVerifyFirstPressed,
                             "_/ = Delete This File", 347, 227, 1, 15, 8, 0};
const OpButton kVerifySkip{{338, 241, 530, 261}, kMagentaButton, Pressed(kMagentaButton),
                           "Scip   Do Not Delete", 347, 247, 1, 13, 8, 1};
const OpButton kLargeEsc{{338, 220, 530, 281}, kRedFramedButton, Pressed(kRedFramedButton),
                         "Esc", 350, 253, 2, 12, 10, 0};

const HitKey kChoiceHits[] = {
    {{338, 220, 530, 240}, "\r"}, {{338, 241, 530, 261}, "V"}, {{338, 261, 530, 281}, "\x1b"}};
const HitKey kVerifyHits[] = {
    {{338, 220, 530, 240}, "\r"}, {{338, 241, 530, 260}, "S"}, {{338, 261, 530, 281}, "\x1b"}};
const HitKey kRunningHits[] = {{{338, 220, 530, 281}, "\x1b"}};

Text UpperKey(Text key) {
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
    return key;
}

// Waits for one of the given keys (upper-cased), from the keyboard or a button hit.
Text WaitFor(const HitKey* hits, int count, const Text& keys) {
    for (;;) {
        Text key = UpperKey(PollKeyOrHit(hits, count));
        if (key.size() == 1 && keys.find(key[0]) != Text::npos) return key;
    }
}

void DrawStatus(const char* thirdLabel) {
    FillBox(95, 222, 306, 277, 4);
    DrawFontText(" Total Marked:", 92, 224, 1, 12, 8, 0, 0);
    DrawFontText("Total Deleted:", 92, 246, 1, 12, 8, 0, 0);
    DrawFontText(thirdLabel, 92, 268, 1, 12, 8, 0, 0);
}

void ShowStatusValues(int marked, int deleted, const Text& name) {
    FillBox(210, 214, 316, 284, 0);
    PlotGlyphs16(std::to_string(marked), 215, 220, 8, 0, 15);
    PlotGlyphs16(std::to_string(deleted), 215, 242, 8, 0, 15);
    PlotGlyphs16(name, 215, 264, 8, 0, 15);
}

void DrawBar(int marked, int deleted) {
    int step = marked > 0 ? 450 / marked : 0;
    int end = step * deleted + 89;
    HidePointer();
    if (end >= 90) FillBox(90, 301, end < 539 ? end : 539, 308, 13);
    ShowPointer();
}

}  // namespace

void DeleteMarked(FileList& list, const Text& dir) {
    const int marked = list.taggedCount;
    HidePointer();
    DrawPanel(80, 200, 550, 321, kDeletePanel);
    DrawLine(87, 295, 542, 295, 0);
    FillBox(89, 300, 539, 309, 8);
    DrawPanel(328, 210, 540, 291, kButtonColumn);
    DrawOpButton(kChoiceAll, false);
    DrawOpButton(kChoiceVerify, false);
    DrawOpButton(kCancel, false);
    DrawFontText("Total Marked:", 96, 233, 1, 12, 8, 0, 0);
    DrawFontText("Bytes Marked:", 96, 259, 1, 12, 8, 0, 0);
    FillBox(204, 222, 306, 275, 0);
    PlotGlyphs16(std::to_string(marked), 208, 230, 8, 0, 15);
    PlotGlyphs16(std::to_string(list.taggedBytes), 208, 255, 8, 0, 15);
    ShowPointer();

    const Text choice = WaitFor(kChoiceHits, 3, "\rV\x1b");
    HidePointer();
    if (choice == "\x1b") return DrawOpButton(kCancel, true);
    const bool verify = choice == "V";
    if (verify) {
        DrawOpButton(kChoiceVerify, true);
        DrawOpButton(kVerifyDelete, false);
        DrawOpButton(kVerifySkip, false);
        DrawOpButton(kCancel, false);
        DrawStatus("     Delete ?:");
    } else {
        DrawOpButton(kChoiceAll, true);
        DrawOpButton(kLargeEsc, false);
        DrawStatus(" Now Deleting:");
    }
    ShowPointer();

    int deleted = 0;
    for (int i = 1; i <= list.count && i < static_cast<int>(list.entries.size()); ++i) {
        if (i >= static_cast<int>(list.tags.size()) || list.tags[i] != "*") continue;
        const Text name = EntryFileName(list.entries[i]);
        HidePointer();
        ShowStatusValues(marked, deleted, name);
        ShowPointer();
        if (!verify) {
            LogUserAction("Delete File: " + dir + name);
            DeleteFile(dir + name);
            ++deleted;
            DrawBar(marked, deleted);
            Text key = PollKeyOrHit(kRunningHits, 1);
            if (key == "\x1b") {
                HidePointer();
                return DrawOpButton(kLargeEsc, true);
            }
            continue;
        }
        const Text answer = WaitFor(kVerifyHits, 3, "\rS\x1b");
        if (answer == "\x1b") {
            HidePointer();
            return DrawOpButton(kCancel, true);
        }
        if (answer == "S") {
            DrawOpButtonHidden(kVerifySkip, true);
            DrawOpButtonHidden(kVerifySkip, false);
            continue;
        }
        DrawOpButtonHidden(kVerifyDelete, true);
        LogUserAction("Delete File: " + dir + name);
        DeleteFile(dir + name);
        ++deleted;
        DrawBar(marked, deleted);
        DrawOpButtonHidden(kVerifyDelete, false);
    }
    HidePointer();
    FillBox(210, 238, 316, 259, 0);
    FillBox(90, 301, 539, 308, 13);
    PlotGlyphs16(std::to_string(deleted), 215, 242, 8, 0, 15);
}
