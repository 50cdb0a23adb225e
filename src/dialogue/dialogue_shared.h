// What the screens of the dialogue share: indents, the empty line, the menu codes.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace specx {

// Indents: a run of blanks that ends without a line break, so that the message
// written next continues on the same row.
constexpr char INDENT_6[] = "      _";
constexpr char INDENT_11[] = "           _";
constexpr char INDENT_15[] = "               _";
constexpr char INDENT_20[] = "                    _";
constexpr char INDENT_25[] = "                         _";

constexpr char EMPTY_LINE[] = "<";

// Shown while the data file is read, by the search and by the removal scan.
constexpr char SEARCHING[] = "SEARCHING DATA FILE ......<";

// The drawn Enter key, "◄──┘".
#define SPECX_ENTER_KEY "\x11\xC4\xC4\xD9"

// The main menu's choices, which the driver dispatches on.
constexpr int16_t MENU_SORT = 1;
constexpr int16_t MENU_SORT_BY_ELEMENT = 2;
constexpr int16_t MENU_REVERSE = 3;
constexpr int16_t MENU_DISPLAY = 4;
constexpr int16_t MENU_ELIMINATE = 5;
constexpr int16_t MENU_REMOVE = 6;
constexpr int16_t MENU_CUT = 7;
constexpr int16_t MENU_EXPORT = 8;
constexpr int16_t MENU_QUIT = 9;

inline void put_indented(const char* indent, const char* message) {
  put_marked_text(indent);
  put_marked_text(message);
}

inline void put_empty_lines(int lines) {
  for (int line = 0; line < lines; ++line) put_marked_text(EMPTY_LINE);
}

}  // namespace specx
