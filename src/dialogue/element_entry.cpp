// The element list dialogue: how many elements, their symbols, the list shown back
// and confirmed with Enter. The removal of list editing reuses the symbol entry and
// the list display for its own list.
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_shared.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"

namespace specx {

namespace {

constexpr char COUNT_QUESTION[] = "HOW MANY ELEMENTS SHOULD BE INCLUDED IN SEARCH?_";
constexpr char COUNT_LIMIT[] = " (\xF3 10)<";
constexpr char SYMBOL_PROMPT[] = "ENTER ELEMENTAL SYMBOLS: FOLLOW EACH WITH A_";
constexpr char SYMBOL_PROMPT_END[] = " CARRIAGE RETURN<";

// The header, then the symbols two records below it, five columns apart.
constexpr Field ELEMENT_LIST_FIELDS[] = {
    record_end(), record_end(), tab(12),         text(" ELEMENT LIST"), record_end(),
    record_end(), tab(14),      repeat(10),      chars_field(2),        skip(3),
    end_repeat(),
};
constexpr Layout ELEMENT_LIST_LAYOUT = layout_of(ELEMENT_LIST_FIELDS);

// The question, and two empty records that leave the answer's echo two rows below it.
constexpr Field LIST_QUESTION_FIELDS[] = {
    record_end(),
    tab(12),
    text(" ELEMENT LIST OK? (" SPECX_ENTER_KEY " = OK)"),
    record_end(),
    record_end(),
};
constexpr Layout LIST_QUESTION_LAYOUT = layout_of(LIST_QUESTION_FIELDS);

}  // namespace

bool enter_element_list(ProgramState& state) {
  for (;;) {
    state.table.count = 0;
    put_empty_lines(2);
    put_marked_text(INDENT_11);
    put_marked_text(COUNT_QUESTION);
    put_marked_text(COUNT_LIMIT);

    if (console_read_integer(state.element_count, true) != IO_OK) return false;
    if (state.element_count > MAX_ELEMENTS) state.element_count = MAX_ELEMENTS;

    read_element_symbols(state.elements, state.element_count);
    show_element_list(state.elements, state.element_count);
    read_key(state.answer_key);
    clear_screen();
    if (state.answer_key == static_cast<char>(key::enter)) return true;
    // Any other key rejects the list: every symbol is asked for anew.
  }
}

void read_element_symbols(ElementList& list, const int16_t& count) {
  put_empty_lines(2);
  put_marked_text(INDENT_11);
  put_marked_text(SYMBOL_PROMPT);
  put_marked_text(SYMBOL_PROMPT_END);

  const int16_t symbols = listed_element_count(count);
  for (int16_t slot = 1; slot <= symbols; ++slot) {
    console_read_text(list.symbol[slot], SYMBOL_LENGTH);
    upcase_string(list.symbol[slot], SYMBOL_LENGTH);
    // Back to the row the symbol was typed on and blank it, so that every symbol is
    // typed on the same row.
    cursor_up();
    clear_line();
  }
}

void show_element_list(const ElementList& list, int16_t count) {
  const int16_t symbols = listed_element_count(count);
  Value values[MAX_ELEMENTS];
  for (int16_t slot = 1; slot <= symbols; ++slot) {
    values[slot - 1] = chars_value(list.symbol[slot], SYMBOL_LENGTH);
  }
  console_write(ELEMENT_LIST_LAYOUT, values, symbols);
  console_write(LIST_QUESTION_LAYOUT);
}

}  // namespace specx
