#include "specx-dat/commands.h"

#include <algorithm>
#include <cstring>

#include "specx-dat/command_options.h"

namespace specx {
namespace {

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

}  // namespace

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

}  // namespace specx
