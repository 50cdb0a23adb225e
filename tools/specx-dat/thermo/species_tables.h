// What `table` and `plot` share: the species chosen as `extract` chooses them (or by
// name and table code), the database they were imported from with its reference
// elements, and each species' rows at the temperatures asked.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "specx-dat/commands/command_options.h"
#include "specx-dat/search/search_request.h"
#include "specx-dat/formats/source_database.h"
#include "specx-dat/thermo/thermo_functions.h"

namespace specx {

struct TablesRequest {
  std::string input;        // the data file
  std::string source_path;  // the database it was imported from
  std::vector<std::string> names;  // NAME|CODE arguments
  bool from_list = false;
  std::string list_path;
  SearchRequest search;     // with --elements
  bool from_search = false;
  bool given_temperatures = false;
  std::vector<double> temperatures;
};

// The search's options, --source, --list and --temperatures.
std::vector<OptionSpec> tables_options();

// Parses the command line (FILE first, then NAME|CODE ...); false when the command must
// end with `status` (bad arguments, or `help` written).
bool parse_tables_command(const char* command, const char* help,
                          const std::vector<std::string>& arguments,
                          const std::vector<OptionSpec>& specs, ParsedArguments& parsed,
                          TablesRequest& request, std::ostream& out, std::ostream& err,
                          int& status);

struct TablesInput {
  std::vector<SpeciesRecord> species;         // the records read
  std::vector<const SpeciesRecord*> chosen;   // in list order, into `species`
  SourceDatabase database;
  ReferenceElements references;
  // The database's entries by table code (nullptr for a code two entries share) and by
  // section and name (each name's in source order), sorted, so that each species'
  // entries are found by a binary search.
  std::vector<std::pair<int16_t, const NasaEntry*>> by_code;
  std::vector<const NasaEntry*> by_name;
};

// The chosen species and the database, checked to be the one the data file was made
// from; false with the status to end with.
bool read_tables_input(const char* command, const TablesRequest& request, TablesInput& input,
                       std::ostream& err, int& status);

// read_tables_input in two steps, for a command that makes its pages while the database
// is checked: the chosen species and the database's entries, not yet checked (false
// with the status to end with); then the import of the database and the check (false
// with the message to end with), which may run on another thread, as it changes only
// `input.database.imported`.
bool read_tables_entries(const char* command, const TablesRequest& request, TablesInput& input,
                         std::ostream& err, int& status);
bool check_tables_source(const TablesRequest& request, TablesInput& input, std::string& message);

// One species' entries, read for its page.
struct SpeciesPage {
  const SpeciesRecord* record = nullptr;
  ThermoEntry entry;
  ThermoFunctions functions;
};

// False with a message where its entries cannot be read, or where no single entry has
// its table code (a database the check refuses).
bool species_page(const TablesInput& input, const SpeciesRecord& record, SpeciesPage& page,
                  std::string& message);

// The page's rows at the temperatures asked, or at the default grid.
std::vector<TableRow> page_rows(const TablesRequest& request, const TablesInput& input,
                                const SpeciesPage& page);

}  // namespace specx
