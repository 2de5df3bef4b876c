// Text from outside (file names, titles) made safe to print: a byte that is
// no printable character (a control byte, or a byte that is not part of
// well-formed UTF-8) shows as \xHH, so that a message never sends raw
// control bytes to a terminal and is always valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The length of the printable character at `s`: printable ASCII, or a
// well-formed UTF-8 sequence of a character other than a C1 control
// (U+0080..U+009F). 0 for anything else. Never reads past a NUL.
size_t printableLength(const uint8_t *s);

// The text with every byte that starts no printable character as \xHH.
std::string printable(const std::string &text);
