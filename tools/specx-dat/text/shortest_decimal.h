// The shortest decimal text of a double that reads back as the same double, the text
// std::to_chars gives without a format, byte for byte: fixed or scientific, whichever is
// shorter (fixed on a tie). Most of the table's values are worked out exactly here in
// 128-bit integers, about three times as fast; the others are left to std::to_chars.
#pragma once

namespace specx {

// The longest text written, "-2.2250738585072014e-308".
constexpr int SHORTEST_DECIMAL_CHARS = 24;

// Writes the text at `first` (room for SHORTEST_DECIMAL_CHARS) and returns its end.
char* write_shortest_decimal(char* first, double value);

}  // namespace specx
