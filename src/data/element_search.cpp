// The element search: one pass over the data file, each species read straight into
// the next free slot and kept there when its elements match the list. Species of the
// usual shape take the fast path (element_search_fast.cpp); this file holds the record
// by record way, which takes every other species and reads as the search is meant.
#include "data/element_search.h"

#include <cstring>

namespace specx::element_search {
namespace {

// Most species have at most this many elements; their comparisons look at no more
// pair places than that.
constexpr int FEW_ELEMENTS = 5;

// Where species land once every slot is taken: read and judged like the others, so
// that the search knows whether more matched, but never kept.
struct OverflowSlot {
  char name[NAME_LENGTH];
  int16_t table_code;
  float molecular_weight;
  float heat_of_formation;
  float element_moles[MAX_ELEMENTS + 1];
};

OverflowSlot overflow_slot;

// Where the next species read lands: slot count + 1 of the table, or the overflow slot
// once the table is full.
struct Landing {
  char* name;
  int16_t* table_code;
  float* molecular_weight;
  float* heat_of_formation;
  float* element_moles;
};

Landing landing_for(SpeciesTable& table) {
  const int slot = table.count + 1;
  if (slot > MAX_SPECIES) {
    return {overflow_slot.name, &overflow_slot.table_code, &overflow_slot.molecular_weight,
            &overflow_slot.heat_of_formation, overflow_slot.element_moles};
  }
  return {table.name[slot], &table.table_code[slot], &table.molecular_weight[slot],
          &table.heat_of_formation[slot], table.element_moles[slot]};
}

// The element places 1..m of a species: bit k - 1 for place k.
inline uint32_t places_of(int element_count) {
  return element_count > 0 ? (1u << element_count) - 1 : 0u;
}

// The comparisons of every element k of the species with every listed element j;
// where the species names one element twice, its last one sets the column, as
// comparing in record order would leave it. Returns the species' places that matched.
template <int PLACES>
uint32_t compare_elements(const Scan& scan, const uint8_t* pairs, int element_count,
                          float* element_moles) {
  const uint32_t species_places = places_of(element_count);
  uint32_t matched = 0;
  for (int j = 1; j <= scan.listed; ++j) {
    const uint32_t places =
        data_file::places_holding<PLACES>(pairs, scan.elements.symbol[j]) & species_places;
    if (places != 0) {
      const int last = std::bit_width(places) - 1;
      element_moles[j] = data_file::pair_moles(pairs + data_file::COMPOSITION_PAIR_BYTES * last);
      matched |= places;
    }
  }
  return matched;
}

bool accepted(SearchMode mode, int element_count, uint32_t matched) {
  if (matched == 0) return false;
  return mode != SearchMode::B || matched == places_of(element_count);
}

void keep(Scan& scan) {
  ++scan.species_matched;
  if (scan.table.count < MAX_SPECIES) {
    append_species(scan.table);
  } else {
    scan.limited = true;
  }
}

}  // namespace

[[gnu::noinline]] bool search_species_by_records(Scan& scan, data_file::Cursor& cursor) {
  const Landing landing = landing_for(scan.table);
  float* element_moles = landing.element_moles;
  for (int j = 1; j <= scan.listed; ++j) element_moles[j] = 0.0f;
  if (data_file::read_header(cursor, landing.name, *landing.table_code, *landing.molecular_weight,
                             *landing.heat_of_formation) == IO_END) {
    return false;
  }
  int16_t species_elements = 0;
  uint8_t record_space[data_file::COMPOSITION_MAX_BYTES] = {};
  const uint8_t* pairs = data_file::read_composition_pairs(cursor, species_elements, record_space);
  ++scan.species_read;
  if (scan.mode == SearchMode::B && species_elements > scan.listed) return true;
  const uint32_t matched =
      species_elements <= FEW_ELEMENTS
          ? compare_elements<FEW_ELEMENTS>(scan, pairs, species_elements, element_moles)
          : compare_elements<MAX_ELEMENTS>(scan, pairs, species_elements, element_moles);
  if (accepted(scan.mode, species_elements, matched)) keep(scan);
  return true;
}

[[gnu::noinline]] void keep_whole_species(Scan& scan, const uint8_t* header, const uint8_t* pairs,
                                          int element_count) {
  const Landing landing = landing_for(scan.table);
  std::memcpy(landing.name, header, NAME_LENGTH);
  *landing.table_code = int16_at(header + TABLE_CODE_OFFSET);
  *landing.molecular_weight = float_at(header + MOLECULAR_WEIGHT_OFFSET);
  *landing.heat_of_formation = float_at(header + HEAT_OF_FORMATION_OFFSET);
  for (int j = 1; j <= scan.listed; ++j) landing.element_moles[j] = 0.0f;
  compare_elements<data_file::FAST_ELEMENTS>(scan, pairs, element_count, landing.element_moles);
  append_species(scan.table);
}

void search_species_by_records_only(Scan& scan, data_file::Cursor& cursor) {
  while (search_species_by_records(scan, cursor)) {
  }
  scan.limited = scan.limited || scan.species_matched > scan.table.count;
}

SearchResult search_data_file_by(bool fast, Comparisons comparisons, SpeciesTable& table,
                                 const ElementList& elements, int16_t element_count,
                                 SearchMode mode, int16_t& sort_key) {
  Scan scan{table, elements, listed_element_count(element_count), mode};
  data_file::Cursor cursor = data_file::cursor_at_reader();
  if (fast) {
    search_species_fast(scan, cursor, comparisons);
  } else {
    search_species_by_records_only(scan, cursor);
  }
  data_file::leave_cursor(cursor);

  sort_key = SORT_BY_NAME;   // the data file holds its species in name order
  reset_order(table);
  return SearchResult{scan.limited, scan.species_read, scan.species_matched};
}

}  // namespace specx::element_search

namespace specx {

SearchResult search_data_file(SpeciesTable& table, const ElementList& elements,
                              int16_t element_count, SearchMode mode, int16_t& sort_key) {
  return element_search::search_data_file_by(true, element_search::fastest_comparisons(), table,
                                             elements, element_count, mode, sort_key);
}

}  // namespace specx
