// The main menu and its sorting options: one valid key becomes a menu code for the
// driver; the sorting options may also set a new sort key.
#include "dialogue/dialogue.h"

#include <iterator>

#include "dialogue/dialogue_shared.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"
#include "sort/sort.h"

namespace specx {

namespace {

// Boxes 39 columns wide at column 20: the corners, 37 bars between.
#define SPECX_WIDE_BAR                                                                 \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
constexpr char WIDE_BOX_TOP[] = "\xDA" SPECX_WIDE_BAR "\xBF<";
constexpr char WIDE_BOX_BOTTOM[] = "\xC0" SPECX_WIDE_BAR "\xD9<";
constexpr char MAIN_MENU_TITLE[] = "\xB3              MAIN MENU              \xB3<";
constexpr char WIDE_BOX_EMPTY[] = "\xB3                                     \xB3<";
constexpr char SORTING_OPTIONS_TITLE[] = "\xB3           SORTING OPTIONS           \xB3<";
static_assert(sizeof WIDE_BOX_TOP - 2 == 39 && sizeof WIDE_BOX_BOTTOM - 2 == 39);
static_assert(sizeof MAIN_MENU_TITLE - 2 == 39 && sizeof WIDE_BOX_EMPTY - 2 == 39);
static_assert(sizeof SORTING_OPTIONS_TITLE - 2 == 39);

// The prompt box, 28 columns wide at column 25.
#define SPECX_NARROW_BAR                                                           \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
  "\xC4\xC4\xC4\xC4\xC4\xC4"
constexpr char PROMPT_BOX_TOP[] = "\xDA" SPECX_NARROW_BAR "\xBF<";
constexpr char PROMPT_BOX_TEXT[] = "\xB3 ENTER A LETTER FROM LIST \xB3<";
constexpr char PROMPT_BOX_BOTTOM[] = "\xC0" SPECX_NARROW_BAR "\xD9<";
static_assert(sizeof PROMPT_BOX_TOP - 2 == 28 && sizeof PROMPT_BOX_TEXT - 2 == 28);
static_assert(sizeof PROMPT_BOX_BOTTOM - 2 == 28);

// The framed count line; the bars fall under the corners of the box.
constexpr Field COUNT_LINE_FIELDS[] = {
    tab(21),  text(" \xB3     SUBSET CONTAINS "), integer_field(4), text(" SPECIES"),
    tab(60),  text("\xB3"),
};
constexpr Layout COUNT_LINE_LAYOUT = layout_of(COUNT_LINE_FIELDS);

// Options stand indented by 15: the letters at column 17, "ESC" at 15, so that the
// colons line up on column 18.
constexpr const char* MAIN_MENU_OPTIONS[] = {
    "  S: SORT LIST OF SPECIES<",
    "  D: DISPLAY LIST OF SPECIES<",
    "  E: ELIMINATE ONE OR MORE SPECIES FROM LIST<",
    "  R: REMOVE ALL SPECIES CONTAINING A GIVEN ELEMENT<",
    "  C: CUT SUBSET SIZE TO TOP `N` SPECIES<",
    "  F: CREATE AN ASCII FILE OF SPECIES IN LIST<",
    "ESC: QUIT (OR START OVER)<",
};

constexpr const char* SORTING_OPTIONS[] = {
    "  A: SORT SPECIES LIST ALPHABETICALLY<",
    "  W: SORT BY MOLECULAR WEIGHT<",
    "  H: SORT BY HEAT OF FORMATION<",
    "  M: SORT BY MOLECULES OF A GIVEN ELEMENT<",
    "  R: REVERSE ORDER OF SORT<",
    "  P: SORT BY PHASE<",
    "ESC: RETURN TO MAIN MENU<",
};

constexpr char ESC = static_cast<char>(key::esc);

void put_options(const char* const* options, size_t option_count) {
  for (size_t option = 0; option < option_count; ++option) {
    put_indented(INDENT_15, options[option]);
  }
}

void put_prompt_box() {
  put_empty_lines(3);
  put_indented(INDENT_25, PROMPT_BOX_TOP);
  put_indented(INDENT_25, PROMPT_BOX_TEXT);
  put_indented(INDENT_25, PROMPT_BOX_BOTTOM);
}

void draw_main_menu(int16_t species_count) {
  clear_screen();
  put_empty_lines(3);
  put_indented(INDENT_20, WIDE_BOX_TOP);
  put_indented(INDENT_20, MAIN_MENU_TITLE);
  put_indented(INDENT_20, WIDE_BOX_EMPTY);
  // The count line goes through the console: after a console write it lands below
  // the empty framed row, after a console read over it.
  cursor_up();
  console_write(COUNT_LINE_LAYOUT, {integer_value(species_count)});
  cursor_up();
  put_empty_lines(2);
  put_indented(INDENT_20, WIDE_BOX_BOTTOM);
  put_empty_lines(2);
  put_options(MAIN_MENU_OPTIONS, std::size(MAIN_MENU_OPTIONS));
  put_prompt_box();
}

void draw_sorting_options() {
  clear_screen();
  put_empty_lines(3);
  put_indented(INDENT_20, WIDE_BOX_TOP);
  put_indented(INDENT_20, SORTING_OPTIONS_TITLE);
  put_indented(INDENT_20, WIDE_BOX_BOTTOM);
  put_empty_lines(2);
  put_options(SORTING_OPTIONS, std::size(SORTING_OPTIONS));
  put_prompt_box();
}

// The sorting options' keys. True when a choice was made; false for ESC, back to a
// fresh main menu.
bool choose_sort_option(int16_t& menu_code, int16_t& sort_key) {
  menu_code = MENU_SORT;
  draw_sorting_options();
  for (;;) {
    char key = 0;
    read_key(key);
    switch (key) {
      case ESC: return false;
      case 'A': sort_key = SORT_BY_NAME; return true;
      case 'W': sort_key = SORT_BY_WEIGHT; return true;
      case 'H': sort_key = SORT_BY_HEAT; return true;
      case 'M': menu_code = MENU_SORT_BY_ELEMENT; return true;
      case 'R': menu_code = MENU_REVERSE; return true;
      case 'P': sort_key = SORT_BY_PHASE; return true;
      default: clear_line(); break;
    }
  }
}

}  // namespace

void main_menu(int16_t species_count, int16_t& menu_code, int16_t& sort_key) {
  for (;;) {
    draw_main_menu(species_count);
    bool redraw = false;
    while (!redraw) {
      char key = 0;
      read_key(key);
      // An empty list leaves nothing to do but quit or start over.
      if (species_count <= 0) key = ESC;
      switch (key) {
        case 'S':
          if (choose_sort_option(menu_code, sort_key)) return;
          redraw = true;
          break;
        case 'D': menu_code = MENU_DISPLAY; return;
        case 'E': menu_code = MENU_ELIMINATE; return;
        case 'R': menu_code = MENU_REMOVE; return;
        case 'C': menu_code = MENU_CUT; return;
        case 'F': menu_code = MENU_EXPORT; return;
        case ESC: menu_code = MENU_QUIT; return;
        default: clear_line(); break;
      }
    }
  }
}

}  // namespace specx
