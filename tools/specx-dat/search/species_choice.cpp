#include "specx-dat/search/species_choice.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "specx-dat/files/data_file_scan.h"
#include "specx-dat/formats/exported_list.h"
#include "specx-dat/text/species_names.h"

namespace specx {
namespace {

bool integer_text(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0';
}

}  // namespace

bool chosen_from_list(const std::string& list_path, const InputFile& data_file,
                      std::vector<SpeciesRecord>& species,
                      std::vector<const SpeciesRecord*>& chosen, std::string& message) {
  std::string text;
  if (!read_text_input(list_path, text, message)) return false;
  ExportedList list;
  if (!read_exported_list(text, list, message)) {
    message = list_path + ": " + message;
    return false;
  }
  std::set<int16_t> codes;
  std::set<std::string> names;
  for (const ListedSpecies& listed : list.species) {
    if (listed.coded) codes.insert(listed.table_code);
    names.insert(listed.name);
  }
  auto listed = [&](const SpeciesRecord& one) {
    return codes.count(one.table_code) != 0 || names.count(trimmed_name(one.name)) != 0;
  };
  if (!read_species_where(data_file.descriptor, listed, species, message)) {
    message = shown_input(data_file.name) + ": " + message;
    return false;
  }
  // Indexed once: a list of every species would otherwise compare each with all the others.
  // The first of a code used twice is the one taken, as the file's order gives it.
  std::map<std::string, const SpeciesRecord*> by_name;
  std::map<long, const SpeciesRecord*> by_code;
  for (const SpeciesRecord& one : species) {
    by_name.emplace(trimmed_name(one.name), &one);
    by_code.emplace(one.table_code, &one);
  }
  for (const ListedSpecies& listed : list.species) {
    const SpeciesRecord* found = nullptr;
    if (listed.coded) {
      auto coded = by_code.find(listed.table_code);
      if (coded != by_code.end()) found = coded->second;
    } else {
      auto named = by_name.find(listed.name);
      if (named != by_name.end()) found = named->second;
    }
    const std::string at = list_path + ":" + std::to_string(listed.line) + ": ";
    if (found == nullptr) {
      message = at + (listed.coded ? "no species has the table code " +
                                         std::to_string(listed.table_code)
                                   : "no species is named " + listed.name);
      return false;
    }
    if (trimmed_name(found->name) != listed.name) {
      message = at + "the table code " + std::to_string(listed.table_code) + " is " +
                trimmed_name(found->name) + " in the data file, not " + listed.name;
      return false;
    }
    chosen.push_back(found);
  }
  return true;
}

bool chosen_from_search(const char* command, const std::string& input, const InputFile& data_file,
                        const SearchRequest& request, std::vector<SpeciesRecord>& species,
                        std::vector<const SpeciesRecord*>& chosen, std::ostream& err,
                        std::string& message) {
  auto table = std::make_unique<SpeciesTable>();
  bool searched = run_search(command, input, request, *table, err, message);
  reset_machine();
  if (searched) searched = records_of_slots(*table, data_file.descriptor, species, message);
  if (!searched) {
    message = shown_input(input) + ": " + message;
    return false;
  }
  for (int position = 1; position <= table->count; ++position) {
    chosen.push_back(&species[static_cast<size_t>(table->order[position])]);
  }
  return true;
}

bool chosen_by_names(const std::vector<std::string>& wanted, const InputFile& data_file,
                     std::vector<SpeciesRecord>& species,
                     std::vector<const SpeciesRecord*>& chosen, std::string& message) {
  struct Wanted {
    std::string as_typed, upper;
    bool coded;
    long code;
  };
  std::vector<Wanted> asked;
  for (const std::string& one : wanted) {
    Wanted each{one, upper_case(one), false, 0};
    each.coded = integer_text(one, each.code) && each.code != 0;
    asked.push_back(each);
  }
  // Every species that any of them picks, so that the file is read once.
  std::set<std::string> names;
  std::set<long> codes;
  for (const Wanted& each : asked) {
    names.insert(each.as_typed);
    names.insert(each.upper);
    if (each.coded) codes.insert(each.code);
  }
  const bool read = read_species_where(
      data_file.descriptor,
      [&](const SpeciesRecord& one) {
        return codes.count(one.table_code) != 0 || names.count(trimmed_name(one.name)) != 0;
      },
      species, message);
  if (!read) {
    message = shown_input(data_file.name) + ": " + message;
    return false;
  }
  std::map<std::string, const SpeciesRecord*> by_name;
  std::map<long, const SpeciesRecord*> by_code;
  for (const SpeciesRecord& one : species) {
    by_name.emplace(trimmed_name(one.name), &one);
    by_code.emplace(one.table_code, &one);
  }
  for (const Wanted& each : asked) {
    const SpeciesRecord* found = nullptr;
    for (const std::string& name : {each.as_typed, each.upper}) {
      if (found == nullptr && by_name.count(name) != 0) found = by_name[name];
    }
    if (found == nullptr && each.coded && by_code.count(each.code) != 0) found = by_code[each.code];
    if (found == nullptr) {
      message = shown_input(data_file.name) + ": no species named or coded " + each.as_typed;
      return false;
    }
    chosen.push_back(found);
  }
  return true;
}

bool records_match_source(const std::string& input, const SourceDatabase& database,
                          const std::vector<const SpeciesRecord*>& records,
                          std::string& message) {
  const SourceCodes codes = source_codes(database);
  for (const SpeciesRecord* record : records) {
    if (!record_matches_source(database, codes, *record, message)) {
      message = database.path + " is not the database " + input +
                " was made from: " + message + "; nothing written";
      return false;
    }
  }
  return true;
}

}  // namespace specx
