// The program: the cycle of title, element list, search choice and search, then the
// main loop that runs each menu choice until the user quits or starts over.
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_shared.h"
#include "export/export.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"
#include "sort/sort.h"

namespace specx {

ProgramState program_state;

namespace {

constexpr char CHOICE_A[] = "A: CREATE SUBSET OF ALL SPECIES CONTAINING ELEMENTS_";
constexpr char CHOICE_A_END[] = " FROM LIST<";
constexpr char CHOICE_B[] = "B: CREATE SUBSET CONTAINING ONLY ELEMENTS FROM_";
constexpr char CHOICE_B_END[] = " LIST<";
constexpr char CHOICE_PROMPT[] = "CHOOSE `A` OR `B` (`H` FOR HELP)<";
constexpr char QUIT_QUESTION[] = "QUIT, OR RESTART PROGRAM? (ESC = `QUIT`)<";

// Shown when more species matched than the working list holds.
static_assert(MAX_SPECIES == 1800, "the notice below names the capacity");
constexpr char LIST_LIMITED[] = "LIST LIMITED TO THE FIRST 1800 MATCHING SPECIES<";
constexpr char HIT_ANY_KEY[] = "HIT ANY KEY TO CONTINUE<";

constexpr char NO_ELEMENT_SYMBOL[] = "  ";

void draw_search_choice() {
  put_empty_lines(2);
  put_marked_text(INDENT_11);
  put_marked_text(CHOICE_A);
  put_marked_text(CHOICE_A_END);
  put_marked_text(INDENT_11);
  put_marked_text(CHOICE_B);
  put_marked_text(CHOICE_B_END);
  put_empty_lines(2);
  put_indented(INDENT_11, CHOICE_PROMPT);
}

void run_search(ProgramState& state) {
  put_empty_lines(2);
  put_indented(INDENT_11, SEARCHING);
  const SearchResult result = search_data_file(state.table, state.elements, state.element_count,
                                               state.search_mode, state.sort_key);
  if (result.limited) {
    put_marked_text(EMPTY_LINE);
    put_indented(INDENT_11, LIST_LIMITED);
    put_indented(INDENT_11, HIT_ANY_KEY);
    read_key(state.answer_key);
  }
}

void run_menu_choice(ProgramState& state) {
  SpeciesTable& table = state.table;
  switch (state.menu_code) {
    case MENU_SORT_BY_ELEMENT:
      choose_sort_element(table, state.elements, state.element_count, state.sort_key);
      break;
    case MENU_REVERSE:
      reverse_order(table, table.count);
      state.sort_key = static_cast<int16_t>(-state.sort_key);
      break;
    case MENU_DISPLAY: {
      const int16_t column_key = sort_key_magnitude(state.sort_key);
      const bool element_column = column_key >= 1 && column_key <= MAX_ELEMENTS;
      display_species(table, table.count, column_key,
                      element_column ? state.elements.symbol[column_key] : NO_ELEMENT_SYMBOL);
      break;
    }
    case MENU_ELIMINATE: eliminate_species(state); break;
    case MENU_REMOVE: remove_species_with_elements(state); break;
    case MENU_CUT: cut_list(state); break;
    case MENU_EXPORT: export_species_list(table, state.elements, state.element_count); break;
    case MENU_QUIT: quit_or_restart(state); break;
    default:  // MENU_SORT, and any code the menu never gives
      sort_species(table, sort_key_magnitude(state.sort_key), table.count);
      break;
  }
}

}  // namespace

SearchMode choose_search_mode(ProgramState& state) {
  draw_search_choice();
  for (;;) {
    read_key(state.answer_key);
    switch (state.answer_key) {
      case 'A': return SearchMode::A;
      case 'B': return SearchMode::B;
      case 'H':
        show_search_help();
        clear_screen();
        draw_search_choice();
        break;
      default: clear_line(); break;
    }
  }
}

void quit_or_restart(ProgramState& state) {
  put_empty_lines(4);
  put_indented(INDENT_11, QUIT_QUESTION);
  read_key(state.answer_key);
  if (state.answer_key == static_cast<char>(key::esc)) stop_program();
  rewind_data_file();
}

[[noreturn]] void run_program(ProgramState& state) {
  open_data_file();
  for (;;) {
    show_title_screen();
    if (!enter_element_list(state)) continue;
    state.search_mode = choose_search_mode(state);
    run_search(state);

    // Every operation returns here; only the quit question leaves, for a restart.
    do {
      main_menu(state.table.count, state.menu_code, state.sort_key);
      clear_screen();
      put_empty_lines(3);
      run_menu_choice(state);
    } while (state.menu_code != MENU_QUIT);
  }
}

}  // namespace specx
