#include "specx-dat/thermo/species_tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "specx-dat/files/data_files.h"
#include "specx-dat/search/species_choice.h"

namespace specx {

std::vector<OptionSpec> tables_options() {
  std::vector<OptionSpec> options = SEARCH_OPTIONS;
  options.insert(options.end(),
                 {{"source", 0, true}, {"list", 0, true}, {"temperatures", 0, true}});
  return options;
}

bool parse_tables_command(const char* command, const char* help,
                          const std::vector<std::string>& arguments,
                          const std::vector<OptionSpec>& specs, ParsedArguments& parsed,
                          TablesRequest& request, std::ostream& out, std::ostream& err,
                          int& status) {
  std::string message;
  auto refuse = [&](const std::string& text) {
    status = bad_arguments(command, text, err);
    return false;
  };
  if (!parse_arguments(arguments, specs, parsed, message)) return refuse(message);
  if (parsed.help) {
    out << help;
    status = EXIT_OK;
    return false;
  }
  if (parsed.positional.empty()) return refuse("missing input FILE");
  request.input = parsed.positional[0];
  request.names.assign(parsed.positional.begin() + 1, parsed.positional.end());
  request.from_list = parsed.has("list");
  request.from_search = parsed.has("elements");
  const int ways = (request.names.empty() ? 0 : 1) + (request.from_list ? 1 : 0) +
                   (request.from_search ? 1 : 0);
  if (ways != 1) return refuse("give the species as NAME|CODE ..., --list FILE or --elements LIST");
  if (request.from_search) {
    if (!parse_search_request(parsed, request.search, message)) return refuse(message);
  } else {
    for (const char* search_option : {"mode", "sort", "reverse"}) {
      if (parsed.has(search_option)) {
        return refuse(std::string("--") + search_option + " goes with --elements");
      }
    }
  }
  if (request.from_list) request.list_path = parsed.values["list"];
  if (!parsed.has("source")) return refuse("missing --source DB");
  request.source_path = parsed.values["source"];
  if (parsed.has("temperatures")) {
    request.given_temperatures = true;
    if (!parse_temperatures(parsed.values["temperatures"], request.temperatures, message)) {
      return refuse("--temperatures: " + message);
    }
  }
  return true;
}

namespace {

bool same_section_and_name_before(const NasaEntry* a, const NasaEntry* b) {
  if (a->reactant != b->reactant) return a->reactant < b->reactant;
  return a->source_name < b->source_name;
}

// The database's entries, reference elements and indexes; false with a message.
bool read_source_of_tables(const TablesRequest& request, TablesInput& input,
                           std::string& message) {
  if (!read_source_unimported(request.source_path, input.database, message)) return false;
  input.references = reference_elements(input.database.source);
  const std::vector<NasaEntry>& entries = input.database.source.entries;
  input.by_code.reserve(entries.size());
  input.by_name.reserve(entries.size());
  for (const NasaEntry& entry : entries) {
    input.by_code.emplace_back(nasa_table_code(entry.ordinal), &entry);
    input.by_name.push_back(&entry);
  }
  std::stable_sort(input.by_code.begin(), input.by_code.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 1; k < input.by_code.size(); ++k) {
    if (input.by_code[k].first == input.by_code[k - 1].first) {
      input.by_code[k].second = input.by_code[k - 1].second = nullptr;
    }
  }
  std::stable_sort(input.by_name.begin(), input.by_name.end(), same_section_and_name_before);
  return true;
}

bool chosen_species(const char* command, const TablesRequest& request, TablesInput& input,
                    std::ostream& err, int& status, std::string& message) {
  InputFile data_file;
  if (!open_command_input(command, request.input, data_file, err, status)) return false;
  bool chosen_read = false;
  if (request.from_list) {
    chosen_read =
        chosen_from_list(request.list_path, data_file, input.species, input.chosen, message);
  } else if (request.from_search) {
    chosen_read = chosen_from_search(command, request.input, data_file, request.search,
                                     input.species, input.chosen, err, message);
  } else {
    chosen_read = chosen_by_names(request.names, data_file, input.species, input.chosen, message);
  }
  close_input(data_file);
  if (chosen_read && input.chosen.empty()) {
    message = "no species chosen; nothing written";
    chosen_read = false;
  }
  status = chosen_read ? EXIT_OK : failure(command, message, err);
  return chosen_read;
}

bool regular_file(const std::string& path) {
  struct stat status {};
  return path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool read_tables_entries(const char* command, const TablesRequest& request, TablesInput& input,
                         std::ostream& err, int& status) {
  // A database in a regular file is read while another thread reads the chosen species
  // (a pipe or standard input, which the data file may be too, after them). The
  // database is read on this thread: its many small pieces come from the first heap,
  // which grows 128 KiB at a time, where another thread's heap grows by the page with a
  // system call each (some 600 for the NASA database).
  std::string message;
  std::string source_message;
  bool chosen_read = false;
  bool source_read = false;
  std::exception_ptr chosen_thrown;
  auto read_chosen = [&] {
    try {
      chosen_read = chosen_species(command, request, input, err, status, message);
    } catch (...) {
      chosen_thrown = std::current_exception();
    }
  };
  std::thread chosen;
  if (regular_file(request.source_path)) {
    try {
      chosen = std::thread(read_chosen);
    } catch (const std::system_error&) {
      // No thread to be had: one after the other.
    }
  }
  if (!chosen.joinable()) {
    read_chosen();
    if (chosen_thrown) std::rethrow_exception(chosen_thrown);
    source_read = chosen_read && read_source_of_tables(request, input, source_message);
  } else {
    std::exception_ptr source_thrown;
    try {
      source_read = read_source_of_tables(request, input, source_message);
    } catch (...) {
      source_thrown = std::current_exception();
    }
    chosen.join();
    if (chosen_thrown) std::rethrow_exception(chosen_thrown);
    if (source_thrown) std::rethrow_exception(source_thrown);
  }
  if (!chosen_read) return false;
  if (!source_read) {
    status = failure(command, source_message, err);
    return false;
  }
  return true;
}

bool check_tables_source(const TablesRequest& request, TablesInput& input, std::string& message) {
  input.database.imported = import_nasa_source(input.database.source);
  return records_match_source(request.input, input.database, input.chosen, message);
}

bool read_tables_input(const char* command, const TablesRequest& request, TablesInput& input,
                       std::ostream& err, int& status) {
  if (!read_tables_entries(command, request, input, err, status)) return false;
  std::string message;
  if (!check_tables_source(request, input, message)) {
    status = failure(command, message, err);
    return false;
  }
  return true;
}

bool species_page(const TablesInput& input, const SpeciesRecord& record, SpeciesPage& page,
                  std::string& message) {
  page.record = &record;
  const auto coded = std::lower_bound(
      input.by_code.begin(), input.by_code.end(), record.table_code,
      [](const std::pair<int16_t, const NasaEntry*>& one, int16_t code) { return one.first < code; });
  if (coded == input.by_code.end() || coded->first != record.table_code || coded->second == nullptr) {
    message = input.database.path + ": no single entry has the table code " +
              std::to_string(record.table_code);
    return false;
  }
  const NasaEntry& entry = *coded->second;
  const auto named = std::equal_range(input.by_name.begin(), input.by_name.end(), &entry,
                                      same_section_and_name_before);
  const std::vector<const NasaEntry*> entries(named.first, named.second);
  if (!read_thermo_entries(entries, page.entry, page.functions, message)) {
    message = input.database.path + ": " + message;
    return false;
  }
  return true;
}

std::vector<TableRow> page_rows(const TablesRequest& request, const TablesInput& input,
                                const SpeciesPage& page) {
  const std::vector<double> temperatures =
      request.given_temperatures
          ? request.temperatures
          : default_temperatures(page.entry, page.functions, input.references);
  std::vector<TableRow> rows;
  rows.reserve(temperatures.size() + 4);
  const RowBasis basis = row_basis(page.entry, page.functions, input.references);
  for (double t : temperatures) {
    append_rows_at(page.entry, page.functions, input.references, basis, t, rows);
  }
  return rows;
}

}  // namespace specx
