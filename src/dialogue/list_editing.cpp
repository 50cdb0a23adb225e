// The three operations that shrink the working list: eliminating single species,
// removing every species that holds given elements, and cutting the list.
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_shared.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"
#include "sort/sort.h"

namespace specx {

namespace {

// A sequence number is read from at most this many digits; further ones are ignored.
constexpr int SEQUENCE_DIGITS = 4;

constexpr char ELIMINATE_PROMPT[] = "ENTER NAME OR SEQUENCE NUMBER OF SPECIES TO<";
constexpr char ELIMINATE_PROMPT_END[] = "ELIMINATE FROM LIST. (" SPECX_ENTER_KEY " FOR MENU)<";
constexpr char NOT_FOUND[] = "SPECIES NOT FOUND IN SUBSET !! _";
constexpr char CAPS_HINT[] = "(USE CAPS ONLY)_";
constexpr char REMOVAL_QUESTION[] = "HOW MANY ELEMENTS TO BE ELIMINATED FROM SUBSET?<";
constexpr char REMOVAL_LIMIT[] = "(\xF3" "10)<";
constexpr char CUT_QUESTION[] = "ENTER NUMBER OF SPECIES FOR REDUCED SUBSET<";

// The code of "Z": an entry that begins above it was most likely typed in lower case.
constexpr unsigned char LAST_CAPITAL = 90;

bool is_digit(char character) { return character >= '0' && character <= '9'; }

bool all_blank(const char* text, int length) {
  for (int k = 0; k < length; ++k) {
    if (text[k] != ' ') return false;
  }
  return true;
}

// An entry that begins with a digit is a sequence number: its digits up to the first
// blank, of which the first four count. Gives 0 when a character before the first
// blank is not a digit, which names no position.
int16_t sequence_number(const char* entry) {
  int16_t number = 0;
  for (int k = 0; k < ANSWER_LENGTH && entry[k] != ' '; ++k) {
    if (!is_digit(entry[k])) return 0;
    if (k < SEQUENCE_DIGITS) number = static_cast<int16_t>(10 * number + (entry[k] - '0'));
  }
  return number;
}

// The first position whose name is the entry: its first 29 characters are the
// name and the other 11 blanks. 0 when there is none.
int16_t position_of_name(const SpeciesTable& table, const char* entry) {
  if (!all_blank(entry + NAME_LENGTH, ANSWER_LENGTH - NAME_LENGTH)) return 0;
  for (int16_t position = 1; position <= table.count; ++position) {
    const char* name = table.name[table.order[position]];
    bool same = true;
    for (int k = 0; k < NAME_LENGTH && same; ++k) same = name[k] == entry[k];
    if (same) return position;
  }
  return 0;
}

void report_not_found(const char* entry) {
  put_marked_text(EMPTY_LINE);
  put_marked_text(INDENT_11);
  put_marked_text(NOT_FOUND);
  if (static_cast<unsigned char>(entry[0]) > LAST_CAPITAL) put_marked_text(CAPS_HINT);
  put_marked_text(EMPTY_LINE);
  beep();
}

// Drops the marked species and puts the list back in the order, and the direction,
// that the sort key records.
void sort_again(ProgramState& state) {
  SpeciesTable& table = state.table;
  compact_list(table);
  sort_species(table, sort_key_magnitude(state.sort_key), table.count);
  if (state.sort_key < 0) reverse_order(table, table.count);
}

bool holds_removed_element(const ElementList& removal_list, int16_t removal_count,
                   const char (*symbols)[SYMBOL_LENGTH], int16_t species_elements) {
  for (int16_t k = 1; k <= species_elements && k <= MAX_ELEMENTS; ++k) {
    for (int16_t j = 1; j <= removal_count && j <= MAX_ELEMENTS; ++j) {
      if (same_element(symbols[k], removal_list.symbol[j])) return true;
    }
  }
  return false;
}

}  // namespace

void eliminate_species(ProgramState& state) {
  SpeciesTable& table = state.table;
  for (;;) {
    put_marked_text(EMPTY_LINE);
    put_indented(INDENT_11, ELIMINATE_PROMPT);
    put_indented(INDENT_11, ELIMINATE_PROMPT_END);

    char entry[ANSWER_LENGTH];
    console_read_text(entry, ANSWER_LENGTH);
    if (all_blank(entry, ANSWER_LENGTH)) {
      sort_again(state);
      return;
    }

    // Marks leave every species where it stands, so all numbers typed in this visit
    // refer to the list as the last display showed it.
    const int16_t position =
        is_digit(entry[0]) ? sequence_number(entry) : position_of_name(table, entry);
    if (position >= 1 && position <= table.count) {
      mark_eliminated(table, position);
    } else {
      report_not_found(entry);
    }
  }
}

void remove_species_with_elements(ProgramState& state) {
  SpeciesTable& table = state.table;
  for (;;) {
    put_indented(INDENT_11, REMOVAL_QUESTION);
    put_indented(INDENT_11, REMOVAL_LIMIT);
    console_read_integer(state.removal_count, false);
    if (state.removal_count > MAX_ELEMENTS) state.removal_count = MAX_ELEMENTS;
    if (state.removal_count == 0) return;

    read_element_symbols(state.removal_list, state.removal_count);
    show_element_list(state.removal_list, state.removal_count);
    read_key(state.answer_key);
    if (state.answer_key == static_cast<char>(key::enter)) break;
    clear_screen();
  }

  // The table keeps only the moles of the searched elements, so each listed species'
  // full composition comes from the data file. The scan meets the species in name
  // order, the order the list is given first.
  rewind_data_file();
  state.sort_key = SORT_BY_NAME;
  sort_species(table, SORT_BY_NAME, table.count);
  put_empty_lines(2);
  put_indented(INDENT_11, SEARCHING);

  // Each step reads on to the species at the position, passing over the species of the
  // file that are not in the list by their names alone.
  int16_t species_elements = 0;
  char symbols[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
  float moles[MAX_ELEMENTS + 1];
  for (int16_t position = 1; position <= table.count; ++position) {
    read_composition_of_species(table.name[table.order[position]], species_elements, symbols,
                                moles);
    if (holds_removed_element(state.removal_list, state.removal_count, symbols, species_elements)) {
      mark_eliminated(table, position);
    }
  }
  sort_again(state);
}

void cut_list(ProgramState& state) {
  put_empty_lines(4);
  put_indented(INDENT_11, CUT_QUESTION);
  console_read_integer(state.cut_number, false);
  if (state.cut_number > state.table.count) state.cut_number = state.table.count;
  // A negative number leaves nothing to keep.
  state.table.count = state.cut_number < 0 ? 0 : state.cut_number;
}

}  // namespace specx
