// The element search: one pass over the data file, each species read straight into
// the next free slot and kept there when its elements match the list.
#include <bit>

#include "data/data.h"
#include "data/data_file_reader.h"

namespace specx {
namespace {

// The sort key that states "alphabetical"; the data file holds its species in name
// order, so the search's file order is that order. (The same value as the sort
// module's SORT_BY_NAME, which this module must not depend on.)
constexpr int16_t SEARCH_ORDER_SORT_KEY = 11;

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

}  // namespace

SearchResult search_data_file(SpeciesTable& table, const ElementList& elements,
                              int16_t element_count, SearchMode mode, int16_t& sort_key) {
  const int listed = element_count < MAX_ELEMENTS ? element_count : MAX_ELEMENTS;
  bool limited = false;
  int64_t species_read = 0;
  int64_t species_matched = 0;
  int16_t species_elements = 0;
  uint8_t record_space[data_file::COMPOSITION_MAX_BYTES] = {};

  data_file::Cursor cursor = data_file::cursor_at_reader();
  Landing landing = landing_for(table);
  for (;;) {
    // The listed columns, spelt out over the fixed bound so that they stay a few stores
    // rather than a call.
    float* element_moles = landing.element_moles;
#pragma GCC unroll 10
    for (int j = 1; j <= MAX_ELEMENTS; ++j) {
      if (j <= listed) element_moles[j] = 0.0f;
    }
    if (data_file::read_header(cursor, landing.name, *landing.table_code,
                               *landing.molecular_weight, *landing.heat_of_formation) == IO_END) {
      break;
    }
    // The species' elements: symbol and moles of each, k = 1 to m, in record order.
    const uint8_t* pairs = data_file::read_composition_pairs(cursor, species_elements, record_space);
    ++species_read;

    bool any_match = false;
    uint32_t matched = 0;   // bit k - 1: element k of the species is in the list
    if (mode == SearchMode::B && species_elements > listed) continue;

    // The comparisons of every element k of the species with every listed element j.
    // They are made list element by list element, all of the species' places at once;
    // where the species names one element twice, its last one sets the column, as
    // comparing in record order would leave it.
    const uint32_t species_places =
        species_elements > 0 ? (1u << species_elements) - 1 : 0u;
    const bool few_elements = species_elements <= FEW_ELEMENTS;
    for (int j = 1; j <= listed; ++j) {
      const uint32_t places =
          (few_elements ? data_file::places_holding<FEW_ELEMENTS>(pairs, elements.symbol[j])
                        : data_file::places_holding<MAX_ELEMENTS>(pairs, elements.symbol[j])) &
          species_places;
      if (places != 0) {
        const int last = std::bit_width(places) - 1;
        element_moles[j] =
            data_file::pair_moles(pairs + data_file::COMPOSITION_PAIR_BYTES * last);
        matched |= places;
        any_match = true;
      }
    }
    if (!any_match) continue;
    if (mode == SearchMode::B && matched != species_places) continue;

    ++species_matched;
    if (table.count < MAX_SPECIES) {
      append_species(table);
      landing = landing_for(table);
    } else {
      limited = true;
    }
  }
  data_file::leave_cursor(cursor);

  sort_key = SEARCH_ORDER_SORT_KEY;
  reset_order(table);
  return SearchResult{limited, species_read, species_matched};
}

}  // namespace specx
