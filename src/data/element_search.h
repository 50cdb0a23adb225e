// Inside the data module: the element search's parts, shared by the search
// (element_search.cpp), its fast path over species of the usual shape
// (element_search_fast.cpp) and their tests.
#pragma once

#include <cstdint>

#include "data/data.h"
#include "data/data_file_reader.h"

namespace specx::element_search {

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

// One species the record by record way, straight into its landing place (the next free
// slot, or a slot that is never kept once the table is full); false at the end of the
// file.
bool search_species_by_records(Scan& scan, data_file::Cursor& cursor);

// A species that the fast path accepted, while the table has room: its first record
// and its columns go into the next slot.
void keep_whole_species(Scan& scan, const uint8_t* header, const uint8_t* pairs,
                        int element_count);

// How the fast path compares a species' element places with the list: one at a time
// (any machine), in 128-bit registers (x86-64's baseline) or in 256-bit registers
// (where the processor has AVX2).
enum class Comparisons { Scalar, Sse2, Avx2 };

// Whether this build and processor can compare that way.
bool comparisons_available(Comparisons comparisons);
// The fastest available way, which the search uses.
Comparisons fastest_comparisons();

// The whole search from the cursor on: species of the usual shape judged where they lie,
// compared the given way; the others the record by record way.
void search_species_fast(Scan& scan, data_file::Cursor& cursor, Comparisons comparisons);

// The whole search from the cursor on, every species the record by record way.
void search_species_by_records_only(Scan& scan, data_file::Cursor& cursor);

// search_data_file with the fast path compared the given way, or (`fast` false) every
// species read record by record: for the tests that hold them to the same results.
SearchResult search_data_file_by(bool fast, Comparisons comparisons, SpeciesTable& table,
                                 const ElementList& elements, int16_t element_count,
                                 SearchMode mode, int16_t& sort_key);

}  // namespace specx::element_search
