#include "specx-dat/commands.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "specx-dat/atomic_weights.h"
#include "specx-dat/command_options.h"
#include "specx-dat/data_file_scan.h"
#include "specx-dat/message_text.h"

namespace specx {
namespace {

const char CHECK_HELP[] =
    "usage: specx-dat check FILE\n"
    "\n"
    "Verifies the data file FILE (\"-\": standard input) as specx reads it: the record\n"
    "framing, the end mark right after the last species and nothing after it, ascending\n"
    "byte order of names, unique names and table codes, and the data file rules for\n"
    "every species: a name not blank and without control bytes, a table code other\n"
    "than 0, a finite molecular weight above 0, a finite heat of formation, 1 to 10\n"
    "elements, each symbol upper case and blank-padded (\"C \", \"AL\") and given once, with\n"
    "finite moles other than 0. Prints each problem with the species' position (1-based),\n"
    "byte offset and name, and exits with status 1 when there is any; otherwise prints\n"
    "\"ok: N species\". A molecular weight more than 1 % away from the one its composition\n"
    "gives (where every element has a standard atomic weight) is a warning only.\n"
    "At most 1000 problems and warnings are listed; the count covers all.\n"
    "\n"
    "options:\n"
    "  -h, --help   this text\n";

constexpr uint64_t LISTED_AT_MOST = 1000;
constexpr double WEIGHT_TOLERANCE = 0.01;

// A name as four words of its bytes in memory order (0-7, 8-15, 16-23, then 24-28 and
// three zeros), so that names compare a word at a time. The check keeps the previous
// name so, stored and loaded whole: a load of part of an earlier, differently divided
// store would wait for it.
struct NameWords {
  uint64_t word[4];
};

constexpr uint64_t LAST_WORD_BYTES = std::endian::native == std::endian::little
                                         ? 0x000000FFFFFFFFFFull
                                         : 0xFFFFFFFFFF000000ull;

// From a name followed by at least 3 more readable bytes (a first record's data).
NameWords words_of_record_name(const uint8_t* name) {
  NameWords words;
  std::memcpy(words.word, name, sizeof words.word);
  words.word[3] &= LAST_WORD_BYTES;
  return words;
}

NameWords words_of_name(const char* name) {
  NameWords words{};
  std::memcpy(words.word, name, NAME_LENGTH);
  return words;
}

// Whether `first` sorts before `second` in byte order.
bool name_before(const NameWords& first, const NameWords& second) {
  for (int k = 0; k < 4; ++k) {
    uint64_t a = first.word[k];
    uint64_t b = second.word[k];
    if (a != b) {
      if constexpr (std::endian::native == std::endian::little) {
        a = __builtin_bswap64(a);
        b = __builtin_bswap64(b);
      }
      return a < b;
    }
  }
  return false;
}

std::string weight_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// The check of one file: what it has found so far, and the state across species that
// name order and the table codes need.
struct Checker {
  explicit Checker(std::ostream& stream) : out(stream) {}

  std::ostream& out;
  uint64_t problems = 0;
  uint64_t warnings = 0;
  uint64_t listed = 0;
  TableCodesSeen codes;
  std::vector<uint64_t> code_first_position = std::vector<uint64_t>(65536, 0);
  NameWords previous{};   // the previous species' name

  // Whether the next report is listed; past the limit it is only counted.
  bool listing() {
    if (listed == LISTED_AT_MOST) out << "(further problems are counted, not listed)\n";
    return listed++ < LISTED_AT_MOST;
  }
  void report(const std::string& line) { out << escaped(line) << "\n"; }

  // The usual species, checked where it lies: true when it breaks no rule, stands after
  // the previous name, weighs what its composition gives and has a new table code (or,
  // once problems are no longer listed, a used one as its only problem, then counted).
  // Otherwise the caller takes it into a record for check_record, which finds the same
  // and says what is wrong.
  bool usual_species_passes(const DataFileScan& scan, const SpeciesBytes& bytes) {
    const NameWords name = words_of_record_name(bytes.header);
    if (!(scan.position == 1 || name_before(previous, name)) ||
        !species_bytes_sound(bytes.header, bytes.element_count, bytes.pairs)) {
      return false;
    }
    const double computed = composition_weight_of_pairs(bytes.pairs, bytes.element_count);
    if (computed > 0.0 &&
        std::fabs(molecular_weight_of(bytes) - computed) > WEIGHT_TOLERANCE * computed) {
      return false;
    }
    const int16_t table_code = table_code_of(bytes);
    if (codes.add(table_code)) {
      code_first_position[static_cast<uint16_t>(table_code)] = scan.position;
    } else if (listed > LISTED_AT_MOST) {
      ++problems;
      ++listed;
    } else {
      return false;
    }
    previous = name;
    return true;
  }

  static float molecular_weight_of(const SpeciesBytes& bytes) {
    const uint8_t* at = bytes.header + MOLECULAR_WEIGHT_OFFSET;
    const uint32_t bits = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                          static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return std::bit_cast<float>(bits);
  }
  static int16_t table_code_of(const SpeciesBytes& bytes) {
    const uint8_t* at = bytes.header + TABLE_CODE_OFFSET;
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
  }

  // Every problem of the species just read into scan.species, listed with its position,
  // name and byte offset.
  void check_record(const DataFileScan& scan) {
    const SpeciesRecord& one = scan.species;
    const uint64_t position = scan.position;
    // `text` is made only for a problem that is listed.
    auto problem = [&](auto text, bool warning = false) {
      ++(warning ? warnings : problems);
      if (!listing()) return;
      report("species " + std::to_string(position) + " \"" + trimmed_name(one.name) +
             "\" at byte " + std::to_string(scan.offset) + ": " + (warning ? "warning: " : "") +
             std::string(text()));
    };
    char previous_name[NAME_LENGTH];
    std::memcpy(previous_name, previous.word, NAME_LENGTH);
    if (position > 1) {
      // In name order a name used twice stands next to itself.
      const int order = std::memcmp(previous_name, one.name, NAME_LENGTH);
      if (order == 0) {
        problem([&] { return "name used before, by species " + std::to_string(position - 1); });
      } else if (order > 0) {
        problem([&] {
          return "out of name order: sorts before species " + std::to_string(position - 1) +
                 " \"" + trimmed_name(previous_name) + "\"";
        });
      }
    }
    previous = words_of_name(one.name);
    const bool sound = species_sound(one);
    if (!sound) {
      for (const std::string& fault : species_faults(one)) problem([&] { return fault; });
    }
    const auto code_index = static_cast<uint16_t>(one.table_code);
    if (!codes.add(one.table_code)) {
      problem([&] {
        return "table code " + std::to_string(one.table_code) + " used before, by species " +
               std::to_string(code_first_position[code_index]);
      });
    } else {
      code_first_position[code_index] = position;
    }
    if (sound) {
      const double computed = composition_weight(one.symbols, one.moles, one.element_count);
      if (computed > 0.0 &&
          std::fabs(one.molecular_weight - computed) > WEIGHT_TOLERANCE * computed) {
        problem(
            [&] {
              return "molecular weight " + weight_text(one.molecular_weight) + " differs from " +
                     weight_text(computed) + ", the weight of its composition, by more than 1 %";
            },
            true);
      }
    }
  }

  // The summary line, after where the file breaks off; the exit status.
  int finish(const DataFileScan& scan, const std::string& shown) {
    const std::string end_text = scan_end_text(scan);
    if (!end_text.empty()) {
      // Listed whatever the count: where the file breaks off.
      report(shown + ": " + end_text);
      ++problems;
    }
    const bool last_unread = scan.end == ScanEnd::Cut || scan.end == ScanEnd::Damaged;
    const uint64_t read = scan.position - (last_unread && scan.position > 0 ? 1 : 0);
    const std::string warned =
        warnings == 0 ? ""
                      : ", " + std::to_string(warnings) +
                            (warnings == 1 ? " warning" : " warnings");
    if (problems > 0) {
      out << escaped(shown) << ": " << problems << (problems == 1 ? " problem" : " problems")
          << warned << " in " << read << " species read\n";
      return EXIT_FAILURE_FOUND;
    }
    out << "ok: " << read << " species" << warned << "\n";
    return EXIT_OK;
  }
};

}  // namespace

int run_check(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "check";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, CHECK_HELP, arguments, {}, parsed, out, err, status)) {
    return status;
  }
  InputFile input;
  if (!open_command_input(command, parsed.positional[0], input, err, status)) return status;

  Checker checker(out);
  DataFileScan scan;
  start_scan(scan, input.descriptor);
  for (;;) {
    SpeciesBytes bytes;
    if (next_species_in_place(scan, bytes)) {
      if (checker.usual_species_passes(scan, bytes)) continue;
      take_species_record(scan, bytes);
    } else if (!next_species(scan)) {
      break;
    }
    checker.check_record(scan);
  }
  close_input(input);
  return checker.finish(scan, shown_input(input.name));
}

}  // namespace specx
