// Code page 437 as Unicode look-alikes, for drawing the screen on today's terminals.
#pragma once

#include <cstdint>
#include <string>

namespace specx {

// The Unicode code point that shows CP437 byte `byte`; control bytes show as the
// PC's glyphs (1 is a smiley face, 17 the left-pointing triangle).
char32_t cp437_code_point(uint8_t byte);
// A plain ASCII character that stands in for the byte where the terminal cannot
// show Unicode (box lines as - | +, the shade as #, "<=" as <).
char cp437_ascii_fallback(uint8_t byte);
// The byte whose glyph is `code_point`, or -1 when code page 437 has none.
int cp437_byte_for(char32_t code_point);
// Writes a code point as UTF-8; returns the number of bytes (1 to 4).
int encode_utf8(char32_t code_point, char* out);
// CP437 bytes to UTF-8.
std::string cp437_to_utf8(const char* bytes, int length);

}  // namespace specx
