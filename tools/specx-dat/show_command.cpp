#include <cstdlib>
#include <cstring>

#include "specx-dat/command_options.h"
#include "specx-dat/commands.h"
#include "specx-dat/data_file_scan.h"
#include "specx-dat/nasa_entry_fields.h"
#include "specx-dat/source_database.h"
#include "specx-dat/species_names.h"

namespace specx {
namespace {

const char SHOW_HELP[] =
    "usage: specx-dat show FILE NAME|CODE [--source DB]\n"
    "\n"
    "Writes one species of the data file FILE: its name, table code, molecular weight,\n"
    "heat of formation and every element with its moles. NAME is the species' name as\n"
    "the file holds it (letters in upper case); CODE its table code, when no name\n"
    "matches.\n"
    "\n"
    "options:\n"
    "  --source DB   also the species' entry in DB, the NASA 9-coefficient database the\n"
    "                file was imported from (the table code is the entry's ordinal): its\n"
    "                name and comment, phase, temperature ranges and its lines as they\n"
    "                stand. Exit status 1 when that entry does not convert to this\n"
    "                species.\n"
    "  -h, --help    this text\n";

bool integer_text(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

void show_record(const SpeciesRecord& record, std::ostream& out) {
  out << "name: " << trimmed_name(record.name) << "\n"
      << "table code: " << record.table_code << "\n"
      << "molecular weight: " << float_text(record.molecular_weight) << "\n"
      << "heat of formation: " << float_text(record.heat_of_formation) << "\n"
      << "elements: " << record.element_count << "\n";
  for (int k = 0; k < record.element_count && k < MAX_ELEMENTS; ++k) {
    out << "  " << std::string(record.symbols[k], SYMBOL_LENGTH) << " "
        << float_text(record.moles[k]) << "\n";
  }
}

std::string temperature_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

void show_entry(const SourceDatabase& database, const NasaEntry& entry,
                const NasaEntryFields& fields, std::ostream& out) {
  out << "source: " << database.path << ", line " << entry.line << ", entry " << entry.ordinal
      << (entry.reactant ? " (reactant section)" : "") << "\n"
      << "source name: " << entry.source_name << "\n"
      << "comment: " << fields.comment << "\n"
      << "phase: "
      << (fields.phase_flag == 0 ? std::string("gas")
                                 : "condensed (flag " + std::to_string(fields.phase_flag) + ")")
      << "\n"
      << "temperature ranges:";
  if (fields.intervals.empty()) {
    out << " none (an enthalpy at " << temperature_text(fields.enthalpy_temperature) << " K)";
  }
  for (const NasaInterval& interval : fields.intervals) {
    out << " " << temperature_text(interval.low) << "-" << temperature_text(interval.high);
  }
  out << "\n"
      << "entry:\n";
  for (const std::string& line : entry.lines) out << line << "\n";
}

}  // namespace

int run_show(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const char* command = "show";
  ParsedArguments parsed;
  std::string error;
  if (!parse_arguments(arguments, {{"source", 0, true}}, parsed, error)) {
    return bad_arguments(command, error, err);
  }
  if (parsed.help) {
    out << SHOW_HELP;
    return EXIT_OK;
  }
  if (parsed.positional.size() < 2) {
    return bad_arguments(command, parsed.positional.empty() ? "missing input FILE"
                                                            : "missing NAME or CODE",
                         err);
  }
  if (parsed.positional.size() > 2) {
    return bad_arguments(command, "extra argument " + parsed.positional[2], err);
  }
  const std::string& input = parsed.positional[0];
  const std::string wanted = parsed.positional[1];

  int status = EXIT_OK;
  InputFile file;
  if (!open_command_input(command, input, file, err, status)) return status;
  // The name as typed, then in upper case, then the table code, in that order of choice.
  const std::string upper = upper_case(wanted);
  long code = 0;
  const bool coded = integer_text(wanted, code) && code != 0;
  std::vector<SpeciesRecord> candidates;
  std::string message;
  const bool read = read_species_where(
      file.descriptor,
      [&](const SpeciesRecord& one) {
        const std::string name = trimmed_name(one.name);
        return name == wanted || name == upper || (coded && one.table_code == code);
      },
      candidates, message);
  close_input(file);
  if (!read) return failure(command, shown_input(input) + ": " + message, err);
  const SpeciesRecord* found = nullptr;
  for (const std::string& name : {wanted, upper}) {
    for (const SpeciesRecord& one : candidates) {
      if (found == nullptr && trimmed_name(one.name) == name) found = &one;
    }
  }
  for (const SpeciesRecord& one : candidates) {
    if (found == nullptr && coded && one.table_code == code) found = &one;
  }
  if (found == nullptr) {
    return failure(command, input + ": no species named or coded " + wanted, err);
  }
  show_record(*found, out);
  if (!parsed.has("source")) return EXIT_OK;

  SourceDatabase database;
  if (!read_source_database(parsed.values["source"], database, message)) {
    return failure(command, message, err);
  }
  const NasaEntry* entry = entry_with_code(database, found->table_code);
  if (entry == nullptr) {
    return failure(command,
                   database.path + ": no single entry has the table code " +
                       std::to_string(found->table_code),
                   err);
  }
  NasaEntryFields fields;
  if (!read_entry_fields(*entry, fields, message)) {
    out << "source: " << database.path << ", line " << entry->line << "\n";
    return failure(command, database.path + ":" + std::to_string(entry->line) + ": " + message,
                   err);
  }
  show_entry(database, *entry, fields, out);
  if (!record_matches_source(database, *found, message)) {
    return failure(command, "not the database of " + input + ": " + message, err);
  }
  return EXIT_OK;
}

}  // namespace specx
