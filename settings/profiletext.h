#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One change to the text of a profile file: the key's value in its section.
struct ProfileWrite {
    std::string section;
    std::string key;
    std::string value; // one line: no line break
};

// The value of the key in the section, without the blanks (space, tab) at its ends, or nothing
// when the text holds no such key. Names match as ApplyProfileWrites matches them, so a read
// after a write finds the written value.
std::optional<std::string> ReadProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// Applies the writes, in order, to the bytes of a profile file and returns the new bytes. Only the
// line of each written key changes, from its first byte after "=" and the blanks that follow; a
// missing key gets a line after the last entry of the section's first occurrence, a missing
// section is appended. Every other byte, a UTF-8 BOM and the file's line-end style stay as they
// were. Names match ASCII letters without regard to case; of a key written twice in the file, in
// one section or in two of the same name, the first one is the one read and rewritten.
std::string ApplyProfileWrites(const std::string& text, const std::vector<ProfileWrite>& writes);
