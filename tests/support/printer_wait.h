#pragma once
// The printer never waits for its commands; a test that reads what a command wrote waits here
// until every printer command and feeder has ended (a minute at most, as a guard).
#include <unistd.h>

#include "platform/printer.h"

namespace testsupport {

inline bool WaitForPrinterChildren() {
    for (int i = 0; i < 6000; ++i) {
        if (PrinterChildrenRunning() == 0) return true;
        usleep(10000);
    }
    return false;
}

}  // namespace testsupport
