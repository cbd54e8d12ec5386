#include "platform/programs.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/host_program.h"
#include "platform/interpreter.h"
#include "platform/program_files.h"
#include "platform/screen.h"

namespace {

// The pager of the built-in program that is running, if its line ended in "| MORE".
Pager* g_pager = nullptr;

// Installs a pager for one program run; a program run from inside another gets its own.
class PagerScope {
public:
    explicit PagerScope(bool paged) : previous_(g_pager) {
        if (paged) {
            pager_ = std::make_unique<Pager>(TextScreenPagerDevice());
            g_pager = pager_.get();
        } else {
            g_pager = nullptr;
        }
    }
    ~PagerScope() { g_pager = previous_; }
    PagerScope(const PagerScope&) = delete;
    PagerScope& operator=(const PagerScope&) = delete;

private:
    Pager* previous_;
    std::unique_ptr<Pager> pager_;
};

// A program run from the graphics screen hands it back as it was, whoever ran it: one that
// switched to the text screen (a host program, a text-mode tool) leaves the graphics mode
// restored with the picture it found. Only the outermost run keeps the picture, so a batch
// file's programs share one text screen.
class GraphicsScreenKept {
public:
    GraphicsScreenKept() : outermost_(depth_++ == 0), graphics_(!InTextMode()) {
        if (outermost_ && graphics_) picture_.assign(Framebuffer(), Framebuffer() + kPictureBytes);
    }
    ~GraphicsScreenKept() {
        --depth_;
        if (!outermost_ || !graphics_ || !InTextMode()) return;
        EnterGraphicsMode();
        std::memcpy(Framebuffer(), picture_.data(), kPictureBytes);
    }
    GraphicsScreenKept(const GraphicsScreenKept&) = delete;
    GraphicsScreenKept& operator=(const GraphicsScreenKept&) = delete;

private:
    static constexpr size_t kPictureBytes = size_t(kScreenWidth) * kScreenHeight;
    static inline int depth_ = 0;
    bool outermost_, graphics_;
    std::vector<uint8_t> picture_;
};

}  // namespace

void ProgramPrintLine(const Text& text) {
    if (g_pager) g_pager->Line(text);
    else PrintLine(text);
}

void ProgramPrintText(const Text& text) {
    if (g_pager) g_pager->Partial(text);
    else PrintText(text);
}

void RunExternalProgram(const Text& commandLine) {
    Text line = commandLine;
    bool paged = StripMorePipe(line);
    TextArray words = SplitCommandWords(line);
    if (words.empty()) return;
    if (RunInterpreterCommand(words)) return;

    GraphicsScreenKept screen;
    ProgramMatch match = FindProgram(words[0]);
    if (match.kind == ProgramKind::Builtin) {
        PagerScope pager(paged);
        TextArray arguments(words.begin() + 1, words.end());
        match.builtin(arguments);
        return;
    }
    if (match.kind == ProgramKind::Mapped) {
        std::vector<std::string> argv;
        for (const Text& w : SplitCommandWords(match.hostCommand)) argv.push_back(w);
        for (std::string& a : HostArguments(TextArray(words.begin() + 1, words.end()))) argv.push_back(a);
        RunHostProgram(argv, CurrentHostWorkingDirectory());
        return;
    }
    if (match.kind == ProgramKind::File) {
        PagerScope pager(paged);
        RunProgramFile(match, words);
        return;
    }
    PrintLine("Bad command or file name");
}
