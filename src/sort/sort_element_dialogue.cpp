// Menu code 2: which listed element to sort by. Only a symbol of the list, exactly
// as typed apart from letter case, is taken; anything else rings and asks again.
#include "recio/recio.h"
#include "screen/screen.h"
#include "sort/sort.h"

namespace specx {

namespace {


constexpr Field ELEMENT_LIST_FIELDS[] = {
    tab(10),     text(" ELEMENT LIST"), record_end(), record_end(), tab(11),
    repeat(10),  chars_field(2),        skip(3),      end_repeat(),
};
constexpr Layout ELEMENT_LIST_LAYOUT = layout_of(ELEMENT_LIST_FIELDS);

constexpr Field SORT_PROMPT_FIELDS[] = {
    record_end(), tab(10),      text(" ENTER ELEMENT TO SORT OVER"),
    record_end(), record_end(), record_end(),
    record_end(),
};
constexpr Layout SORT_PROMPT_LAYOUT = layout_of(SORT_PROMPT_FIELDS);

// The answer names the symbol when its first two characters are the symbol and the
// other 38 are blanks.
bool answer_names(const char* answer, const char* symbol) {
  if (answer[0] != symbol[0] || answer[1] != symbol[1]) return false;
  for (int k = SYMBOL_LENGTH; k < ANSWER_LENGTH; ++k) {
    if (answer[k] != ' ') return false;
  }
  return true;
}

}  // namespace

void choose_sort_element(SpeciesTable& table, const ElementList& elements,
                         int16_t element_count, int16_t& sort_key) {
  const int16_t listed = listed_element_count(element_count);
  for (;;) {
    Value symbols[MAX_ELEMENTS];
    for (int16_t k = 1; k <= listed; ++k) {
      symbols[k - 1] = chars_value(elements.symbol[k], SYMBOL_LENGTH);
    }
    console_write(ELEMENT_LIST_LAYOUT, symbols, listed);
    console_write(SORT_PROMPT_LAYOUT);

    char answer[ANSWER_LENGTH];
    console_read_text(answer, ANSWER_LENGTH);
    upcase_string(answer, SYMBOL_LENGTH);

    for (int16_t k = 1; k <= listed; ++k) {
      if (answer_names(answer, elements.symbol[k])) {
        sort_key = k;
        sort_species(table, k, table.count);
        return;
      }
    }
    beep();
    clear_screen();
    for (int blank_line = 0; blank_line < 4; ++blank_line) put_marked_text("<");
  }
}

}  // namespace specx
