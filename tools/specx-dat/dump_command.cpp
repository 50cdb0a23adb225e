#include "specx-dat/commands.h"

#include "specx-dat/command_options.h"

namespace specx {
namespace {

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

}  // namespace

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

}  // namespace specx
