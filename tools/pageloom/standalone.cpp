// The viewer on its own: pageloom FILE, a DOS path or a host path inside a mapped drive.
#include "pageloom/pageloom.h"
#include "standalone_window.h"

int main(int argc, char** argv) {
    return RunWindowToolOnFile("pageloom", PageloomCommand, /*newFileAllowed=*/false, argc, argv);
}
