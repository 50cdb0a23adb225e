// The species data file, the working species table and the element search.
#pragma once

#include <bit>
#include <cstdint>

#include "recio/recio.h"

namespace specx {

constexpr int MAX_SPECIES = 1800;
constexpr int MAX_ELEMENTS = 10;
constexpr int NAME_LENGTH = 29;
constexpr int SYMBOL_LENGTH = 2;

// ---- The working species table ------------------------------------------------------
// Slots 1..MAX_SPECIES hold species data that never moves; positions 1..count name
// slots through `order`. Index 0 of every array is unused.
struct SpeciesTable {
  char name[MAX_SPECIES + 1][NAME_LENGTH];                  // blank-padded, CP437
  float element_moles[MAX_SPECIES + 1][MAX_ELEMENTS + 1];   // column j: j-th listed element
  float molecular_weight[MAX_SPECIES + 1];
  float heat_of_formation[MAX_SPECIES + 1];
  int16_t table_code[MAX_SPECIES + 1];                      // 0 marks an eliminated species
  int16_t order[MAX_SPECIES + 1];                           // position -> slot
  int16_t count;
};

// The order the working list is in: 1..MAX_ELEMENTS by the moles of that listed
// element, or one of the keys below; a negative key is the same order reversed.
constexpr int16_t SORT_BY_NAME = 11;
constexpr int16_t SORT_BY_WEIGHT = 12;
constexpr int16_t SORT_BY_HEAT = 13;
constexpr int16_t SORT_BY_PHASE = 16;

// The order a key names, whichever its direction.
constexpr int16_t sort_key_magnitude(int16_t sort_key) {
  return sort_key < 0 ? static_cast<int16_t>(-sort_key) : sort_key;
}

// The user's element symbols, two characters each, upper case, blank-padded;
// slots 1..MAX_ELEMENTS. The count is kept beside it (below 1: empty).
struct ElementList {
  char symbol[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
};

enum class SearchMode : uint8_t { A, B };

// The slots of an ElementList that a count names (a count below 1: none), and the
// positions of the list that a species count names: what a loop over them may reach.
constexpr int16_t listed_element_count(int16_t element_count) {
  return element_count < 0 ? 0 : element_count > MAX_ELEMENTS ? MAX_ELEMENTS : element_count;
}
constexpr int16_t listed_species_count(int16_t species_count) {
  return species_count < 0 ? 0 : species_count > MAX_SPECIES ? MAX_SPECIES : species_count;
}

// The search has stored the species just read into slot count + 1 and accepts it.
void append_species(SpeciesTable& table);
void reset_order(SpeciesTable& table);
void mark_eliminated(SpeciesTable& table, int16_t position);
void compact_list(SpeciesTable& table);

// Two element symbols are equal when both bytes are.
bool same_element(const char* first, const char* second);

// ---- The data file (unit 9) --------------------------------------------------------------
constexpr char DATA_FILE_NAME[] = "SPECX.DAT";
constexpr uint8_t HEADER_BYTE = 0x4B;
constexpr uint8_t END_MARK = 0x82;
constexpr uint8_t CONTINUED_BLOCK = 0x81;
constexpr int BLOCK_DATA_BYTES = 128;
// A species' first record: the name, then the table code (int16), the molecular weight
// and the heat of formation (float), little-endian. Its second: the element count m
// (int16), then m pairs of a symbol and its moles (float).
constexpr int SPECIES_HEADER_BYTES = 39;
constexpr int TABLE_CODE_OFFSET = NAME_LENGTH;                     // 29
constexpr int MOLECULAR_WEIGHT_OFFSET = TABLE_CODE_OFFSET + 2;     // 31
constexpr int HEAT_OF_FORMATION_OFFSET = MOLECULAR_WEIGHT_OFFSET + 4;   // 35
static_assert(HEAT_OF_FORMATION_OFFSET + 4 == SPECIES_HEADER_BYTES);
constexpr int COMPOSITION_PAIR_BYTES = SYMBOL_LENGTH + 4;
constexpr int DATA_READ_BUFFER_BYTES = 1 << 18;   // 256 KiB a read

// The records' little-endian fields, read where they lie.
inline int16_t int16_at(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}
inline uint32_t uint32_at(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}
inline float float_at(const uint8_t* at) { return std::bit_cast<float>(uint32_at(at)); }

// The steps over species load the file's bytes this far ahead of where they are, so
// that the coming pages are on their way from memory while the step works (the
// hardware's own prefetching stops at page boundaries). A hint: it never faults.
constexpr int PREFETCH_BYTES = 4096;
inline void prefetch_ahead(const uint8_t* at) {
  __builtin_prefetch(
      reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(at) + PREFETCH_BYTES));
}

void open_data_file();
// The same on another path, for the data tool (the program always opens SPECX.DAT); the
// file is mapped in small windows, so that the tool's memory stays small.
void open_data_file_at(const char* path);
void rewind_data_file();
// The first record of the next species; IO_END at the end of the file.
IoStatus read_species_header(char* name, int16_t& table_code, float& molecular_weight,
                             float& heat_of_formation);
void read_species_name(char* name);
// The second record: m, then pairs 1..m into symbols[1..m] and moles[1..m] (arrays of
// MAX_ELEMENTS + 1, index 0 unused, like ElementList); no pair when m <= 0. A record
// with m > MAX_ELEMENTS stops the program as a damaged file.
void read_species_composition(int16_t& element_count, char (*symbols)[SYMBOL_LENGTH],
                              float* moles);
void skip_species_composition();
// The removal scan's step: reads on to the next species named `name` (29 characters),
// passing over the others by their names alone, and gives its composition as
// read_species_composition does. Where the file ends first, the program stops: as a
// file not in name order when it is one, else at the end of the file.
void read_composition_of_species(const char* name, int16_t& element_count,
                                 char (*symbols)[SYMBOL_LENGTH], float* moles);

// ---- The element search ---------------------------------------------------------------------
struct SearchResult {
  bool limited;   // more species matched than the table holds; the first MAX_SPECIES kept
  int64_t species_read = 0;      // species met in the data file
  int64_t species_matched = 0;   // of those, the ones the search accepted (kept or not)
};

// Fills the table from slot 1 with the matching species in file order, sets `order`
// to the identity and `sort_key` to SORT_BY_NAME. The table's count must be 0.
SearchResult search_data_file(SpeciesTable& table, const ElementList& elements,
                              int16_t element_count, SearchMode mode, int16_t& sort_key);

}  // namespace specx
