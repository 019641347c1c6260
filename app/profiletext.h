#pragma once

#include <string>
#include <vector>

// One change to the text of a profile file: the key's value in its section.
struct ProfileWrite {
    std::string section;
    std::string key;
    std::string value; // one line: no line break
};

// Applies the writes, in order, to the bytes of a profile file and returns the new bytes. Only the
// line of each written key changes, from its first byte after "=" and the blanks that follow; a
// missing key gets a line after the last entry of the section's first occurrence, a missing
// section is appended. Every other byte, a UTF-8 BOM and the file's line-end style stay as they
// were. Names match the way the reader matches them: ASCII letters without regard to case, and
// of a key written twice in the file the first one is the one read and rewritten.
std::string ApplyProfileWrites(const std::string& text, const std::vector<ProfileWrite>& writes);
