// The element search: one pass over the data file, each species read straight into
// the next free slot and kept there when its elements match the list.
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/data.h"
#include "data/data_file_reader.h"

namespace specx {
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

// The search's running state.
struct Scan {
  SpeciesTable& table;
  const ElementList& elements;
  int listed;   // n, at most MAX_ELEMENTS
  SearchMode mode;
  bool limited = false;
  int64_t species_read = 0;
  int64_t species_matched = 0;
};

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

// One species the record by record way, straight into its landing place; false at the
// end of the file.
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

// A species that the quick look accepted, while the table has room: its first record
// and its columns go into the next slot.
[[gnu::noinline]] void keep_whole_species(Scan& scan, const uint8_t* header, const uint8_t* pairs,
                                          int element_count) {
  const Landing landing = landing_for(scan.table);
  std::memcpy(landing.name, header, NAME_LENGTH);
  *landing.table_code = data_file::int16_at(header + TABLE_CODE_OFFSET);
  *landing.molecular_weight = data_file::float_at(header + MOLECULAR_WEIGHT_OFFSET);
  *landing.heat_of_formation = data_file::float_at(header + HEAT_OF_FORMATION_OFFSET);
  for (int j = 1; j <= scan.listed; ++j) landing.element_moles[j] = 0.0f;
  compare_elements<data_file::FAST_ELEMENTS>(scan, pairs, element_count, landing.element_moles);
  append_species(scan.table);
}

// The quick look at a species of the usual shape: which of its places 1..m hold one of
// the listed elements, all of them compared at once. The list is compared as COMPARED
// symbols: the listed ones, the first repeated where there are fewer (a repeat finds
// nothing new). place_bit(k) is the bit of place k in the result.
#if defined(__SSE2__) && !defined(SPECX_SCALAR_COMPARISONS)

// Two 16-byte loads cover places 1 to 3 and 4 to 6: their symbols lie at bytes 0, 6 and
// 12, the 16-bit lanes 0, 3 and 6. The second load's symbols, shifted by one lane, join
// the first's in one register (places 1 to 6 in lanes 0, 3, 6, 1, 4, 7), so that each
// listed symbol takes one comparison. In the mask, lane l gives bits 2l and 2l + 1.
constexpr int SECOND_LOAD_BYTES = 3 * data_file::COMPOSITION_PAIR_BYTES;
static_assert(data_file::FAST_ELEMENTS <= 6);
// Both loads stay inside the span that the step may read.
static_assert(data_file::HEADER_RECORD_BYTES + 3 + SECOND_LOAD_BYTES + 16 <=
              data_file::SPECIES_FAST_SPAN);

constexpr uint32_t place_bit(int k) { return 1u << (k <= 3 ? 6 * (k - 1) : 6 * (k - 4) + 2); }

template <int COMPARED>
struct ListedSymbols {
  __m128i symbol[COMPARED];
};

template <int COMPARED>
ListedSymbols<COMPARED> listed_symbols(const Scan& scan) {
  ListedSymbols<COMPARED> listed{};
  for (int j = 1; j <= COMPARED; ++j) {
    const char* symbol = scan.elements.symbol[j <= scan.listed ? j : 1];
    listed.symbol[j - 1] = _mm_set1_epi16(static_cast<short>(data_file::symbol_bits(symbol)));
  }
  return listed;
}

template <int COMPARED>
inline uint32_t listed_places(const ListedSymbols<COMPARED>& listed, const uint8_t* pairs) {
  const __m128i symbol_lanes = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
  const __m128i second =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + SECOND_LOAD_BYTES));
  const __m128i places = _mm_or_si128(_mm_and_si128(first, symbol_lanes),
                                      _mm_slli_si128(_mm_and_si128(second, symbol_lanes), 2));
  __m128i hits = _mm_cmpeq_epi16(places, listed.symbol[0]);
  for (int j = 1; j < COMPARED; ++j) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi16(places, listed.symbol[j]));
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(hits));
}

#else

constexpr uint32_t place_bit(int k) { return 1u << (k - 1); }

template <int COMPARED>
struct ListedSymbols {
  const char* symbol[COMPARED];
};

template <int COMPARED>
ListedSymbols<COMPARED> listed_symbols(const Scan& scan) {
  ListedSymbols<COMPARED> listed{};
  for (int j = 1; j <= COMPARED; ++j) {
    listed.symbol[j - 1] = scan.elements.symbol[j <= scan.listed ? j : 1];
  }
  return listed;
}

template <int COMPARED>
inline uint32_t listed_places(const ListedSymbols<COMPARED>& listed, const uint8_t* pairs) {
  uint32_t places = 0;
  for (int j = 0; j < COMPARED; ++j) {
    places |= data_file::places_holding<data_file::FAST_ELEMENTS>(pairs, listed.symbol[j]);
  }
  return places;
}

#endif

// PLACE_BITS[m]: the bits of places 1..m.
constexpr auto PLACE_BITS = [] {
  struct {
    uint32_t bits[data_file::FAST_ELEMENTS + 1];
  } table{};
  for (int m = 1; m <= data_file::FAST_ELEMENTS; ++m) {
    table.bits[m] = table.bits[m - 1] | place_bit(m);
  }
  return table;
}();

// The loop over the species, for one mode and a list compared as COMPARED symbols (0:
// an empty list, which keeps nothing). The cursor stays in registers; species of the
// usual shape are judged where they lie and written into their slot only once kept (a
// rejected one leaves nothing behind); the others go the record by record way.
template <SearchMode MODE, int COMPARED>
void search_species(Scan& scan, data_file::Cursor& cursor) {
  const auto listed = listed_symbols<COMPARED == 0 ? 1 : COMPARED>(scan);
  // Mode B keeps a species of m elements when all its places match, m from 1 to n:
  // accepted[m] is then the bits of places 1..m, else a value no comparison gives.
  struct {
    uint32_t accepted[data_file::FAST_ELEMENTS + 1];
  } strict;
  for (int m = 0; m <= data_file::FAST_ELEMENTS; ++m) {
    strict.accepted[m] = m >= 1 && m <= scan.listed ? PLACE_BITS.bits[m] : ~0u;
  }
  const uint8_t* at = cursor.at;
  const uint8_t* limit = data_file::fast_limit(cursor);
  int64_t species_read = 0;
  // Species accepted here; once the table is full they are only counted.
  int64_t species_matched = 0;
  uint32_t room = scan.table.count < MAX_SPECIES ? 1u : 0u;
  for (;;) {
    const uint8_t* header;
    const uint8_t* pairs;
    unsigned m;
    const uint8_t* next = data_file::whole_species(at, limit, header, pairs, m);
    if (next == nullptr) [[unlikely]] {
      cursor.at = at;
      scan.species_read += species_read;
      species_read = 0;
      const bool more = search_species_by_records(scan, cursor);
      at = cursor.at;
      limit = data_file::fast_limit(cursor);
      room = scan.table.count < MAX_SPECIES ? 1u : 0u;
      if (!more) break;
      continue;
    }
    at = next;
    data_file::prefetch_ahead(at);
    ++species_read;
    if (COMPARED == 0) continue;
    const uint32_t species_places = PLACE_BITS.bits[m];
    const uint32_t matched = listed_places(listed, pairs) & species_places;
    // The outcome joins the counts without a branch, which would fail to be predicted
    // wherever many species match; only a species to keep takes one. Mode B's test on
    // m is part of its table.
    uint32_t hit;
    if (MODE == SearchMode::B) {
      hit = static_cast<uint32_t>(matched == strict.accepted[m]);
    } else {
      hit = static_cast<uint32_t>(matched != 0);
    }
    species_matched += hit;
    if ((hit & room) != 0) [[unlikely]] {
      keep_whole_species(scan, header, pairs, static_cast<int>(m));
      room = scan.table.count < MAX_SPECIES ? 1u : 0u;
    }
  }
  scan.species_read += species_read;
  scan.species_matched += species_matched;
  // Every species kept was matched: any more matched than kept did not fit.
  scan.limited = scan.limited || scan.species_matched > scan.table.count;
}

// The list's length, rounded up to a number of symbols that a loop is made for.
template <SearchMode MODE>
void search_species(Scan& scan, data_file::Cursor& cursor) {
  if (scan.listed <= 0) {
    search_species<MODE, 0>(scan, cursor);
  } else if (scan.listed == 1) {
    search_species<MODE, 1>(scan, cursor);
  } else if (scan.listed == 2) {
    search_species<MODE, 2>(scan, cursor);
  } else if (scan.listed <= 4) {
    search_species<MODE, 4>(scan, cursor);
  } else if (scan.listed <= 6) {
    search_species<MODE, 6>(scan, cursor);
  } else {
    search_species<MODE, MAX_ELEMENTS>(scan, cursor);
  }
}

}  // namespace

SearchResult search_data_file(SpeciesTable& table, const ElementList& elements,
                              int16_t element_count, SearchMode mode, int16_t& sort_key) {
  Scan scan{table, elements, listed_element_count(element_count), mode};
  data_file::Cursor cursor = data_file::cursor_at_reader();
  if (mode == SearchMode::B) {
    search_species<SearchMode::B>(scan, cursor);
  } else {
    search_species<SearchMode::A>(scan, cursor);
  }
  data_file::leave_cursor(cursor);

  sort_key = SORT_BY_NAME;   // the data file holds its species in name order
  reset_order(table);
  return SearchResult{scan.limited, scan.species_read, scan.species_matched};
}

}  // namespace specx
