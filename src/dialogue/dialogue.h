// The program driver and its screens.
#pragma once

#include <cstdint>

#include "data/data.h"

namespace specx {

// Everything the driver owns for the whole run.
struct ProgramState {
  SpeciesTable table;
  ElementList elements;
  int16_t element_count;
  SearchMode search_mode;
  int16_t sort_key;
  int16_t menu_code;
  char answer_key;             // the driver's one-key answers
  ElementList removal_list;    // the elements whose species "R" removes
  int16_t removal_count;       // kept from one removal to the next
  int16_t cut_number;          // kept from one cut to the next
};

extern ProgramState program_state;

// Runs the program until it stops (which unwinds as ProgramEnd).
[[noreturn]] void run_program(ProgramState& state);

void show_title_screen();
void show_search_help();
// Returns false when the count could not be read (back to the title).
bool enter_element_list(ProgramState& state);
void read_element_symbols(ElementList& list, const int16_t& count);
void show_element_list(const ElementList& list, int16_t count);
SearchMode choose_search_mode(ProgramState& state);
void main_menu(int16_t species_count, int16_t& menu_code, int16_t& sort_key);
void display_species(const SpeciesTable& table, int16_t species_count, int16_t column_key,
                     const char* element_symbol);
void eliminate_species(ProgramState& state);
void remove_species_with_elements(ProgramState& state);
void cut_list(ProgramState& state);
// Esc ends the program; any other key rewinds the data file for a restart.
void quit_or_restart(ProgramState& state);

}  // namespace specx
