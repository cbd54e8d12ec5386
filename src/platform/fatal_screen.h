#pragma once
// The fatal error screen: the message in the text screen, then "Press any key", as DOS shows
// a program's last words. Shown in the window when one can be opened.
#include <string>

void ShowFatalErrorScreen(const std::string& message);
