#include <map>

#include "specx-dat/command_options.h"
#include "specx-dat/commands.h"

namespace specx {
namespace {

const char ELEMENTS_HELP[] =
    "usage: specx-dat elements FILE\n"
    "\n"
    "Lists the element symbols present in the data file FILE, in byte order, each with\n"
    "the number of species that hold it: one line per symbol, the symbol, a blank and\n"
    "the number. E is the electron (ions).\n"
    "\n"
    "options:\n"
    "  -h, --help   this text\n";

}  // namespace

int run_elements(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "elements";
  ParsedArguments parsed;
  int status = EXIT_OK;
  if (!parse_command(command, ELEMENTS_HELP, arguments, {}, parsed, out, err, status)) {
    return status;
  }
  const std::string& input = parsed.positional[0];
  DataFileContents contents;
  if (!read_input_file(command, input, contents, err, status)) return status;
  if (contents.stop != ReadStop::None) {
    return failure(command, input + ": " + contents.report, err);
  }
  std::map<std::string, long> holders;
  for (const SpeciesRecord& species : contents.species) {
    std::map<std::string, bool> seen;
    for (int k = 0; k < species.element_count && k < MAX_ELEMENTS; ++k) {
      std::string symbol(species.symbols[k], SYMBOL_LENGTH);
      if (symbol[1] == ' ') symbol.pop_back();
      if (!seen[symbol]) ++holders[symbol];
      seen[symbol] = true;
    }
  }
  std::string text;
  for (const auto& [symbol, count] : holders) text += symbol + " " + std::to_string(count) + "\n";
  out << text;
  return EXIT_OK;
}

}  // namespace specx
