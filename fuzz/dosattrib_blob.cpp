// libFuzzer target: user.DOSATTRIB values as a peer (Samba, ksmbd, Wine) or anyone else may have
// left them (`ParseDosAttrib`, `WithDosAttribWord`).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/dosattrib_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto value = ParseDosAttrib(bytes);
    const uint32_t word = value ? value->word ^ 0x27u : 0x22u;
    const auto changed = WithDosAttribWord(bytes, word);
    // a value that is neither form is never rewritten
    if (value.has_value() != changed.has_value()) __builtin_trap();
    if (!value) return 0;
    if (!value->blob && !value->wordValid) __builtin_trap();
    if (value->blob && (value->version < 1 || value->version > 5)) __builtin_trap();
    // the rewritten value is read back as the same form and version with the new word, valid
    const auto again = ParseDosAttrib(*changed);
    if (!again || again->blob != value->blob || again->version != value->version || again->word != word ||
        !again->wordValid)
        __builtin_trap();
    // rewriting is stable, and the old word comes back
    if (*WithDosAttribWord(*changed, word) != *changed) __builtin_trap();
    const auto back = ParseDosAttrib(*WithDosAttribWord(*changed, value->word));
    if (!back || back->word != value->word) __builtin_trap();
    return 0;
}
