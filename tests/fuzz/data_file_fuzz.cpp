// Fuzz target: the species data file reader and the element search over arbitrary
// bytes. The input is the data file. Every read is compared with a plain byte-by-byte
// reading of the record format below, so the reader's buffered fast path, its block by
// block path and the search's own loop must all agree with it. A stop with a failure
// report is a valid outcome wherever the byte-by-byte reading fails too.
//
// Each input is read as it is; an input of odd length is read a second time with its
// species moved behind a run of valid filler species, placed so that the reader's
// buffer ends inside the input's records (the second byte of the input and its last one
// choose where). That second reading costs far more, so only half the inputs get it.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/data.h"
#include "fuzz_support.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "run/run.h"

using namespace specx;
using specx::fuzz::shown;

namespace {

// ---- The record format, read byte by byte ------------------------------------------

enum class Outcome { Ok, End, Fail };

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "a record";
    case Outcome::End: return "the end of the file";
    case Outcome::Fail: return "a damaged file";
  }
  return "?";
}

struct PlainFile {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t position = 0;
  bool header_pending = true;
  int mark = 0;   // the current block's opening length byte
  int left = 0;   // its data bytes not yet taken
};

void rewind_plain(PlainFile& file) {
  file.position = 0;
  file.header_pending = true;
}

int take(PlainFile& file) { return file.position < file.size ? file.bytes[file.position++] : -1; }

Outcome open_block(PlainFile& file) {
  const int mark = take(file);
  if (mark < 0 || mark == END_MARK) return Outcome::End;
  if (mark > END_MARK) return Outcome::Fail;
  file.mark = mark;
  file.left = mark == CONTINUED_BLOCK ? BLOCK_DATA_BYTES : mark;
  return Outcome::Ok;
}

Outcome close_block(PlainFile& file) {
  const int mark = take(file);
  if (mark < 0) return Outcome::End;
  return mark == file.mark ? Outcome::Ok : Outcome::Fail;
}

Outcome begin_record(PlainFile& file) {
  if (file.header_pending) {
    file.header_pending = false;
    const int byte = take(file);
    if (byte < 0) return Outcome::End;
    if (byte != HEADER_BYTE) return Outcome::Fail;
  }
  return open_block(file);
}

Outcome take_data(PlainFile& file, uint8_t* out, int wanted) {
  while (wanted > 0) {
    if (file.left == 0) {
      const Outcome closed = close_block(file);
      if (closed != Outcome::Ok) return closed;
      if (file.mark != CONTINUED_BLOCK) return Outcome::Fail;   // shorter than its layout
      const Outcome opened = open_block(file);
      if (opened != Outcome::Ok) return opened;
      continue;
    }
    if (file.position == file.size) return Outcome::End;
    size_t chunk = static_cast<size_t>(wanted < file.left ? wanted : file.left);
    if (chunk > file.size - file.position) chunk = file.size - file.position;
    std::memcpy(out, file.bytes + file.position, chunk);
    out += chunk;
    file.position += chunk;
    wanted -= static_cast<int>(chunk);
    file.left -= static_cast<int>(chunk);
  }
  return Outcome::Ok;
}

Outcome finish_record(PlainFile& file) {
  for (;;) {
    if (file.size - file.position < static_cast<size_t>(file.left)) return Outcome::End;
    file.position += static_cast<size_t>(file.left);
    file.left = 0;
    const Outcome closed = close_block(file);
    if (closed != Outcome::Ok) return closed;
    if (file.mark != CONTINUED_BLOCK) return Outcome::Ok;
    const Outcome opened = open_block(file);
    if (opened != Outcome::Ok) return opened;
  }
}

Outcome read_plain_record(PlainFile& file, uint8_t* out, int wanted) {
  Outcome outcome = begin_record(file);
  if (outcome == Outcome::Ok) outcome = take_data(file, out, wanted);
  if (outcome == Outcome::Ok) outcome = finish_record(file);
  return outcome;
}

int16_t int16_at(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

uint32_t uint32_at(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

uint32_t bits_of(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// One species as the byte-by-byte reading finds it. Floats are kept as their bits, so
// that NaNs compare.
struct PlainSpecies {
  uint8_t header[SPECIES_HEADER_BYTES];
  int16_t element_count;
  char symbols[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
  uint32_t moles[MAX_ELEMENTS + 1];
};

Outcome plain_header(PlainFile& file, PlainSpecies& species) {
  return read_plain_record(file, species.header, SPECIES_HEADER_BYTES);
}

Outcome plain_composition(PlainFile& file, PlainSpecies& species) {
  uint8_t record[2 + 6 * MAX_ELEMENTS];
  Outcome outcome = begin_record(file);
  if (outcome == Outcome::Ok) outcome = take_data(file, record, 2);
  if (outcome != Outcome::Ok) return outcome;
  species.element_count = int16_at(record);
  if (species.element_count > MAX_ELEMENTS) return Outcome::Fail;   // no room for the pairs
  const int pairs = species.element_count > 0 ? species.element_count : 0;
  outcome = take_data(file, record + 2, 6 * pairs);
  if (outcome == Outcome::Ok) outcome = finish_record(file);
  for (int k = 1; k <= pairs; ++k) {
    const uint8_t* pair = record + 2 + 6 * (k - 1);
    species.symbols[k][0] = static_cast<char>(pair[0]);
    species.symbols[k][1] = static_cast<char>(pair[1]);
    species.moles[k] = uint32_at(pair + 2);
  }
  return outcome;
}

Outcome plain_name(PlainFile& file, uint8_t* name) {
  return read_plain_record(file, name, NAME_LENGTH);
}

Outcome plain_skip(PlainFile& file) {
  uint8_t count[2];
  return read_plain_record(file, count, 2);
}

// ---- Running the reader -----------------------------------------------------------

// Runs `body`; true when it ended the run. A stop must be the data file's failure report.
template <class Body>
bool stops(Body body, Outcome expected, const char* operation) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    const std::string report = fuzz::end_stderr_text(the_pc);
    FUZZ_CHECK(end.status == 1, std::string(operation) + ": status " + std::to_string(end.status));
    FUZZ_CHECK(report.find("run-time error F6") != std::string::npos &&
                   report.find(": READ(SPECX.DAT)") != std::string::npos,
               std::string(operation) + ": report " + shown(report));
    // An end of the file where a record must follow is reported as such; a damaged
    // file is not.
    const bool end_of_file = report.find("F6501") != std::string::npos;
    FUZZ_CHECK(expected == Outcome::Ok || end_of_file == (expected == Outcome::End),
               std::string(operation) + ": expected " + outcome_name(expected) + ", report " +
                   shown(report));
    return true;
  }
  return false;
}

void start_run() {
  reset_run();
  open_data_file();
}

constexpr char SENTINEL_SYMBOL = '\x5A';
constexpr float SENTINEL_MOLES = -12345.5f;

// The search's way of reading: headers until the end, the composition after each. Every
// species read is appended to `seen`. Returns true when the run is still going (it
// ended at the end of the file), false when it stopped.
bool read_like_search(PlainFile& file, std::vector<PlainSpecies>& seen) {
  for (size_t iteration = 0;; ++iteration) {
    FUZZ_CHECK(iteration <= file.size, "more species read than the file has bytes");
    PlainSpecies expected{};
    const Outcome header_outcome = plain_header(file, expected);
    char name[NAME_LENGTH];
    int16_t table_code = 0;
    float weight = 0.0f;
    float heat = 0.0f;
    IoStatus status = IO_OK;
    const bool stopped = stops(
        [&] { status = read_species_header(name, table_code, weight, heat); },
        header_outcome, "read_species_header");
    if (header_outcome == Outcome::Fail) {
      FUZZ_CHECK(stopped, "read_species_header went on over a damaged record, species " +
                              std::to_string(seen.size() + 1));
      return false;
    }
    FUZZ_CHECK(!stopped, "read_species_header stopped where " +
                             std::string(outcome_name(header_outcome)) + " was due, species " +
                             std::to_string(seen.size() + 1));
    if (header_outcome == Outcome::End) {
      FUZZ_CHECK(status == IO_END, "read_species_header: IO_OK at the end of the file");
      return true;
    }
    FUZZ_CHECK(status == IO_OK, "read_species_header: IO_END before species " +
                                    std::to_string(seen.size() + 1));
    FUZZ_CHECK(std::memcmp(name, expected.header, NAME_LENGTH) == 0,
               "name " + shown(name, NAME_LENGTH) + " instead of " +
                   shown(expected.header, NAME_LENGTH));
    FUZZ_CHECK(table_code == int16_at(expected.header + 29), "table code");
    FUZZ_CHECK(bits_of(weight) == uint32_at(expected.header + 31), "molecular weight");
    FUZZ_CHECK(bits_of(heat) == uint32_at(expected.header + 35), "heat of formation");

    const Outcome composition_outcome = plain_composition(file, expected);
    int16_t element_count = -999;
    char symbols[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
    float moles[MAX_ELEMENTS + 1];
    std::memset(symbols, SENTINEL_SYMBOL, sizeof symbols);
    for (float& m : moles) m = SENTINEL_MOLES;
    const bool composition_stopped =
        stops([&] { read_species_composition(element_count, symbols, moles); },
              composition_outcome, "read_species_composition");
    FUZZ_CHECK(composition_stopped == (composition_outcome != Outcome::Ok),
               "read_species_composition: " +
                   std::string(composition_stopped ? "stopped" : "went on") + " where " +
                   outcome_name(composition_outcome) + " was due");
    if (composition_stopped) return false;
    FUZZ_CHECK(element_count == expected.element_count,
               "element count " + std::to_string(element_count));
    FUZZ_CHECK(element_count <= MAX_ELEMENTS, "more pairs than the reader has room for");
    for (int k = 0; k <= MAX_ELEMENTS; ++k) {
      if (k >= 1 && k <= element_count) {
        FUZZ_CHECK(std::memcmp(symbols[k], expected.symbols[k], SYMBOL_LENGTH) == 0,
                   "symbol " + std::to_string(k));
        FUZZ_CHECK(bits_of(moles[k]) == expected.moles[k], "moles " + std::to_string(k));
      } else {
        FUZZ_CHECK(symbols[k][0] == SENTINEL_SYMBOL && symbols[k][1] == SENTINEL_SYMBOL &&
                       moles[k] == SENTINEL_MOLES,
                   "pair " + std::to_string(k) + " written though the species has " +
                       std::to_string(element_count));
      }
    }
    seen.push_back(expected);
  }
}

// The removal scan's way of reading: the name, then the rest skipped, until the run
// stops (it has no end branch, so the end of the file stops it too).
void removal_scan(PlainFile& file) {
  for (size_t iteration = 0;; ++iteration) {
    FUZZ_CHECK(iteration <= file.size, "more species scanned than the file has bytes");
    uint8_t expected_name[NAME_LENGTH];
    const Outcome name_outcome = plain_name(file, expected_name);
    char name[NAME_LENGTH];
    const bool stopped = stops([&] { read_species_name(name); }, name_outcome,
                               "read_species_name");
    FUZZ_CHECK(stopped == (name_outcome != Outcome::Ok),
               "read_species_name: " + std::string(stopped ? "stopped" : "went on") +
                   " where " + outcome_name(name_outcome) + " was due");
    if (stopped) return;
    FUZZ_CHECK(std::memcmp(name, expected_name, NAME_LENGTH) == 0,
               "scanned name " + shown(name, NAME_LENGTH));
    const Outcome skip_outcome = plain_skip(file);
    const bool skip_stopped =
        stops([] { skip_species_composition(); }, skip_outcome, "skip_species_composition");
    FUZZ_CHECK(skip_stopped == (skip_outcome != Outcome::Ok),
               "skip_species_composition: " +
                   std::string(skip_stopped ? "stopped" : "went on") + " where " +
                   outcome_name(skip_outcome) + " was due");
    if (skip_stopped) return;
  }
}

// ---- The search ---------------------------------------------------------------------

SpeciesTable table;

struct ExpectedSearch {
  bool stops = false;
  Outcome stop_cause = Outcome::Ok;   // End or Fail when it stops
  std::vector<PlainSpecies> kept;
  std::vector<std::array<uint32_t, MAX_ELEMENTS + 1>> columns;   // moles per listed element
  int64_t species_read = 0;
};

ExpectedSearch plain_search(const uint8_t* bytes, size_t size, const ElementList& elements,
                            int16_t element_count, SearchMode mode) {
  ExpectedSearch expected;
  expected.kept.reserve(size / 45);
  expected.columns.reserve(size / 45);
  PlainFile file{bytes, size};
  const int listed = element_count;
  for (;;) {
    PlainSpecies species{};
    const Outcome header = plain_header(file, species);
    if (header == Outcome::End) return expected;
    const Outcome composition =
        header == Outcome::Fail ? Outcome::Fail : plain_composition(file, species);
    if (composition != Outcome::Ok) {
      expected.stops = true;
      expected.stop_cause = composition;
      return expected;
    }
    ++expected.species_read;
    const int m = species.element_count > 0 ? species.element_count : 0;
    if (mode == SearchMode::B && species.element_count > listed) continue;
    std::array<uint32_t, MAX_ELEMENTS + 1> column;
    column.fill(bits_of(0.0f));
    bool any = false;
    bool all = true;
    for (int k = 1; k <= m; ++k) {
      bool matched = false;
      for (int j = 1; j <= listed; ++j) {
        if (std::memcmp(species.symbols[k], elements.symbol[j], SYMBOL_LENGTH) == 0) {
          column[static_cast<size_t>(j)] = species.moles[k];
          matched = true;
        }
      }
      any = any || matched;
      all = all && matched;
    }
    if (!any || (mode == SearchMode::B && !all)) continue;
    expected.kept.push_back(species);
    expected.columns.push_back(column);
  }
}

void check_search(const uint8_t* bytes, size_t size, const ElementList& elements,
                  int16_t element_count, SearchMode mode, bool& open) {
  const ExpectedSearch expected = plain_search(bytes, size, elements, element_count, mode);
  const char* mode_name = mode == SearchMode::A ? "search A" : "search B";
  if (!open) start_run();
  open = true;
  table.count = 0;
  const size_t poisoned = expected.kept.size() + 2;
  if (poisoned <= MAX_SPECIES) std::memset(table.name[poisoned], '\x7E', NAME_LENGTH);
  int16_t sort_key = -99;
  SearchResult result{};
  const bool stopped = stops(
      [&] { result = search_data_file(table, elements, element_count, mode, sort_key); },
      expected.stop_cause, mode_name);
  open = !stopped;
  FUZZ_CHECK(stopped == expected.stops,
             std::string(mode_name) + (stopped ? " stopped on a readable file"
                                               : " went on over a damaged file"));
  FUZZ_CHECK(table.count >= 0 && table.count <= MAX_SPECIES,
             std::string(mode_name) + ": count " + std::to_string(table.count));
  if (stopped) return;
  FUZZ_CHECK(table.count == static_cast<int>(expected.kept.size()),
             std::string(mode_name) + ": kept " + std::to_string(table.count) + " instead of " +
                 std::to_string(expected.kept.size()));
  FUZZ_CHECK(!result.limited, std::string(mode_name) + ": limited");
  FUZZ_CHECK(result.species_read == expected.species_read,
             std::string(mode_name) + ": species read " + std::to_string(result.species_read));
  FUZZ_CHECK(result.species_matched == static_cast<int64_t>(expected.kept.size()),
             std::string(mode_name) + ": species matched");
  FUZZ_CHECK(sort_key == 11, std::string(mode_name) + ": sort key " + std::to_string(sort_key));
  for (int position = 1; position <= table.count; ++position) {
    FUZZ_CHECK(table.order[position] == position,
               std::string(mode_name) + ": order(" + std::to_string(position) + ") = " +
                   std::to_string(table.order[position]));
    const PlainSpecies& species = expected.kept[static_cast<size_t>(position - 1)];
    FUZZ_CHECK(std::memcmp(table.name[position], species.header, NAME_LENGTH) == 0,
               std::string(mode_name) + ": name in slot " + std::to_string(position));
    FUZZ_CHECK(table.table_code[position] == int16_at(species.header + 29), "table code");
    FUZZ_CHECK(bits_of(table.molecular_weight[position]) == uint32_at(species.header + 31),
               "molecular weight");
    FUZZ_CHECK(bits_of(table.heat_of_formation[position]) == uint32_at(species.header + 35),
               "heat of formation");
    for (int j = 1; j <= element_count; ++j) {
      FUZZ_CHECK(bits_of(table.element_moles[position][j]) ==
                     expected.columns[static_cast<size_t>(position - 1)][static_cast<size_t>(j)],
                 std::string(mode_name) + ": moles of element " + std::to_string(j) +
                     " in slot " + std::to_string(position));
    }
  }
  if (poisoned <= MAX_SPECIES) {
    for (int i = 0; i < NAME_LENGTH; ++i) {
      FUZZ_CHECK(table.name[poisoned][i] == '\x7E',
                 std::string(mode_name) + ": wrote beyond the next free slot");
    }
  }
}

// ---- One data file ---------------------------------------------------------------------

void set_symbol(ElementList& list, int j, const char* symbol) {
  list.symbol[j][0] = symbol[0];
  list.symbol[j][1] = symbol[1];
}

void check_file(const uint8_t* bytes, size_t size, bool with_all_searches) {
  fuzz::write_whole_file(DATA_FILE_NAME, bytes, size);

  // Read as the search reads, then (when the run goes on) rewind and scan as the removal
  // does.
  PlainFile file{bytes, size};
  std::vector<PlainSpecies> seen;
  bool open = true;
  start_run();
  if (read_like_search(file, seen)) {
    rewind_data_file();
    rewind_plain(file);
  } else {
    // A fresh run reads a first species and rewinds before the scan.
    start_run();
    rewind_plain(file);
    PlainSpecies first{};
    const Outcome outcome = plain_header(file, first);
    char name[NAME_LENGTH];
    int16_t code;
    float weight;
    float heat;
    if (stops([&] { read_species_header(name, code, weight, heat); }, outcome,
              "read_species_header")) {
      start_run();
    } else {
      rewind_data_file();
    }
    rewind_plain(file);
  }
  removal_scan(file);
  open = false;

  // The searches, with symbols the file holds so that species match.
  const char* first_symbol = "C ";
  const char* second_symbol = "O ";
  int with_elements = 0;
  for (const PlainSpecies& species : seen) {
    if (species.element_count < 1) continue;
    if (with_elements == 0) first_symbol = species.symbols[1];
    if (with_elements == 1) second_symbol = species.symbols[species.element_count];
    if (++with_elements == 2) break;
  }
  ElementList elements{};
  set_symbol(elements, 1, first_symbol);
  set_symbol(elements, 2, second_symbol);
  set_symbol(elements, 3, "O ");
  set_symbol(elements, 4, first_symbol);   // a repeated entry gets the same moles
  check_search(bytes, size, elements, 4, SearchMode::A, open);
  if (open) rewind_data_file();
  check_search(bytes, size, elements, 3, SearchMode::B, open);
  if (with_all_searches) {
    if (open) rewind_data_file();
    check_search(bytes, size, elements, 0, SearchMode::A, open);
  }
  reset_record_io();
}

// ---- Filler ------------------------------------------------------------------------------

void put_int16(std::string& out, int16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF));
}

void put_float(std::string& out, float value) {
  const uint32_t bits = bits_of(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// One valid species of exactly `bytes` bytes (51 to 171) in canonical blocks.
void append_filler_species(std::string& out, int number, int bytes) {
  char name[NAME_LENGTH + 1];
  std::snprintf(name, sizeof name, "FILLER%-23d", number);
  out.push_back(static_cast<char>(SPECIES_HEADER_BYTES));
  out.append(name, NAME_LENGTH);
  put_int16(out, static_cast<int16_t>(number + 1));
  put_float(out, 15.999f + static_cast<float>(number));
  put_float(out, -1.5f * static_cast<float>(number));
  out.push_back(static_cast<char>(SPECIES_HEADER_BYTES));
  const int composition = bytes - (SPECIES_HEADER_BYTES + 2) - 2;   // 8 to 128 data bytes
  out.push_back(static_cast<char>(composition));
  put_int16(out, 1);
  out += "O ";
  put_float(out, static_cast<float>(number % 7));
  out.append(static_cast<size_t>(composition - 8), '\xA5');
  out.push_back(static_cast<char>(composition));
}

std::string with_filler(const uint8_t* data, size_t size) {
  const size_t tail = size - 1;   // the input without its first byte
  const size_t choice = (static_cast<size_t>(data[size - 1]) << 8) | data[size > 2 ? 1 : 0];
  const size_t inside = tail > 0 ? choice % tail : 0;   // where the buffer ends in the tail
  int filler = DATA_READ_BUFFER_BYTES - 1 - static_cast<int>(inside);
  std::string out(1, static_cast<char>(HEADER_BYTE));
  int number = 0;
  while (filler > 222) {
    append_filler_species(out, ++number, 171);
    filler -= 171;
  }
  if (filler > 171) {
    append_filler_species(out, ++number, 51);
    filler -= 51;
  }
  append_filler_species(out, ++number, filler);
  out.append(reinterpret_cast<const char*>(data) + 1, tail);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::InScratchDirectory in_scratch;
  static MemoryFrontend no_keys;   // the reader never waits for a key
  start_memory_frontend(the_pc, no_keys);
  check_file(data, size, true);
  if (size % 2 == 1) {
    const std::string moved = with_filler(data, size);
    check_file(reinterpret_cast<const uint8_t*>(moved.data()), moved.size(), false);
  }
  return 0;
}
