#pragma once
// The two forms of the extended attribute user.DOSATTRIB that Samba, the kernel's SMB server
// (ksmbd) and Wine keep the DOS attributes in: the text "0x22" (Samba 3, Wine) and the
// NDR-encoded xattr_DOSATTRIB of Samba 4 and ksmbd, versions 1 to 5. Bytes in, bytes out:
// reading and writing the attribute of a file is the caller's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DosAttribValue {
    bool blob = false;      // false: the text form
    int version = 0;        // of a blob, 1 to 5
    bool wordValid = true;  // false: a blob whose valid flags say its attribute word is unset
    uint32_t word = 0;      // the attribute word: 0x01 read-only ... 0x20 archive, and higher bits
};

// The form and attribute word of a stored value; nothing when the bytes are neither form.
std::optional<DosAttribValue> ParseDosAttrib(std::string_view bytes);

// The stored value with another attribute word. A blob keeps its version and every other
// field (creation time, sizes, valid flags, with the attribute's flag added); text stays text.
// Nothing when the bytes are neither form.
std::optional<std::string> WithDosAttribWord(std::string_view bytes, uint32_t word);

// The text form of an attribute word, as Samba 3 writes it: "0x22".
std::string DosAttribText(uint32_t word);
