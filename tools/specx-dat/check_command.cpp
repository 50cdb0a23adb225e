#include "specx-dat/commands.h"

#include <cstring>

#include "specx-dat/command_options.h"

namespace specx {
namespace {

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

}  // namespace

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

}  // namespace specx
