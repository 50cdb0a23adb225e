// The list display: twenty species to a page, paged with N, P, T and B, left with
// Esc. The numbers shown are the sequence numbers the eliminate dialogue takes.
#include "dialogue/dialogue.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"

namespace specx {

namespace {

constexpr int16_t PAGE_ROWS = 20;
// Column keys up to this one name an element column of the table.
constexpr int16_t LAST_ELEMENT_KEY = MAX_ELEMENTS;

// Every record of the display follows a console write, so each first advances a
// line: the heading stands on row 1 and its empty record keeps row 2 blank.
constexpr Field HEADING_FIELDS[] = {
    tab(6),  text(" SPECIES"), tab(40), text("MOL. WT."), tab(50), text("HF (298)"),
    record_end(),
};
constexpr Layout HEADING_LAYOUT = layout_of(HEADING_FIELDS);

constexpr Field HEADING_WITH_MOLES_FIELDS[] = {
    tab(6),  text(" SPECIES"), tab(40), text("MOL. WT."), tab(50), text("HF (298)"),
    tab(62), text("MOLES "),   chars_field(2), record_end(),
};
constexpr Layout HEADING_WITH_MOLES_LAYOUT = layout_of(HEADING_WITH_MOLES_FIELDS);

// Without the fifth value the record ends after the heat of formation.
constexpr Field SPECIES_ROW_FIELDS[] = {
    text(" "),         integer_field(4), skip(1),           chars_field(NAME_LENGTH),
    skip(3),           fixed_field(7, 2), skip(3),          fixed_field(8, 2),
    skip(3),           fixed_field(6, 2),
};
constexpr Layout SPECIES_ROW_LAYOUT = layout_of(SPECIES_ROW_FIELDS);

constexpr Field BLANK_ROW_FIELDS[] = {text("  ")};
constexpr Layout BLANK_ROW_LAYOUT = layout_of(BLANK_ROW_FIELDS);

// The prompt on row 24, below an empty row 23.
constexpr Field PROMPT_FIELDS[] = {
    record_end(), tab(5), text(" N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU"),
};
constexpr Layout PROMPT_LAYOUT = layout_of(PROMPT_FIELDS);

// The same prompt written again in place, from row 23.
constexpr Field PROMPT_AGAIN_FIELDS[] = {
    tab(5), text(" N(EXT), P(REVIOUS), T(OP), B(OTTOM), ESC FOR MENU"),
};
constexpr Layout PROMPT_AGAIN_LAYOUT = layout_of(PROMPT_AGAIN_FIELDS);

void show_page(const SpeciesTable& table, int16_t species_count, int16_t column_key,
               const char* element_symbol, int16_t page_start) {
  const bool with_moles = column_key <= LAST_ELEMENT_KEY;
  clear_screen();
  if (with_moles) {
    console_write(HEADING_WITH_MOLES_LAYOUT, {chars_value(element_symbol, SYMBOL_LENGTH)});
  } else {
    console_write(HEADING_LAYOUT);
  }
  for (int16_t position = page_start + 1; position <= page_start + PAGE_ROWS; ++position) {
    if (position > species_count) {
      console_write(BLANK_ROW_LAYOUT);
      continue;
    }
    const int16_t slot = table.order[position];
    Value values[5] = {
        integer_value(position),
        chars_value(table.name[slot], NAME_LENGTH),
        real_value(table.molecular_weight[slot]),
        real_value(table.heat_of_formation[slot]),
        real_value(with_moles ? table.element_moles[slot][column_key] : 0.0f),
    };
    console_write(SPECIES_ROW_LAYOUT, values, with_moles ? 5 : 4);
  }
  console_write(PROMPT_LAYOUT);
}

}  // namespace

void display_species(const SpeciesTable& table, int16_t species_count, int16_t column_key,
                     const char* element_symbol) {
  // The element column exists for the keys 1 to 10; a key of 0 would name none.
  if (column_key < 1) column_key = LAST_ELEMENT_KEY + 1;
  int16_t page_start = 0;
  for (;;) {
    show_page(table, species_count, column_key, element_symbol, page_start);
    // From here on the page start points just past the page on screen.
    page_start = static_cast<int16_t>(page_start + PAGE_ROWS);

    bool next_page = false;
    while (!next_page) {
      char pressed = 0;
      read_key(pressed);
      pressed = upcase_char(pressed);
      next_page = true;
      if (pressed == 'P') {
        page_start = static_cast<int16_t>(page_start - 2 * PAGE_ROWS);
        if (page_start < 0) page_start = 0;
      } else if (pressed == 'N' || pressed == static_cast<char>(key::enter)) {
        // Already at the end of the list: show the same page again.
        if (species_count <= page_start) page_start = static_cast<int16_t>(page_start - PAGE_ROWS);
      } else if (pressed == 'T') {
        page_start = 0;
      } else if (pressed == 'B') {
        page_start = static_cast<int16_t>(species_count - PAGE_ROWS);
        if (page_start < 0) page_start = 0;
      } else if (pressed == static_cast<char>(key::esc)) {
        return;
      } else {
        clear_line();
        cursor_up();
        console_write(PROMPT_AGAIN_LAYOUT);
        next_page = false;
      }
    }
  }
}

}  // namespace specx
