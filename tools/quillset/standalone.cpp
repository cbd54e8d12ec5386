// The editor on its own: quillset FILE, a DOS path or a host path inside a mapped drive.
#include "quillset/quillset.h"
#include "standalone_window.h"

int main(int argc, char** argv) {
    return RunWindowToolOnFile("quillset", QuillsetCommand, /*newFileAllowed=*/true, argc, argv);
}
