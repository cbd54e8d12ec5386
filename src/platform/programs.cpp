#include "platform/programs.h"

#include <memory>

#include "platform/host_program.h"
#include "platform/interpreter.h"
#include "platform/program_files.h"
#include "platform/screen.h"
#include "platform/display.h"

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

}  // namespace

void ProgramPrintLine(const Text& text) {
    if (g_pager) g_pager->Line(text);
    else PrintLine(text);
    KeepWindowAlive();
}

void ProgramPrintText(const Text& text) {
    if (g_pager) g_pager->Partial(text);
    else PrintText(text);
    KeepWindowAlive();
}

void RunExternalProgram(const Text& commandLine) {
    Text line = commandLine;
    bool paged = StripMorePipe(line);
    TextArray words = SplitCommandWords(line);
    if (words.empty()) return;
    if (RunInterpreterCommand(words)) return;

    ProgramMatch match = FindProgram(words[0]);
    if (match.kind == ProgramKind::Builtin) {
        PagerScope pager(paged);
        TextArray arguments(words.begin() + 1, words.end());
        PresentBeforeWork();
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
        PresentBeforeWork();
        RunProgramFile(match, words);
        return;
    }
    PrintLine("Bad command or file name");
}
