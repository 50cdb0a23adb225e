// The element search's fast path: species of the usual shape (data_file::whole_species)
// judged where they lie in the buffer, all their element places compared with the list
// at once; anything else goes the record by record way (element_search.cpp), which
// the tests hold this path to.
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "data/element_search.h"

namespace specx::element_search {
namespace {

constexpr int FAST_ELEMENTS = data_file::FAST_ELEMENTS;

// The quick look at a species: which of its places 1..m hold one of the listed
// elements. The list is compared as COMPARED symbols: the listed ones, the first
// repeated where there are fewer (a repeat finds nothing new). Layout::bit(k) is the
// bit of place k in the result.

// One comparison of a place with a symbol at a time: bit k - 1 for place k.
struct ScalarLayout {
  static constexpr uint32_t bit(int k) { return 1u << (k - 1); }
};

template <int COMPARED>
struct ScalarListed {
  using Layout = ScalarLayout;
  const char* symbol[COMPARED];

  explicit ScalarListed(const Scan& scan) {
    for (int j = 1; j <= COMPARED; ++j) {
      symbol[j - 1] = scan.elements.symbol[j <= scan.listed ? j : 1];
    }
  }
  uint32_t places(const uint8_t* pairs) const {
    uint32_t found = 0;
    for (int j = 0; j < COMPARED; ++j) {
      found |= data_file::places_holding<FAST_ELEMENTS>(pairs, symbol[j]);
    }
    return found;
  }
};

#if defined(__SSE2__)

// The species' six symbols gathered into the 16-bit lanes 0, 3, 6 (places 1 to 3) and
// 1, 4, 7 (places 4 to 6) of one register, compared with a listed symbol in every lane.
// In the mask, lane l gives bits 2l and 2l + 1.
struct LaneLayout {
  static constexpr uint32_t bit(int k) { return 1u << (k <= 3 ? 6 * (k - 1) : 6 * (k - 4) + 2); }
};

// Places 1 to 3 lie at bytes 0, 6 and 12, places 4 to 6 at 18, 24 and 30.
constexpr int SECOND_LOAD_BYTES = 3 * data_file::COMPOSITION_PAIR_BYTES;
constexpr int PAIRS_FROM_SPECIES = data_file::HEADER_RECORD_BYTES + 3;
static_assert(FAST_ELEMENTS <= 6);
// The loads stay inside the span that the step may read.
static_assert(PAIRS_FROM_SPECIES + SECOND_LOAD_BYTES + 16 <= data_file::SPECIES_FAST_SPAN);
static_assert(PAIRS_FROM_SPECIES + 32 <= data_file::SPECIES_FAST_SPAN);

// Two 16-byte loads: the second's symbols, shifted by one lane, join the first's.
template <int COMPARED>
struct Sse2Listed {
  using Layout = LaneLayout;
  __m128i symbol[COMPARED];

  explicit Sse2Listed(const Scan& scan) {
    for (int j = 1; j <= COMPARED; ++j) {
      const char* listed = scan.elements.symbol[j <= scan.listed ? j : 1];
      symbol[j - 1] = _mm_set1_epi16(static_cast<short>(data_file::symbol_bits(listed)));
    }
  }
  uint32_t places(const uint8_t* pairs) const {
    const __m128i symbol_lanes = _mm_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0);
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
    const __m128i second =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + SECOND_LOAD_BYTES));
    const __m128i gathered = _mm_or_si128(_mm_and_si128(first, symbol_lanes),
                                          _mm_slli_si128(_mm_and_si128(second, symbol_lanes), 2));
    __m128i hits = _mm_cmpeq_epi16(gathered, symbol[0]);
#pragma GCC unroll 10
    for (int j = 1; j < COMPARED; ++j) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi16(gathered, symbol[j]));
    }
    return static_cast<uint32_t>(_mm_movemask_epi8(hits));
  }
};

// One 32-byte load holds places 1 to 3 in lanes 0, 3, 6 of its low half and places 4
// to 6 in lanes 1, 4, 7 of its high half; with the halves swapped in, both halves hold
// all six, and each comparison takes two listed symbols (one a half). The two halves
// of the mask are then joined, which gives LaneLayout's bits.
template <int COMPARED>
struct Avx2Listed {
  static constexpr int REGISTERS = (COMPARED + 1) / 2;
  using Layout = LaneLayout;
  __m256i symbols[REGISTERS];

  [[gnu::target("avx2")]] explicit Avx2Listed(const Scan& scan) {
    auto listed = [&](int j) {
      const char* symbol = scan.elements.symbol[j < COMPARED && j + 1 <= scan.listed ? j + 1 : 1];
      return _mm_set1_epi16(static_cast<short>(data_file::symbol_bits(symbol)));
    };
    for (int r = 0; r < REGISTERS; ++r) {
      symbols[r] = _mm256_set_m128i(listed(r + REGISTERS), listed(r));
    }
  }
  [[gnu::target("avx2")]] uint32_t places(const uint8_t* pairs) const {
    const __m256i symbol_lanes =
        _mm256_setr_epi16(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const __m256i own = _mm256_and_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs)), symbol_lanes);
    const __m256i gathered = _mm256_or_si256(own, _mm256_permute4x64_epi64(own, 0x4E));
    __m256i hits = _mm256_cmpeq_epi16(gathered, symbols[0]);
#pragma GCC unroll 5
    for (int r = 1; r < REGISTERS; ++r) {
      hits = _mm256_or_si256(hits, _mm256_cmpeq_epi16(gathered, symbols[r]));
    }
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(hits));
    return (mask | mask >> 16) & 0xFFFFu;
  }
};

// Short lists take no more comparisons in 128-bit registers.
template <int COMPARED>
using Avx2OrSse2Listed =
    std::conditional_t<(COMPARED > 2), Avx2Listed<COMPARED>, Sse2Listed<COMPARED>>;

#endif

// The bits of places 1..m, for m = 0 to FAST_ELEMENTS.
template <class Layout>
struct PlaceBits {
  uint32_t bits[FAST_ELEMENTS + 1];
};

template <class Layout>
constexpr PlaceBits<Layout> place_bits() {
  PlaceBits<Layout> table{};
  for (int m = 1; m <= FAST_ELEMENTS; ++m) table.bits[m] = table.bits[m - 1] | Layout::bit(m);
  return table;
}

// The loop over the species, for one mode and a list compared as COMPARED symbols (0:
// an empty list, which keeps nothing). The cursor stays in registers; species of the
// usual shape are judged where they lie and written into their slot only once kept (a
// rejected one leaves nothing behind); the others go the record by record way.
template <SearchMode MODE, int COMPARED, template <int> class ListedOf>
[[gnu::always_inline]] inline void search_loop(Scan& scan, data_file::Cursor& cursor) {
  using Listed = ListedOf<COMPARED == 0 ? 1 : COMPARED>;
  static constexpr PlaceBits<typename Listed::Layout> PLACE_BITS =
      place_bits<typename Listed::Layout>();
  const Listed listed(scan);
  // Mode B keeps a species of m elements when all its places match, m from 1 to n:
  // accepted[m] is then the bits of places 1..m, else a value no comparison gives.
  struct {
    uint32_t accepted[FAST_ELEMENTS + 1];
  } strict;
  for (int m = 0; m <= FAST_ELEMENTS; ++m) {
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
    prefetch_ahead(at);
    ++species_read;
    if (COMPARED == 0) continue;
    const uint32_t matched = listed.places(pairs) & PLACE_BITS.bits[m];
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
template <SearchMode MODE, template <int> class ListedOf>
[[gnu::always_inline]] inline void search_counted(Scan& scan, data_file::Cursor& cursor) {
  if (scan.listed <= 0) {
    search_loop<MODE, 0, ListedOf>(scan, cursor);
  } else if (scan.listed == 1) {
    search_loop<MODE, 1, ListedOf>(scan, cursor);
  } else if (scan.listed == 2) {
    search_loop<MODE, 2, ListedOf>(scan, cursor);
  } else if (scan.listed <= 4) {
    search_loop<MODE, 4, ListedOf>(scan, cursor);
  } else if (scan.listed <= 6) {
    search_loop<MODE, 6, ListedOf>(scan, cursor);
  } else {
    search_loop<MODE, MAX_ELEMENTS, ListedOf>(scan, cursor);
  }
}

template <SearchMode MODE>
void search_scalar(Scan& scan, data_file::Cursor& cursor) {
  search_counted<MODE, ScalarListed>(scan, cursor);
}

#if defined(__SSE2__)
template <SearchMode MODE>
void search_sse2(Scan& scan, data_file::Cursor& cursor) {
  search_counted<MODE, Sse2Listed>(scan, cursor);
}

template <SearchMode MODE>
[[gnu::target("avx2")]] void search_avx2(Scan& scan, data_file::Cursor& cursor) {
  search_counted<MODE, Avx2OrSse2Listed>(scan, cursor);
}
#endif

template <SearchMode MODE>
void search_compared(Scan& scan, data_file::Cursor& cursor, Comparisons comparisons) {
#if defined(__SSE2__)
  if (comparisons == Comparisons::Avx2) return search_avx2<MODE>(scan, cursor);
  if (comparisons == Comparisons::Sse2) return search_sse2<MODE>(scan, cursor);
#endif
  (void)comparisons;
  search_scalar<MODE>(scan, cursor);
}

}  // namespace

bool comparisons_available(Comparisons comparisons) {
  switch (comparisons) {
    case Comparisons::Scalar:
      return true;
    case Comparisons::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Comparisons::Avx2:
#if defined(__SSE2__)
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

Comparisons fastest_comparisons() {
  if (comparisons_available(Comparisons::Avx2)) return Comparisons::Avx2;
  if (comparisons_available(Comparisons::Sse2)) return Comparisons::Sse2;
  return Comparisons::Scalar;
}

void search_species_fast(Scan& scan, data_file::Cursor& cursor, Comparisons comparisons) {
  if (!comparisons_available(comparisons)) comparisons = Comparisons::Scalar;
  if (scan.mode == SearchMode::B) {
    search_compared<SearchMode::B>(scan, cursor, comparisons);
  } else {
    search_compared<SearchMode::A>(scan, cursor, comparisons);
  }
}

}  // namespace specx::element_search
