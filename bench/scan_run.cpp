// The element search over a large data file, as the program runs it: generates a file
// of realistic species, or scans one with the program's own search_data_file.
//
//   scan_run generate FILE SIZE_GIB      writes about SIZE_GIB GiB of species
//   scan_run scan FILE [A|B] [ELEMENT...]  searches it (default: mode A, XE)
//
// In generated files about 2% of the species contain XE, so mode A with XE keeps the
// table limit from shaping the run; mode B with AL and O is a strict search.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/data.h"
#include "data/data_file_writer.h"
#include "pc/pc.h"
#include "recio/recio.h"

namespace {

using namespace specx;

struct Random {
  uint64_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
  uint32_t below(uint32_t bound) { return next() % bound; }
};

const char* const COMMON_ELEMENTS[] = {"H", "O", "C", "N", "CL", "F", "S", "AL", "SI", "FE",
                                       "NA", "K", "CA", "MG", "TI", "B", "P", "CR", "NI", "CU",
                                       "ZN", "BR", "I", "LI", "BE", "MN", "CO", "ZR", "MO", "W"};
constexpr int COMMON_COUNT = sizeof COMMON_ELEMENTS / sizeof COMMON_ELEMENTS[0];
const char* const PHASES[] = {"(G)", "(CR)", "(L)", "(CR1)", "(CR2)", "(A)", ""};
constexpr int PHASE_COUNT = sizeof PHASES / sizeof PHASES[0];
const char* const RARE_ELEMENT = "XE";

int generate(const char* path, double size_gib) {
  const uint64_t target = static_cast<uint64_t>(size_gib * 1024.0 * 1024.0 * 1024.0);
  DataFileStream stream;
  if (!open_data_file_stream(stream, path)) {
    std::fprintf(stderr, "cannot create %s\n", path);
    return 1;
  }
  Random random{0x9E3779B97F4A7C15ull};
  uint64_t bytes = 2;
  uint64_t species_count = 0;
  uint64_t rare_count = 0;
  SpeciesRecord species{};
  while (bytes < target) {
    int m = 1 + static_cast<int>(random.below(5));
    const char* chosen[MAX_ELEMENTS];
    bool rare = random.below(50) == 0;
    int first_common = 0;
    if (rare) chosen[first_common++] = RARE_ELEMENT;
    for (int k = first_common; k < m; ++k) {
      const char* symbol;
      bool repeated;
      do {
        symbol = COMMON_ELEMENTS[random.below(COMMON_COUNT)];
        repeated = false;
        for (int earlier = 0; earlier < k; ++earlier) repeated = repeated || chosen[earlier] == symbol;
      } while (repeated);
      chosen[k] = symbol;
    }
    char name[64];
    int length = 0;
    std::memset(species.symbols, ' ', sizeof species.symbols);
    for (int k = 0; k < m; ++k) {
      int moles = 1 + static_cast<int>(random.below(6));
      length += std::snprintf(name + length, sizeof name - static_cast<size_t>(length),
                              moles > 1 ? "%s%d" : "%s", chosen[k], moles);
      std::memcpy(species.symbols[k], chosen[k], std::strlen(chosen[k]));
      species.moles[k] = static_cast<float>(moles);
    }
    std::snprintf(name + length, sizeof name - static_cast<size_t>(length), "%s",
                  PHASES[random.below(PHASE_COUNT)]);
    std::memset(species.name, ' ', NAME_LENGTH);
    std::memcpy(species.name, name, std::min<size_t>(std::strlen(name), NAME_LENGTH));
    species.table_code = static_cast<int16_t>(1 + random.below(30000));
    species.molecular_weight = static_cast<float>(random.below(500000)) / 1000.0f;
    species.heat_of_formation = static_cast<float>(random.below(4000000)) / 1000.0f - 3000.0f;
    species.element_count = static_cast<int16_t>(m);
    if (!write_species(stream, species)) {
      std::fprintf(stderr, "cannot write %s\n", path);
      return 1;
    }
    bytes += (1 + SPECIES_HEADER_BYTES + 1) + (1 + 2 + 6 * static_cast<uint64_t>(m) + 1);
    ++species_count;
    rare_count += rare ? 1 : 0;
  }
  if (!close_data_file_stream(stream)) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::printf("generated %s: %llu bytes, %llu species, %llu with %s\n", path,
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(species_count),
              static_cast<unsigned long long>(rare_count), RARE_ELEMENT);
  return 0;
}

int no_key(void*) { return END_OF_KEYS; }
void show_nothing(void*, const Pc&) {}
void no_bell(void*) {}

SpeciesTable table;

int scan(const char* path, SearchMode mode, const ElementList& elements, int16_t element_count) {
  the_pc.frontend = Frontend{nullptr, no_key, show_nothing, no_bell};
  reset_pc(the_pc);
  reset_record_io();
  int16_t sort_key = 0;
  SearchResult result{};
  auto start = std::chrono::steady_clock::now();
  try {
    open_data_file_at(path);
    table.count = 0;
    result = search_data_file(table, elements, element_count, mode, sort_key);
  } catch (const ProgramEnd& end) {
    std::fwrite(the_pc.end_stderr, 1, static_cast<size_t>(the_pc.end_stderr_length), stderr);
    return end.status;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("scanned %s: %lld species read, %lld matched, %d kept%s, %.3f s\n", path,
              static_cast<long long>(result.species_read),
              static_cast<long long>(result.species_matched), table.count,
              result.limited ? " (table full)" : "", seconds);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: scan_run generate FILE SIZE_GIB\n"
               "       scan_run scan FILE [A|B] [ELEMENT...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "generate") == 0) {
    double size = std::atof(argv[3]);
    if (size <= 0) return usage();
    return generate(argv[2], size);
  }
  if (argc >= 3 && std::strcmp(argv[1], "scan") == 0) {
    SearchMode mode = SearchMode::A;
    int next = 3;
    if (argc > next && (std::strcmp(argv[next], "A") == 0 || std::strcmp(argv[next], "B") == 0)) {
      mode = argv[next][0] == 'A' ? SearchMode::A : SearchMode::B;
      ++next;
    }
    ElementList elements{};
    int16_t count = 0;
    if (argc == next) {
      std::memcpy(elements.symbol[++count], RARE_ELEMENT, SYMBOL_LENGTH);
    }
    for (; next < argc && count < MAX_ELEMENTS; ++next) {
      char symbol[SYMBOL_LENGTH] = {' ', ' '};
      std::memcpy(symbol, argv[next], std::min<size_t>(std::strlen(argv[next]), SYMBOL_LENGTH));
      std::memcpy(elements.symbol[++count], symbol, SYMBOL_LENGTH);
    }
    return scan(argv[2], mode, elements, count);
  }
  return usage();
}
