#include "specx-dat/commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "data/data.h"
#include "export/export.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "sort/sort.h"
#include "specx-dat/data_files.h"
#include "specx-dat/nasa_import.h"
#include "specx-dat/species_csv.h"

namespace specx {
namespace {

#ifndef SPECX_VERSION
#define SPECX_VERSION "unknown"
#endif

const char TOOL_HELP[] =
    "usage: specx-dat COMMAND [ARGUMENTS]\n"
    "\n"
    "Builds, checks and searches species data files (SPECX.DAT) for specx.\n"
    "\n"
    "commands:\n"
    "  import-nasa FILE -o OUT   convert a database in the NASA Glenn 9-coefficient format\n"
    "  import-csv FILE -o OUT    build a data file from CSV (sorted into name order)\n"
    "  dump FILE                 write a data file as CSV on standard output\n"
    "  check FILE                verify a data file: framing, order, names, codes, elements\n"
    "  query FILE --elements LIST --mode A|B [--sort KEY] [--reverse] [--format FORMAT]\n"
    "                            search, sort and export as specx does, for scripts\n"
    "\n"
    "options:\n"
    "  -h, --help                this text; \"specx-dat COMMAND --help\" for a command\n"
    "  --version                 the version\n"
    "\n"
    "Exit status: 0 success, 1 a failure or problems found, 2 bad arguments.\n";

const char IMPORT_NASA_HELP[] =
    "usage: specx-dat import-nasa FILE -o OUT\n"
    "\n"
    "Reads FILE, a thermodynamic database in the NASA Glenn 9-coefficient format, and\n"
    "writes the species data file OUT (replaced only once it is complete).\n"
    "\n"
    "Names: the formula from the composition, element symbols in alphabetical order,\n"
    "every count written (AL1CL3, H2O1, FE0.95O1), an ion's charge as signs (AL1+,\n"
    "AL1O2-, BE1++; the electron is E-), then the phase: (G) gas, (L) liquid, (CR)\n"
    "crystal, (CD) condensed of unstated form. Further species of the same formula and\n"
    "phase are numbered in source order after the parentheses: FE1(CR), FE1(CR)2.\n"
    "Ions keep the pseudo-element E in their composition (negative for positive ions).\n"
    "Table code: the entry's ordinal in FILE (1-based, over all entries).\n"
    "Molecular weight as given; heat of formation at 298.15 K in kJ/mol.\n"
    "\n"
    "Entries that cannot be converted (irregular records, a name used before, a name\n"
    "longer than 29 characters) are listed on standard error with the reason; the\n"
    "rest is written, in ascending byte order of name. A summary ends the list.\n"
    "\n"
    "options:\n"
    "  -o, --output OUT   the data file to write (required)\n"
    "  -h, --help         this text\n";

const char IMPORT_CSV_HELP[] =
    "usage: specx-dat import-csv FILE -o OUT\n"
    "\n"
    "Builds the species data file OUT from FILE, CSV as \"specx-dat dump\" writes it.\n"
    "The species are sorted into ascending byte order of name, the order specx needs,\n"
    "whatever their order in FILE; a name given twice is an error. Nothing is written\n"
    "when FILE has any fault; every fault is listed with its line.\n"
    "\n"
    "CSV format: the first line (after comments) is the header\n"
    "  name,table_code,molecular_weight,heat_of_formation,element_1,moles_1,...,\n"
    "  element_10,moles_10\n"
    "(one line, no blanks). Then one line per species: name (at most 29 characters),\n"
    "table code (-32768 to 32767, not 0), molecular weight, heat of formation, then\n"
    "one symbol (one or two upper-case letters) and its moles per element, at most 10\n"
    "pairs. A field holding a comma, a double quote or a line end, or beginning with a\n"
    "blank or \"#\", is enclosed in double quotes, a double quote inside written twice:\n"
    "\"CR,L\" names need them. Lines beginning with \"#\" and empty lines are comments.\n"
    "\n"
    "options:\n"
    "  -o, --output OUT   the data file to write (required)\n"
    "  -h, --help         this text\n";

const char DUMP_HELP[] =
    "usage: specx-dat dump FILE\n"
    "\n"
    "Writes the species of the data file FILE as CSV on standard output, in file order,\n"
    "in the format that import-csv reads (see \"specx-dat import-csv --help\").\n"
    "Numbers are written with the fewest digits that read back as the same 32-bit\n"
    "value: dump followed by import-csv rebuilds a data file byte for byte.\n"
    "A damaged file: the species read before the damage are written, the reader's\n"
    "report goes to standard error, and the exit status is 1.\n"
    "\n"
    "options:\n"
    "  -h, --help   this text\n";

const char CHECK_HELP[] =
    "usage: specx-dat check FILE\n"
    "\n"
    "Verifies the data file FILE as specx reads it: the record framing (through the\n"
    "program's reader), ascending byte order of names, unique names, table codes other\n"
    "than 0, 0 to 10 elements, element symbols in upper case and blank-padded (\"C \",\n"
    "\"AL\"). Prints each problem with the species' position (1-based) and name, and\n"
    "exits with status 1 when there is any; otherwise prints \"ok: N species\".\n"
    "\n"
    "options:\n"
    "  -h, --help   this text\n";

const char QUERY_HELP[] =
    "usage: specx-dat query FILE --elements LIST --mode A|B [--sort KEY] [--reverse]\n"
    "                       [--format FORMAT]\n"
    "\n"
    "Runs specx's element search on the data file FILE and writes the list on standard\n"
    "output, without the screen.\n"
    "\n"
    "options:\n"
    "  --elements LIST   up to 10 element symbols separated by commas (AL,O); letters\n"
    "                    are taken in upper case, as specx takes them\n"
    "  --mode A|B        A: species with at least one of the elements;\n"
    "                    B: species made only of the elements\n"
    "  --sort KEY        name, weight (heaviest first), heat (most negative first),\n"
    "                    phase (REF, G, L, CR,L/L,G/FL, others, none), or one of the\n"
    "                    listed elements (most moles first); without it the list is in\n"
    "                    file order, which is name order\n"
    "  --reverse         turn the list upside down after sorting\n"
    "  --format FORMAT   table (the default): specx's \"SPECIES,MW,HF\" export;\n"
    "                    solgasmix: specx's SOLGASMIX export (both byte for byte as\n"
    "                    specx writes the file, CR LF line ends);\n"
    "                    csv: the species with their whole composition, as dump\n"
    "                    writes them\n"
    "  -h, --help        this text\n"
    "\n"
    "The list holds at most 1800 species, as specx's does; a larger result is cut there\n"
    "with a message on standard error.\n";

// ---- Arguments ------------------------------------------------------------------------

struct OptionSpec {
  const char* long_name;  // without "--"
  char short_name;        // 0 for none
  bool takes_value;
};

struct ParsedArguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // by long name; flags hold ""
  bool help = false;
};

bool parse_arguments(const std::vector<std::string>& arguments,
                     const std::vector<OptionSpec>& specs, ParsedArguments& parsed,
                     std::string& error) {
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
      parsed.positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      parsed.help = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string value;
    bool value_given = false;
    if (argument.compare(0, 2, "--") == 0) {
      std::string name = argument.substr(2);
      size_t equals = name.find('=');
      if (equals != std::string::npos) {
        value = name.substr(equals + 1);
        value_given = true;
        name = name.substr(0, equals);
      }
      for (const OptionSpec& candidate : specs) {
        if (name == candidate.long_name) spec = &candidate;
      }
    } else if (argument.size() == 2) {
      for (const OptionSpec& candidate : specs) {
        if (candidate.short_name != 0 && argument[1] == candidate.short_name) spec = &candidate;
      }
    }
    if (spec == nullptr) {
      error = "unknown option " + argument;
      return false;
    }
    const std::string shown = std::string("--") + spec->long_name;
    if (!spec->takes_value && value_given) {
      error = shown + " takes no value";
      return false;
    }
    if (spec->takes_value && !value_given) {
      if (i + 1 >= arguments.size()) {
        error = shown + " needs a value";
        return false;
      }
      value = arguments[++i];
    }
    if (parsed.values.count(spec->long_name) != 0) {
      error = shown + " given twice";
      return false;
    }
    parsed.values[spec->long_name] = value;
  }
  return true;
}

int bad_arguments(const char* command, const std::string& message, std::ostream& err) {
  err << "specx-dat: " << command << ": " << message << "\n"
      << "Try 'specx-dat " << command << " --help'.\n";
  return EXIT_BAD_ARGUMENTS;
}

int failure(const char* command, const std::string& message, std::ostream& err) {
  err << "specx-dat: " << command << ": " << message << "\n";
  return EXIT_FAILURE_FOUND;
}

// Parses a command with one input file; false when the command must end with `status`.
bool parse_command(const char* command, const char* help, const std::vector<std::string>& arguments,
                   const std::vector<OptionSpec>& specs, ParsedArguments& parsed, std::ostream& out,
                   std::ostream& err, int& status) {
  std::string error;
  if (!parse_arguments(arguments, specs, parsed, error)) {
    status = bad_arguments(command, error, err);
    return false;
  }
  if (parsed.help) {
    out << help;
    status = EXIT_OK;
    return false;
  }
  if (parsed.positional.empty()) {
    status = bad_arguments(command, "missing input FILE", err);
    return false;
  }
  if (parsed.positional.size() > 1) {
    status =
        bad_arguments(command, "one input FILE only; extra argument " + parsed.positional[1], err);
    return false;
  }
  return true;
}

// The program's file opening takes a bare device name such as PRN or NUL for the device;
// the tool always means the file.
std::string file_path_for_reader(const std::string& path) {
  return dos_is_device_name(path.c_str()) ? "./" + path : path;
}

std::string trimmed_name(const char* name) {
  int length = NAME_LENGTH;
  while (length > 0 && name[length - 1] == ' ') --length;
  return std::string(name, static_cast<size_t>(length));
}

bool name_less(const SpeciesRecord& a, const SpeciesRecord& b) {
  return std::memcmp(a.name, b.name, NAME_LENGTH) < 0;
}

}  // namespace

// ---- import-nasa ------------------------------------------------------------------------

int run_import_nasa(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
  const char* command = "import-nasa";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, IMPORT_NASA_HELP, arguments, {{"output", 'o', true}}, parsed, out,
                     err, status)) {
    return status;
  }
  if (parsed.values.count("output") == 0) return bad_arguments(command, "missing -o OUT", err);
  const std::string& input = parsed.positional[0];
  const std::string& output = parsed.values["output"];

  std::string text;
  std::string message;
  if (!read_text_file(input, text, message)) return failure(command, message, err);
  NasaImport imported = import_nasa_text(text);
  for (const SkippedEntry& skipped : imported.skipped) {
    err << input << ":" << skipped.line << ": " << skipped.source_name
        << ": skipped: " << skipped.reason << "\n";
  }
  err << input << ": " << imported.entries << " entries: converted " << imported.species.size()
      << ", skipped " << imported.skipped.size() << "\n";
  if (imported.species.empty()) {
    return failure(command, input + ": no species converted; nothing written", err);
  }
  if (!write_data_file(output, imported.species, message)) return failure(command, message, err);
  return EXIT_OK;
}

// ---- import-csv -------------------------------------------------------------------------

int run_import_csv(const std::vector<std::string>& arguments, std::ostream& out,
                   std::ostream& err) {
  const char* command = "import-csv";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, IMPORT_CSV_HELP, arguments, {{"output", 'o', true}}, parsed, out, err,
                     status)) {
    return status;
  }
  if (parsed.values.count("output") == 0) return bad_arguments(command, "missing -o OUT", err);
  const std::string& input = parsed.positional[0];
  const std::string& output = parsed.values["output"];

  std::string text;
  std::string message;
  if (!read_text_file(input, text, message)) return failure(command, message, err);
  std::vector<SpeciesRecord> species;
  std::vector<int> lines;
  std::vector<std::string> errors;
  bool good = read_csv(text, species, lines, errors);

  // Name order, the order the program's search and removal scan rely on.
  std::vector<size_t> order(species.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return name_less(species[a], species[b]); });
  std::vector<SpeciesRecord> sorted;
  for (size_t k = 0; k < order.size(); ++k) {
    const SpeciesRecord& one = species[order[k]];
    if (k > 0 && std::memcmp(one.name, species[order[k - 1]].name, NAME_LENGTH) == 0) {
      errors.push_back("line " + std::to_string(lines[order[k]]) + ": name " +
                       trimmed_name(one.name) + " given before, at line " +
                       std::to_string(lines[order[k - 1]]));
      good = false;
    }
    sorted.push_back(one);
  }
  if (!good) {
    for (const std::string& error : errors) err << input << ": " << error << "\n";
    return failure(command,
                   input + ": " + std::to_string(errors.size()) +
                       (errors.size() == 1 ? " fault" : " faults") + "; nothing written",
                   err);
  }
  if (!write_data_file(output, sorted, message)) return failure(command, message, err);
  return EXIT_OK;
}

// ---- dump --------------------------------------------------------------------------------

// Reads a whole data file given on the command line; false, with the failure's status,
// when it is missing, unreadable or cannot be opened. A reader that stops part way
// leaves the species before the fault in `contents`, for the caller to report.
bool read_input_file(const char* command, const std::string& input, DataFileContents& contents,
                     std::ostream& err, int& status) {
  std::string message;
  if (!input_file_readable(input, message)) {
    status = failure(command, message, err);
    return false;
  }
  contents = read_data_file(file_path_for_reader(input));
  if (contents.stop == ReadStop::OpenFailed) {
    status = failure(command, input + ": " + contents.report, err);
    return false;
  }
  return true;
}

int run_dump(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "dump";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, DUMP_HELP, arguments, {}, parsed, out, err, status)) {
    return status;
  }
  const std::string& input = parsed.positional[0];
  DataFileContents contents;
  if (!read_input_file(command, input, contents, err, status)) return status;
  out << csv_text(contents.species);
  if (contents.stop != ReadStop::None) {
    return failure(command,
                   input + ": the reader stopped after species " +
                       std::to_string(contents.species.size()) + ": " + contents.report,
                   err);
  }
  return EXIT_OK;
}

// ---- check -------------------------------------------------------------------------------

int run_check(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "check";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, CHECK_HELP, arguments, {}, parsed, out, err, status)) {
    return status;
  }
  const std::string& input = parsed.positional[0];
  DataFileContents contents;
  if (!read_input_file(command, input, contents, err, status)) return status;

  int problems = 0;
  auto problem = [&](size_t position, const std::string& name, const std::string& text) {
    out << "species " << position << " \"" << name << "\": " << text << "\n";
    ++problems;
  };
  std::map<std::string, size_t> first_position;
  const std::vector<SpeciesRecord>& species = contents.species;
  for (size_t k = 0; k < species.size(); ++k) {
    const SpeciesRecord& one = species[k];
    const size_t position = k + 1;
    const std::string name = trimmed_name(one.name);
    const std::string full_name(one.name, NAME_LENGTH);
    auto earlier = first_position.find(full_name);
    if (earlier != first_position.end()) {
      problem(position, name, "name used before, by species " + std::to_string(earlier->second));
    } else {
      first_position[full_name] = position;
      if (k > 0 && std::memcmp(species[k - 1].name, one.name, NAME_LENGTH) > 0) {
        problem(position, name,
                "out of name order: sorts before species " + std::to_string(position - 1) + " \"" +
                    trimmed_name(species[k - 1].name) + "\"");
      }
    }
    if (one.table_code == 0) {
      problem(position, name, "table code 0 (the program would drop it as eliminated)");
    }
    if (one.element_count < 0) {
      problem(position, name,
              "element count " + std::to_string(one.element_count) + " is negative");
    }
    for (int e = 0; e < one.element_count && e < MAX_ELEMENTS; ++e) {
      const char* symbol = one.symbols[e];
      bool upper_first = symbol[0] >= 'A' && symbol[0] <= 'Z';
      bool upper_or_blank_second = (symbol[1] >= 'A' && symbol[1] <= 'Z') || symbol[1] == ' ';
      if (!upper_first || !upper_or_blank_second) {
        problem(position, name,
                "element " + std::to_string(e + 1) + " symbol \"" +
                    std::string(symbol, SYMBOL_LENGTH) + "\" is not upper case and blank-padded");
      }
    }
  }
  if (contents.stop == ReadStop::InComposition) {
    // Its first record was read; its composition breaks the file.
    out << "species " << species.size() + 1 << " \"" << contents.stopped_name
        << "\": composition unreadable, the check stops: " << contents.report << "\n";
    ++problems;
  } else if (contents.stop != ReadStop::None) {
    out << "species " << species.size() + 1
        << ": first record unreadable, the check stops: " << contents.report << "\n";
    ++problems;
  }
  if (problems > 0) {
    out << input << ": " << problems << (problems == 1 ? " problem" : " problems") << " in "
        << species.size() << " species read\n";
    return EXIT_FAILURE_FOUND;
  }
  out << "ok: " << species.size() << " species\n";
  return EXIT_OK;
}

// ---- query -------------------------------------------------------------------------------

namespace {

bool same_header(const SpeciesTable& table, int slot, const SpeciesRecord& record) {
  return std::memcmp(table.name[slot], record.name, NAME_LENGTH) == 0 &&
         table.table_code[slot] == record.table_code &&
         std::memcmp(&table.molecular_weight[slot], &record.molecular_weight, 4) == 0 &&
         std::memcmp(&table.heat_of_formation[slot], &record.heat_of_formation, 4) == 0;
}

// Writes one export layout through the program's own file unit and returns its bytes.
bool export_bytes(bool solgasmix, const SpeciesTable& table, const ElementList& elements,
                  int16_t element_count, std::string& bytes, std::string& message) {
  const char* directory = std::getenv("TMPDIR");
  std::string pattern = std::string(directory != nullptr && *directory ? directory : "/tmp") +
                        "/specx-dat-query.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    message = pattern + ": " + std::strerror(errno);
    return false;
  }
  ::close(descriptor);
  bool written = true;
  try {
    open_file(EXPORT_UNIT, name.data(), static_cast<int>(std::strlen(name.data())),
              FileForm::Formatted);
    if (solgasmix) {
      write_solgasmix_layout(EXPORT_UNIT, table, elements, element_count);
    } else {
      write_table_layout(EXPORT_UNIT, table);
    }
    close_file(EXPORT_UNIT);
  } catch (const ProgramEnd&) {
    message = machine_failure_report();
    written = false;
  }
  if (written && !read_text_file(name.data(), bytes, message)) written = false;
  std::remove(name.data());
  return written;
}

}  // namespace

int run_query(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "query";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, QUERY_HELP, arguments,
                     {{"elements", 0, true},
                      {"mode", 0, true},
                      {"sort", 0, true},
                      {"reverse", 0, false},
                      {"format", 0, true}},
                     parsed, out, err, status)) {
    return status;
  }
  const std::string& input = parsed.positional[0];

  // The elements, taken in upper case as the element entry takes them.
  if (parsed.values.count("elements") == 0) {
    return bad_arguments(command, "missing --elements LIST", err);
  }
  ElementList elements{};
  int16_t element_count = 0;
  {
    const std::string& list = parsed.values["elements"];
    size_t start = 0;
    for (;;) {
      size_t comma = list.find(',', start);
      std::string symbol =
          list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      bool letters = !symbol.empty() && symbol.size() <= 2;
      for (char& c : symbol) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') letters = false;
      }
      if (!letters) {
        return bad_arguments(
            command,
            "--elements: \"" + symbol + "\" is not an element symbol of one or two letters", err);
      }
      if (element_count == MAX_ELEMENTS) {
        return bad_arguments(command, "--elements: more than 10 elements", err);
      }
      ++element_count;
      elements.symbol[element_count][0] = symbol[0];
      elements.symbol[element_count][1] = symbol.size() == 2 ? symbol[1] : ' ';
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  if (parsed.values.count("mode") == 0) return bad_arguments(command, "missing --mode A|B", err);
  SearchMode mode = SearchMode::A;
  {
    const std::string& value = parsed.values["mode"];
    if (value == "A" || value == "a") {
      mode = SearchMode::A;
    } else if (value == "B" || value == "b") {
      mode = SearchMode::B;
    } else {
      return bad_arguments(command, "--mode must be A or B, not " + value, err);
    }
  }

  int16_t sort_request = 0;  // 0: no sort, the list stays in file order
  if (parsed.values.count("sort") != 0) {
    std::string key = parsed.values["sort"];
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (key == "NAME") {
      sort_request = SORT_BY_NAME;
    } else if (key == "WEIGHT") {
      sort_request = SORT_BY_WEIGHT;
    } else if (key == "HEAT") {
      sort_request = SORT_BY_HEAT;
    } else if (key == "PHASE") {
      sort_request = SORT_BY_PHASE;
    } else if (key.size() <= 2) {
      char symbol[2] = {key.empty() ? ' ' : key[0], key.size() == 2 ? key[1] : ' '};
      for (int16_t j = 1; j <= element_count && sort_request == 0; ++j) {
        if (same_element(elements.symbol[j], symbol)) sort_request = j;
      }
    }
    if (sort_request == 0) {
      return bad_arguments(command,
                           "--sort must be name, weight, heat, phase or one of the "
                           "listed elements, not " +
                               parsed.values["sort"],
                           err);
    }
  }

  std::string format = parsed.values.count("format") != 0 ? parsed.values["format"] : "table";
  if (format != "table" && format != "solgasmix" && format != "csv") {
    return bad_arguments(command, "--format must be table, solgasmix or csv, not " + format, err);
  }

  std::string message;
  if (!input_file_readable(input, message)) return failure(command, message, err);
  const std::string reader_path = file_path_for_reader(input);

  auto table = std::make_unique<SpeciesTable>();
  int16_t sort_key = 0;
  reset_machine();
  try {
    open_data_file_at(reader_path.c_str());
    SearchResult result = search_data_file(*table, elements, element_count, mode, sort_key);
    if (result.limited) {
      err << "specx-dat: query: " << result.species_matched << " species match; the list "
          << "holds the first " << MAX_SPECIES << "\n";
    }
  } catch (const ProgramEnd&) {
    std::string report = machine_failure_report();
    reset_machine();
    return failure(command, input + ": " + report, err);
  }
  if (sort_request != 0) sort_species(*table, sort_request, table->count);
  if (parsed.values.count("reverse") != 0) reverse_order(*table, table->count);

  if (format == "csv") {
    // The whole composition of each listed species, from the file: the list's slots
    // stand in file order, so one forward walk pairs them with the file's species.
    DataFileContents contents = read_data_file(reader_path);
    if (contents.stop != ReadStop::None) {
      return failure(command, input + ": " + contents.report, err);
    }
    std::vector<const SpeciesRecord*> by_slot(static_cast<size_t>(table->count) + 1, nullptr);
    size_t next = 0;
    for (int slot = 1; slot <= table->count; ++slot) {
      while (next < contents.species.size() && !same_header(*table, slot, contents.species[next])) {
        ++next;
      }
      if (next == contents.species.size()) {
        return failure(command, input + ": the file changed while it was read", err);
      }
      by_slot[static_cast<size_t>(slot)] = &contents.species[next++];
    }
    std::string text = std::string(CSV_HEADER) + "\n";
    for (int position = 1; position <= table->count; ++position) {
      text += csv_line(*by_slot[static_cast<size_t>(table->order[position])]) + "\n";
    }
    out << text;
    reset_machine();
    return EXIT_OK;
  }

  std::string bytes;
  bool written =
      export_bytes(format == "solgasmix", *table, elements, element_count, bytes, message);
  reset_machine();
  if (!written) return failure(command, message, err);
  out << bytes;
  return EXIT_OK;
}

// ---- The tool ----------------------------------------------------------------------------

int run_specx_dat(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) {
    err << "specx-dat: missing COMMAND\n" << TOOL_HELP;
    return EXIT_BAD_ARGUMENTS;
  }
  const std::string& command = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "-h" || command == "--help" || command == "help") {
    out << TOOL_HELP;
    return EXIT_OK;
  }
  if (command == "--version") {
    out << "specx-dat " << SPECX_VERSION << "\n";
    return EXIT_OK;
  }
  if (command == "import-nasa") return run_import_nasa(rest, out, err);
  if (command == "import-csv") return run_import_csv(rest, out, err);
  if (command == "dump") return run_dump(rest, out, err);
  if (command == "check") return run_check(rest, out, err);
  if (command == "query") return run_query(rest, out, err);
  err << "specx-dat: unknown command " << command << "\n"
      << "Try 'specx-dat --help'.\n";
  return EXIT_BAD_ARGUMENTS;
}

}  // namespace specx
