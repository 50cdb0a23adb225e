// The element search and the removal scan over a large data file, as the program runs
// them: generates a valid file of realistic species, scans one with the program's own
// search_data_file, or reads one as plainly as can be.
//
//   scan_run generate FILE SIZE_GIB [PIECE_BYTES]
//       writes about SIZE_GIB GiB of species, in writes of PIECE_BYTES (default 1 MiB)
//   scan_run scan FILE [A|B] [ELEMENT...]  searches it (default: mode A, XE)
//   scan_run removal FILE ROUNDS   the search for RN and the removal scan over its list,
//                                  in turn, ROUNDS times; prints the median of each
//   scan_run read FILE             read() in 256 KiB pieces to the end, nothing else
//
// Generated files hold unique names in byte order (what specx-dat check asks). About
// 2% of the species contain XE, so mode A with XE keeps the table limit from shaping the
// run; mode B with AL and O is a strict search. Every 10,000th species contains RN, so
// that a search for RN lists species up to the file's last 10,000 and the removal scan
// over that list reads nearly all of the file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/data.h"
#include "data/data_file_writer.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "run/run.h"
#include "term/memory_frontend.h"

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
const char* const SPREAD_ELEMENT = "RN";
constexpr uint64_t SPREAD_EVERY = 10000;

// The stream's pending bytes go out in writes of `piece` bytes: how a file was written
// decides how the page cache holds it (small pieces, small pages), which a mapped read
// feels.
bool write_pending(DataFileStream& stream, size_t piece, bool all) {
  size_t start = 0;
  while (stream.pending.size() - start >= piece || (all && start < stream.pending.size())) {
    const size_t length = std::min(piece, stream.pending.size() - start);
    if (std::fwrite(stream.pending.data() + start, 1, length, stream.file) != length) return false;
    if (std::fflush(stream.file) != 0) return false;
    start += length;
  }
  stream.pending.erase(0, start);
  return true;
}

int generate(const char* path, double size_gib, size_t piece) {
  const uint64_t target = static_cast<uint64_t>(size_gib * 1024.0 * 1024.0 * 1024.0);
  DataFileStream stream;
  if (!open_data_file_stream(stream, path)) {
    std::fprintf(stderr, "cannot create %s\n", path);
    return 1;
  }
  std::setvbuf(stream.file, nullptr, _IONBF, 0);
  Random random{0x9E3779B97F4A7C15ull};
  uint64_t bytes = 2;
  uint64_t species_count = 0;
  uint64_t rare_count = 0;
  SpeciesRecord species{};
  while (bytes < target) {
    int m = 1 + static_cast<int>(random.below(5));
    const char* chosen[MAX_ELEMENTS];
    bool rare = random.below(50) == 0;
    const bool spread = species_count % SPREAD_EVERY == SPREAD_EVERY - 1;
    int first_common = 0;
    if (rare) chosen[first_common++] = RARE_ELEMENT;
    if (spread) {
      chosen[first_common++] = SPREAD_ELEMENT;
      if (m < first_common) m = first_common;
    }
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
    // The name: its number in the file, so that names are unique and in byte order,
    // then the formula as far as it fits and the phase.
    char name[96];
    int length = std::snprintf(name, sizeof name, "%09llu-",
                               static_cast<unsigned long long>(species_count));
    std::memset(species.symbols, ' ', sizeof species.symbols);
    for (int k = 0; k < m; ++k) {
      int moles = 1 + static_cast<int>(random.below(6));
      length += std::snprintf(name + length, sizeof name - static_cast<size_t>(length),
                              moles > 1 ? "%s%d" : "%s", chosen[k], moles);
      std::memcpy(species.symbols[k], chosen[k], std::strlen(chosen[k]));
      species.moles[k] = static_cast<float>(moles);
    }
    const char* phase = PHASES[random.below(PHASE_COUNT)];
    const int phase_length = static_cast<int>(std::strlen(phase));
    if (length + phase_length > NAME_LENGTH) length = NAME_LENGTH - phase_length;
    std::snprintf(name + length, sizeof name - static_cast<size_t>(length), "%s", phase);
    std::memset(species.name, ' ', NAME_LENGTH);
    std::memcpy(species.name, name, std::min<size_t>(std::strlen(name), NAME_LENGTH));
    species.table_code = static_cast<int16_t>(1 + random.below(30000));
    species.molecular_weight = static_cast<float>(random.below(500000)) / 1000.0f;
    species.heat_of_formation = static_cast<float>(random.below(4000000)) / 1000.0f - 3000.0f;
    species.element_count = static_cast<int16_t>(m);
    if (!write_species(stream, species) || !write_pending(stream, piece, false)) {
      std::fprintf(stderr, "cannot write %s\n", path);
      return 1;
    }
    bytes += (1 + SPECIES_HEADER_BYTES + 1) + (1 + 2 + 6 * static_cast<uint64_t>(m) + 1);
    ++species_count;
    rare_count += rare ? 1 : 0;
  }
  if (!write_pending(stream, piece, true) || !close_data_file_stream(stream)) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::printf("generated %s: %llu bytes, %llu species, %llu with %s\n", path,
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(species_count),
              static_cast<unsigned long long>(rare_count), RARE_ELEMENT);
  return 0;
}

// Opens the file as the program opens its data file (chdir to its directory and
// open_data_file) when it is named SPECX.DAT, else as the data tool does.
void open_as_the_program(const char* path) {
  std::string directory = path;
  const size_t slash = directory.rfind('/');
  const std::string name = slash == std::string::npos ? directory : directory.substr(slash + 1);
  if (name != DATA_FILE_NAME) {
    open_data_file_at(path);
    return;
  }
  if (slash != std::string::npos && chdir(directory.substr(0, slash).c_str()) != 0) {
    std::perror(path);
    std::exit(1);
  }
  open_data_file();
}

MemoryFrontend no_keys;   // the search never waits for a key

void start_machine() {
  start_memory_frontend(the_pc, no_keys);
  reset_run();
}

SpeciesTable table;

int scan(const char* path, SearchMode mode, const ElementList& elements, int16_t element_count) {
  start_machine();
  int16_t sort_key = 0;
  SearchResult result{};
  auto start = std::chrono::steady_clock::now();
  try {
    open_as_the_program(path);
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

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The search for RN, then the removal scan over its list as list editing runs it (the
// list in name order, one step of the data module per listed species), in turn.
int removal(const char* path, int rounds) {
  start_machine();
  ElementList elements{};
  std::memcpy(elements.symbol[1], SPREAD_ELEMENT, SYMBOL_LENGTH);
  std::vector<double> search_seconds;
  std::vector<double> removal_seconds;
  int16_t sort_key = 0;
  int64_t species_read = 0;
  int removed = 0;
  try {
    open_as_the_program(path);
    for (int round = 0; round < rounds; ++round) {
      rewind_data_file();
      table.count = 0;
      auto start = std::chrono::steady_clock::now();
      const SearchResult result = search_data_file(table, elements, 1, SearchMode::A, sort_key);
      auto searched = std::chrono::steady_clock::now();
      species_read = result.species_read;
      rewind_data_file();
      removed = 0;
      for (int16_t position = 1; position <= table.count; ++position) {
        int16_t species_elements = 0;
        char symbols[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
        float moles[MAX_ELEMENTS + 1];
        read_composition_of_species(table.name[table.order[position]], species_elements, symbols,
                                    moles);
        for (int k = 1; k <= species_elements; ++k) removed += symbols[k][0] == 'H' && symbols[k][1] == ' ';
      }
      auto scanned = std::chrono::steady_clock::now();
      search_seconds.push_back(std::chrono::duration<double>(searched - start).count());
      removal_seconds.push_back(std::chrono::duration<double>(scanned - searched).count());
    }
  } catch (const ProgramEnd& end) {
    std::fwrite(the_pc.end_stderr, 1, static_cast<size_t>(the_pc.end_stderr_length), stderr);
    return end.status;
  }
  const double search = median(search_seconds);
  const double scan = median(removal_seconds);
  std::printf("removal scan over %s: %d listed species (RN, mode A), %lld species in the file, "
              "%d of the listed hold H\n", path, table.count, static_cast<long long>(species_read),
              removed);
  std::printf("  median of %d rounds, in turn: search %.4f s, removal scan %.4f s, ratio %.3f\n",
              rounds, search, scan, scan / search);
  return 0;
}

// read() in 256 KiB pieces into one buffer, nothing done with the bytes.
int plain_read(const char* path) {
  static char buffer[1 << 18];
  const int descriptor = open(path, O_RDONLY);
  if (descriptor < 0) {
    std::perror(path);
    return 1;
  }
  long long total = 0;
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0) {
      std::perror(path);
      return 1;
    }
    if (got == 0) break;
    total += got;
  }
  close(descriptor);
  std::printf("read %lld bytes\n", total);
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: scan_run generate FILE SIZE_GIB [PIECE_BYTES]\n"
               "       scan_run scan FILE [A|B] [ELEMENT...]\n"
               "       scan_run removal FILE ROUNDS\n"
               "       scan_run read FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "generate") == 0) {
    double size = std::atof(argv[3]);
    const long piece = argc >= 5 ? std::atol(argv[4]) : 1L << 20;
    if (size <= 0 || piece <= 0) return usage();
    return generate(argv[2], size, static_cast<size_t>(piece));
  }
  if (argc == 4 && std::strcmp(argv[1], "removal") == 0) {
    const int rounds = std::atoi(argv[3]);
    if (rounds < 1) return usage();
    return removal(argv[2], rounds);
  }
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return plain_read(argv[2]);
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
