#pragma once
// Start-up settings, read once per run.
#include "platform/text.h"

struct StartupSettings {
    Text versionText;
    Text colourScheme = "1";
    int fontNumber = 1;
    Text userName;
};
StartupSettings& Settings();
// Reads COLORMOD.DAT, FONTTYPE.DAT and USEREXIT.DAT (fatal on an empty file).
void ReadStartupSettings();
int FontNumber();
const Text& VersionText();
