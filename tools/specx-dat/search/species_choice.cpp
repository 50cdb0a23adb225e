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

// The records of the data file that one of `names` or `codes` picks, read in one pass,
// and found again by name or code: the first of a code used twice, in the file's order.
class PickedRecords {
 public:
  bool read(const InputFile& data_file, const std::set<std::string>& names,
            const std::set<long>& codes, std::vector<SpeciesRecord>& species,
            std::string& message) {
    auto picked = [&](const SpeciesRecord& one) {
      return codes.count(one.table_code) != 0 || names.count(trimmed_name(one.name)) != 0;
    };
    if (!read_species_where(data_file.descriptor, picked, species, message)) {
      message = shown_input(data_file.name) + ": " + message;
      return false;
    }
    for (const SpeciesRecord& one : species) {
      by_name_.emplace(trimmed_name(one.name), &one);
      by_code_.emplace(one.table_code, &one);
    }
    return true;
  }
  const SpeciesRecord* named(const std::string& name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
  }
  const SpeciesRecord* coded(long code) const {
    const auto found = by_code_.find(code);
    return found == by_code_.end() ? nullptr : found->second;
  }

 private:
  std::map<std::string, const SpeciesRecord*> by_name_;
  std::map<long, const SpeciesRecord*> by_code_;
};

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
  std::set<long> codes;
  std::set<std::string> names;
  for (const ListedSpecies& listed : list.species) {
    if (listed.coded) codes.insert(listed.table_code);
    names.insert(listed.name);
  }
  PickedRecords picked;
  if (!picked.read(data_file, names, codes, species, message)) return false;
  for (const ListedSpecies& listed : list.species) {
    const SpeciesRecord* found =
        listed.coded ? picked.coded(listed.table_code) : picked.named(listed.name);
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
  PickedRecords picked;
  if (!picked.read(data_file, names, codes, species, message)) return false;
  for (const Wanted& each : asked) {
    const SpeciesRecord* found = picked.named(each.as_typed);
    if (found == nullptr) found = picked.named(each.upper);
    if (found == nullptr && each.coded) found = picked.coded(each.code);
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
