// The version line shown in the title box and in printed page footers.
extern const char* const kVersionText;
const char* const kVersionText = "v1.0";
