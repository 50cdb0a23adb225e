#include "specx-dat/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "export/export.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "sort/sort.h"
#include "specx-dat/command_options.h"
#include "specx-dat/query_filters.h"
#include "specx-dat/search_request.h"

namespace specx {
namespace {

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
    "                    writes them;\n"
    "                    json: an array of objects with every field of each species\n"
    "  --phase CODES     keep the species whose phase, as the phase sort reads it from\n"
    "                    the name (between the first parentheses), is one of CODES,\n"
    "                    separated by commas (G,L,CR,CD), matched exactly\n"
    "  --no-ions         leave out the species with E (electrons) in the composition\n"
    "  --name PATTERN    keep the names that match the shell pattern (* ? [...])\n"
    "  -h, --help        this text\n"
    "\n"
    "The list holds at most 1800 species, as specx's does; a larger result is cut there\n"
    "with a message on standard error. The filters apply after the search, sort and\n"
    "reversal, to that list.\n";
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


// The whole composition of each listed species, from the file, as CSV: the list's slots
// stand in file order, so one forward walk pairs them with the file's species.
bool csv_of_list(const SpeciesTable& table, const std::string& input, std::string& text,
                 std::string& message) {
  DataFileContents contents = read_data_file(file_path_for_reader(input));
  if (contents.stop != ReadStop::None) {
    message = input + ": " + contents.report;
    return false;
  }
  std::vector<const SpeciesRecord*> by_slot(static_cast<size_t>(table.count) + 1, nullptr);
  size_t next = 0;
  for (int slot = 1; slot <= table.count; ++slot) {
    while (next < contents.species.size() && !same_header(table, slot, contents.species[next])) {
      ++next;
    }
    if (next == contents.species.size()) {
      message = input + ": the file changed while it was read";
      return false;
    }
    by_slot[static_cast<size_t>(slot)] = &contents.species[next++];
  }
  text = std::string(CSV_HEADER) + "\n";
  for (int position = 1; position <= table.count; ++position) {
    text += csv_line(*by_slot[static_cast<size_t>(table.order[position])]) + "\n";
  }
  return true;
}

}  // namespace

int run_query(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "query";
  ParsedArguments parsed;
  int status = EXIT_OK;
  std::vector<OptionSpec> options = SEARCH_OPTIONS;
  options.push_back({"format", 0, true});
  options.insert(options.end(), FILTER_OPTIONS.begin(), FILTER_OPTIONS.end());
  if (!parse_command(command, QUERY_HELP, arguments, options, parsed, out, err, status)) {
    return status;
  }
  const std::string& input = parsed.positional[0];
  SearchRequest request;
  std::string message;
  if (!parse_search_request(parsed, request, message)) {
    return bad_arguments(command, message, err);
  }
  std::string format = parsed.has("format") ? parsed.values["format"] : "table";
  if (format != "table" && format != "solgasmix" && format != "csv" && format != "json") {
    return bad_arguments(command, "--format must be table, solgasmix, csv or json, not " + format,
                         err);
  }
  QueryFilters filters;
  if (!parse_query_filters(parsed, filters, message)) return bad_arguments(command, message, err);

  if (!input_file_readable(input, message)) return failure(command, message, err);
  auto table = std::make_unique<SpeciesTable>();
  if (!run_search(command, input, request, *table, err, message)) {
    return failure(command, input + ": " + message, err);
  }
  if (filters.any() && !apply_query_filters(*table, input, filters, message)) {
    reset_machine();
    return failure(command, message, err);
  }
  if (format == "json") {
    std::string text;
    bool listed = json_of_list(*table, input, text, message);
    reset_machine();
    if (!listed) return failure(command, message, err);
    out << text;
    return EXIT_OK;
  }
  if (format == "csv") {
    std::string text;
    bool listed = csv_of_list(*table, input, text, message);
    reset_machine();
    if (!listed) return failure(command, message, err);
    out << text;
    return EXIT_OK;
  }
  std::string bytes;
  bool written = export_bytes(format == "solgasmix", *table, request.elements,
                              request.element_count, bytes, message);
  reset_machine();
  if (!written) return failure(command, message, err);
  out << bytes;
  return EXIT_OK;
}

}  // namespace specx
