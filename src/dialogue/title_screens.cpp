// The two fixed screens: the title that opens every cycle and the help for the
// search choice.
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_shared.h"
#include "screen/screen.h"

namespace specx {

namespace {

// The block letters are kept readable here: '#' stands for the shade block "▓".
// Each row is exactly 43 columns wide (the parameter's size checks it) and is written
// without a line break, the banner column following on the same row.
constexpr int LETTER_COLUMNS = 43;

struct LetterRow {
  char text[LETTER_COLUMNS + 2];   // the row, its end-of-text marker, a terminator
};

constexpr LetterRow letter_row(const char (&pattern)[LETTER_COLUMNS + 1]) {
  LetterRow row{};
  for (int column = 0; column < LETTER_COLUMNS; ++column) {
    row.text[column] = pattern[column] == '#' ? CP437_DARK_SHADE : pattern[column];
  }
  row.text[LETTER_COLUMNS] = END_OF_TEXT_MARKER;
  row.text[LETTER_COLUMNS + 1] = '\0';
  return row;
}

constexpr LetterRow TITLE_LETTERS[6] = {
    letter_row(" ######  ######   #######   ######  ##   ##"),
    letter_row("##       ##   ##  ##       ##        ## ## "),
    letter_row(" #####   ######   #####    ##         ###  "),
    letter_row("     ##  ##       ##       ##         ###  "),
    letter_row("     ##  ##       ##       ##        ## ## "),
    letter_row("######   ##       #######   ######  ##   ##"),
};

// Columns 0 to 14 of the framed rows: the left bar and 14 blanks.
constexpr char FRAME_LEFT[] = "\xBA              _";

// Columns 58 to 77: the banner, closed by the right bar.
constexpr const char* TITLE_BANNER[6] = {
    "                   \xBA<",
    " INTERACTIVE INDEX \xBA<",
    "   FOR THE KAPRA   \xBA<",
    "   THERMOCHEMICAL  \xBA<",
    "  TABLES (3RD. ED) \xBA<",
    "                   \xBA<",
};

// The top and bottom of the frame, each in two texts: the corner and 34 bars, then
// 42 bars and the other corner.
constexpr char FRAME_TOP_LEFT[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD_";
constexpr char FRAME_TOP_RIGHT[] =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xBB<";
constexpr char FRAME_BOTTOM_LEFT[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD_";
constexpr char FRAME_BOTTOM_RIGHT[] =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xBC<";

static_assert(sizeof FRAME_TOP_LEFT - 2 == 35 && sizeof FRAME_TOP_RIGHT - 2 == 43);
static_assert(sizeof FRAME_BOTTOM_LEFT - 2 == 35 && sizeof FRAME_BOTTOM_RIGHT - 2 == 43);

// The help, row by row from row 0; nullptr is an empty row. The other rows stand
// indented by 6 blanks.
constexpr const char* SEARCH_HELP[] = {
    nullptr,
    nullptr,
    nullptr,
    "OPTION `A` CAUSES THE PROGRAM TO CREATE A <",
    "LIST OF ALL SPECIES (FROM THE KAPRA TABLES) WHICH<",
    "CONTAIN ONE OR MORE OF THE PREVIOUSLY SPECIFIED <",
    "ELEMENTS. THE SPECIES IN THIS LIST MAY ALSO CONTAIN<",
    "ADDITIONAL ELEMENTS NOT EXPLICITLY ENTERED BY THE <",
    "USER. FOR EXAMPLE, IF THE ELEMENTS SPECIFIED ARE <",
    "AL AND O, THE SPECIES LIST WILL CONTAIN NOT ONLY <",
    "AL2O3, AL1O2 ETC., BUT WILL ALSO INCLUDE AL1LI1O2,<",
    "H2O1, AL1CL3 AND SO ON.<",
    nullptr,
    "CHOICE `B` CAUSES SPECX TO CREATE A LIST OF SPECIES<",
    "CONTAINING ONLY THOSE ELEMENTS EXPLICITLY SPECIFIED<",
    "BY THE USER. FOR THE ELEMENTS AL AND O, THE SPECIES<",
    "LIST RETURNED BY THE PROGRAM WILL CONTAIN AL2O3, <",
    "AL1O2, O2, O3 ETC., BUT WILL NOT CONTAIN AL1CL3,<",
    "AL1LI1O2, OR H2O1.<",
    nullptr,
    nullptr,
    "HIT ANY KEY TO CONTINUE<",
};

}  // namespace

void show_title_screen() {
  clear_screen();
  put_marked_text(FRAME_TOP_LEFT);
  put_marked_text(FRAME_TOP_RIGHT);
  for (int row = 0; row < 6; ++row) {
    put_marked_text(FRAME_LEFT);
    put_marked_text(TITLE_LETTERS[row].text);
    put_marked_text(TITLE_BANNER[row]);
  }
  put_marked_text(FRAME_BOTTOM_LEFT);
  put_marked_text(FRAME_BOTTOM_RIGHT);
}

void show_search_help() {
  clear_screen();
  for (const char* line : SEARCH_HELP) {
    if (line == nullptr) {
      put_marked_text(EMPTY_LINE);
    } else {
      put_indented(INDENT_6, line);
    }
  }
  // The key only ends the help; it is not taken as the choice.
  char help_key = 0;
  read_key(help_key);
}

}  // namespace specx
