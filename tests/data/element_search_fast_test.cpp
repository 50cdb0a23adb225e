// The element search's fast path, in each of its ways of comparing, against the search
// that reads every species record by record: the same table, counts and failures on
// generated files of many species, whole and damaged.
#include <memory>
#include <random>

#include "data/element_search.h"
#include "data_fixtures.h"

namespace specx::testing {
namespace {

using element_search::Comparisons;

// Symbols the generated species are made of: common ones, ones that differ from them in
// one byte or by case, and odd bytes.
const char* const SYMBOL_POOL[] = {"H ", "O ", "C ", "N ", "CL", "F ", "S ", "AL", "SI", "XE",
                                   "HE", "OH", " H", "h ", "CU", "NI", "FE", "AR", "\0\0",
                                   "\xFF\xFF", "  ", "NA", "K ", "B "};

std::string pool_symbol(std::mt19937& random) {
  const auto& symbol = SYMBOL_POOL[random() % std::size(SYMBOL_POOL)];
  return std::string(symbol, SYMBOL_LENGTH);
}

// One species: mostly of the usual shape (1 to 6 elements, canonical blocks), some with
// 0 or 7 to 10 elements, repeated symbols, or records longer than their layout (some
// over two blocks).
std::string random_species(std::mt19937& random, int number) {
  const int shape = static_cast<int>(random() % 20);
  int m = 1 + static_cast<int>(random() % 6);
  if (shape == 0) m = 0;
  if (shape == 1) m = 7 + static_cast<int>(random() % 4);
  Elements elements;
  for (int k = 0; k < m; ++k) {
    std::string symbol = pool_symbol(random);
    if (shape == 2 && k > 0) symbol = elements[0].first;   // named twice
    elements.emplace_back(symbol, static_cast<float>(random() % 1000) / 8.0f);
  }
  const std::string name = "S" + std::to_string(number);
  const auto code = static_cast<int16_t>(number % 30000 + 1);
  const float weight = static_cast<float>(random() % 5000) / 16.0f;
  // Past 89 extra bytes a first record takes two blocks.
  const size_t header_extra = shape == 3 ? 1 + random() % 150 : shape == 5 ? 90 + random() % 60 : 0;
  const size_t composition_extra = shape == 4 ? 1 + random() % 150 : 0;
  return framed(header_data(name, code, weight, -1.5f * number, header_extra)) +
         framed(composition_data(elements, -1000, composition_extra));
}

std::string random_file(std::mt19937& random, int species) {
  std::string records;
  for (int n = 1; n <= species; ++n) records += random_species(random, n);
  return data_file(records);
}

struct Outcome {
  int status = 0;
  std::string report;
  SearchResult result{};
  std::unique_ptr<SpeciesTable> table = std::make_unique<SpeciesTable>();
  int16_t sort_key = 0;
};

Outcome search_by(const std::string& bytes, const ElementList& list, int16_t n, SearchMode mode,
                  bool fast, Comparisons comparisons) {
  DataFileSession session(bytes);
  Outcome outcome;
  outcome.status = run_until_end([&] {
    open_data_file();
    outcome.result = element_search::search_data_file_by(fast, comparisons, *outcome.table, list,
                                                         n, mode, outcome.sort_key);
  });
  outcome.report = end_stderr();
  return outcome;
}

void expect_same(const Outcome& expected, const Outcome& fast, int n) {
  ASSERT_EQ(fast.status, expected.status);
  EXPECT_EQ(fast.report, expected.report);
  if (expected.status != -1) return;
  EXPECT_EQ(fast.result.limited, expected.result.limited);
  EXPECT_EQ(fast.result.species_read, expected.result.species_read);
  EXPECT_EQ(fast.result.species_matched, expected.result.species_matched);
  EXPECT_EQ(fast.sort_key, expected.sort_key);
  const SpeciesTable& want = *expected.table;
  const SpeciesTable& got = *fast.table;
  ASSERT_EQ(got.count, want.count);
  for (int slot = 1; slot <= want.count; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(std::memcmp(got.name[slot], want.name[slot], NAME_LENGTH), 0);
    ASSERT_EQ(got.table_code[slot], want.table_code[slot]);
    ASSERT_EQ(std::memcmp(&got.molecular_weight[slot], &want.molecular_weight[slot], 4), 0);
    ASSERT_EQ(std::memcmp(&got.heat_of_formation[slot], &want.heat_of_formation[slot], 4), 0);
    ASSERT_EQ(std::memcmp(&got.element_moles[slot][1], &want.element_moles[slot][1],
                          sizeof(float) * n),
              0);
    ASSERT_EQ(got.order[slot], want.order[slot]);
  }
}

const Comparisons ALL_COMPARISONS[] = {Comparisons::Scalar, Comparisons::Sse2, Comparisons::Avx2};

const char* comparisons_name(Comparisons comparisons) {
  switch (comparisons) {
    case Comparisons::Scalar: return "scalar";
    case Comparisons::Sse2: return "SSE2";
    case Comparisons::Avx2: return "AVX2";
  }
  return "?";
}

// Lists of 1 to 10 elements from the pool, some with a repeat.
ElementList random_list(std::mt19937& random, int n) {
  ElementList list{};
  for (int j = 1; j <= n; ++j) {
    std::string symbol = pool_symbol(random);
    if (j > 1 && random() % 8 == 0) symbol.assign(list.symbol[1], SYMBOL_LENGTH);
    std::memcpy(list.symbol[j], symbol.data(), SYMBOL_LENGTH);
  }
  return list;
}

// Searches `bytes` with every list length and both modes, record by record and by
// each available way of comparing; all must agree.
void expect_fast_path_agrees(const std::string& bytes, std::mt19937& random) {
  int64_t matched = 0;
  int limited = 0;
  for (int n = 1; n <= MAX_ELEMENTS; ++n) {
    const ElementList list = random_list(random, n);
    for (SearchMode mode : {SearchMode::A, SearchMode::B}) {
      SCOPED_TRACE("n " + std::to_string(n) + (mode == SearchMode::A ? ", mode A" : ", mode B"));
      const Outcome expected =
          search_by(bytes, list, static_cast<int16_t>(n), mode, false, Comparisons::Scalar);
      ASSERT_EQ(expected.status, -1) << expected.report;
      matched += expected.result.species_matched;
      limited += expected.result.limited ? 1 : 0;
      for (Comparisons comparisons : ALL_COMPARISONS) {
        if (!element_search::comparisons_available(comparisons)) continue;
        SCOPED_TRACE(comparisons_name(comparisons));
        expect_same(expected,
                    search_by(bytes, list, static_cast<int16_t>(n), mode, true, comparisons), n);
      }
    }
  }
  // Lists that keep species, and some that match more than the table holds.
  EXPECT_GT(matched, 0);
  EXPECT_GT(limited, 0);
}

TEST(ElementSearchFastPath, KeepsWhatTheRecordByRecordSearchKeeps) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Enough species that common lists match more than the table holds.
    expect_fast_path_agrees(random_file(random, 4000), random);
  }
}

TEST(ElementSearchFastPath, ListsThatMatchEverythingAndNothing) {
  std::mt19937 random(7);
  const std::string bytes = random_file(random, 2500);
  ElementList everything{};
  const char* common[] = {"H ", "O ", "C ", "N ", "CL", "F ", "S ", "AL", "SI", "XE"};
  for (int j = 1; j <= MAX_ELEMENTS; ++j) std::memcpy(everything.symbol[j], common[j - 1], 2);
  ElementList nothing{};
  for (int j = 1; j <= MAX_ELEMENTS; ++j) std::memcpy(nothing.symbol[j], "ZZ", 2);
  for (const ElementList* list : {&everything, &nothing}) {
    for (int n : {1, 3, 5, 7, 10}) {
      for (SearchMode mode : {SearchMode::A, SearchMode::B}) {
        const Outcome expected =
            search_by(bytes, *list, static_cast<int16_t>(n), mode, false, Comparisons::Scalar);
        for (Comparisons comparisons : ALL_COMPARISONS) {
          if (!element_search::comparisons_available(comparisons)) continue;
          SCOPED_TRACE(std::string(comparisons_name(comparisons)) + " n " + std::to_string(n));
          expect_same(expected,
                      search_by(bytes, *list, static_cast<int16_t>(n), mode, true, comparisons),
                      n);
        }
      }
    }
  }
}

// One byte changed anywhere in the file: wherever the damage lies, the fast path stops
// (or reads on) exactly as the record by record reads do.
TEST(ElementSearchFastPath, StopsWhereTheRecordByRecordSearchStopsInDamagedFiles) {
  std::mt19937 random(11);
  int failed = 0;
  for (int round = 0; round < 60; ++round) {
    std::string bytes = random_file(random, 150);
    const size_t at = 1 + random() % (bytes.size() - 1);
    bytes[at] = static_cast<char>(random() % 4 == 0 ? random() % 256 : bytes[at] ^ (1 << (random() % 8)));
    if (random() % 5 == 0) bytes.resize(at);   // or the file cut there
    SCOPED_TRACE("round " + std::to_string(round) + ", byte " + std::to_string(at));
    const int n = 1 + static_cast<int>(random() % MAX_ELEMENTS);
    const ElementList list = random_list(random, n);
    const SearchMode mode = random() % 2 == 0 ? SearchMode::A : SearchMode::B;
    const Outcome expected =
        search_by(bytes, list, static_cast<int16_t>(n), mode, false, Comparisons::Scalar);
    if (expected.status != -1) ++failed;
    for (Comparisons comparisons : ALL_COMPARISONS) {
      if (!element_search::comparisons_available(comparisons)) continue;
      SCOPED_TRACE(comparisons_name(comparisons));
      expect_same(expected,
                  search_by(bytes, list, static_cast<int16_t>(n), mode, true, comparisons), n);
    }
  }
  // The damage must have stopped some searches, or the test shows nothing about failures.
  EXPECT_GT(failed, 5);
}

}  // namespace
}  // namespace specx::testing
