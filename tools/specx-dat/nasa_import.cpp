#include "specx-dat/nasa_import.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "specx-dat/species_names.h"

namespace specx {
namespace {

constexpr int ELEMENT_SLOTS = 5;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Columns first..last (1-based, inclusive) of a record, blank beyond its end.
std::string columns(const std::string& line, int first, int last) {
  std::string field(static_cast<size_t>(last - first + 1), ' ');
  for (int c = first; c <= last; ++c) {
    if (static_cast<size_t>(c) <= line.size()) field[static_cast<size_t>(c - first)] = line[c - 1];
  }
  return field;
}

bool is_blank(const std::string& field) {
  return field.find_first_not_of(' ') == std::string::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A number standing right-aligned in its field, as a fixed-column record writes it:
// blanks, then [sign] digits with an optional point, an optional exponent (E or D).
// A blank after the number means the columns have shifted.
bool right_aligned_number(const std::string& field, double& value) {
  size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  std::string number = field.substr(at);
  size_t i = 0;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  size_t digits = 0;
  while (i < number.size() && is_digit(number[i])) ++i, ++digits;
  if (i < number.size() && number[i] == '.') {
    ++i;
    while (i < number.size() && is_digit(number[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < number.size() &&
      (number[i] == 'E' || number[i] == 'e' || number[i] == 'D' || number[i] == 'd')) {
    number[i] = 'E';
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < number.size() && is_digit(number[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  if (i != number.size()) return false;
  value = std::strtod(number.c_str(), nullptr);
  return true;
}

bool right_aligned_integer(const std::string& field, int& value) {
  size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  size_t i = at;
  if (field[i] == '+' || field[i] == '-') ++i;
  if (i == field.size()) return false;
  for (size_t k = i; k < field.size(); ++k) {
    if (!is_digit(field[k])) return false;
  }
  value = std::atoi(field.c_str() + at);
  return true;
}

bool starts_with(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

bool is_comment_or_blank(const std::string& line) { return is_blank(line) || line[0] == '!'; }

// A name record begins with the name itself; the records of coefficients and
// temperatures begin with a blank, a sign or a digit.
bool looks_like_name_record(const std::string& line) {
  if (line.empty()) return false;
  return std::strchr(" \t+-.0123456789!", line[0]) == nullptr;
}

bool interval_count(const std::string& record, int& intervals) {
  return right_aligned_integer(columns(record, 1, 2), intervals) && intervals >= 0;
}

std::string source_name_of(const std::string& line) {
  std::string name = columns(line, 1, 24);
  size_t end = name.find(' ');
  return end == std::string::npos ? name : name.substr(0, end);
}

std::string column_range(int first, int last) {
  return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The entry's second record into a composition, weight, heat and phase flag; false with
// the reason for anything out of its columns.
struct EntryValues {
  std::vector<ElementAmount> elements;
  int phase_flag = 0;
  double molecular_weight = 0.0;
  double heat_of_formation = 0.0;  // J/mol
};

bool read_entry_values(const std::string& record, EntryValues& values, std::string& reason) {
  for (int slot = 0; slot < ELEMENT_SLOTS; ++slot) {
    const int symbol_column = 11 + 8 * slot;
    const int count_column = symbol_column + 2;
    std::string symbol = columns(record, symbol_column, symbol_column + 1);
    std::string count_field = columns(record, count_column, count_column + 5);
    double count = 0.0;
    bool count_read = right_aligned_number(count_field, count);
    if (is_blank(symbol)) {
      if (!is_blank(count_field) && !(count_read && count == 0.0)) {
        reason = "irregular record: " + quoted(count_field) + " in " +
                 column_range(count_column, count_column + 5) + " without an element symbol";
        return false;
      }
      continue;
    }
    if (!is_letter(symbol[0]) || !(is_letter(symbol[1]) || symbol[1] == ' ')) {
      reason = "irregular record: element symbol " + quoted(symbol) + " in " +
               column_range(symbol_column, symbol_column + 1);
      return false;
    }
    if (!count_read) {
      reason = "irregular record: count " + quoted(count_field) + " in " +
               column_range(count_column, count_column + 5) + " is not a number in its columns";
      return false;
    }
    std::string upper;
    for (char c : symbol) {
      if (c != ' ') upper.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    }
    if (count == 0.0) {
      reason = "irregular record: element " + upper + " with count 0";
      return false;
    }
    if (count < 0.0 && upper != "E") {
      reason = "irregular record: element " + upper + " with a negative count";
      return false;
    }
    for (const ElementAmount& earlier : values.elements) {
      if (earlier.symbol == upper) {
        reason = "irregular record: element " + upper + " given twice";
        return false;
      }
    }
    values.elements.push_back({upper, count});
  }
  if (values.elements.empty()) {
    reason = "irregular record: no element in columns 11-50";
    return false;
  }
  if (values.elements.size() > static_cast<size_t>(MAX_ELEMENTS)) {
    reason = "more than " + std::to_string(MAX_ELEMENTS) + " elements";
    return false;
  }
  if (!right_aligned_integer(columns(record, 51, 52), values.phase_flag)) {
    reason = "irregular record: phase flag " + quoted(columns(record, 51, 52)) + " in " +
             column_range(51, 52);
    return false;
  }
  if (!right_aligned_number(columns(record, 53, 65), values.molecular_weight) ||
      !(values.molecular_weight > 0.0)) {
    reason = "irregular record: molecular weight " + quoted(columns(record, 53, 65)) + " in " +
             column_range(53, 65);
    return false;
  }
  if (!right_aligned_number(columns(record, 66, 80), values.heat_of_formation)) {
    reason = "irregular record: heat of formation " + quoted(columns(record, 66, 80)) + " in " +
             column_range(66, 80);
    return false;
  }
  return true;
}

// A converted entry before the names are made unique.
struct Converted {
  int line;
  std::string source_name;
  std::string base_name;  // formula and phase
  std::vector<std::pair<std::string, float>> elements;
  int16_t table_code;
  float molecular_weight;
  float heat_of_formation;
};

bool name_order(const SpeciesRecord& a, const SpeciesRecord& b) {
  return std::memcmp(a.name, b.name, NAME_LENGTH) < 0;
}

}  // namespace

std::string nasa_phase_code(const std::string& source_name, int phase_flag) {
  if (phase_flag == 0) return "G";
  size_t close = source_name.rfind(')');
  size_t open = close == std::string::npos ? std::string::npos : source_name.rfind('(', close);
  if (open == std::string::npos) return "CD";
  std::string form = source_name.substr(open + 1, close - open - 1);
  return form == "L" || form == "l" ? "L" : "CR";
}

int16_t nasa_table_code(long ordinal) {
  long value = (ordinal - 1) % 65535 + 1;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

NasaSource read_nasa_entries(const std::string& text) {
  NasaSource source;
  const std::vector<std::string> lines = split_lines(text);
  const size_t line_count = lines.size();
  size_t i = 0;

  // Leading comments, then the "thermo" line and its line of temperature ranges.
  while (i < line_count && is_comment_or_blank(lines[i])) ++i;
  if (i < line_count && lines[i].size() >= 6) {
    std::string word = lines[i].substr(0, 6);
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (word == "thermo") i = std::min(i + 2, line_count);
  }
  source.header_lines.assign(lines.begin(), lines.begin() + static_cast<long>(i));

  auto skip_entry = [&](size_t at, const std::string& reason) {
    source.unreadable.push_back({static_cast<int>(at + 1), source_name_of(lines[at]), reason});
  };
  // After an entry whose records cannot be counted: the next record that starts an entry.
  auto next_entry_after = [&](size_t at) {
    size_t j = at + 1;
    while (j < line_count) {
      const std::string& line = lines[j];
      if (starts_with(line, "END ")) return j;
      int intervals = 0;
      if (looks_like_name_record(line) && j + 1 < line_count &&
          interval_count(lines[j + 1], intervals)) {
        return j;
      }
      ++j;
    }
    return j;
  };

  bool reactants = false;
  while (i < line_count) {
    if (is_comment_or_blank(lines[i])) {
      ++i;
      continue;
    }
    if (starts_with(lines[i], "END PRODUCTS")) {
      reactants = true;
      ++i;
      continue;
    }
    if (starts_with(lines[i], "END REACTANTS")) break;

    const size_t name_at = i;
    const long ordinal = ++source.entries_met;
    if (name_at + 1 >= line_count) {
      skip_entry(name_at, "the file ends inside the entry");
      break;
    }
    const std::string& record = lines[name_at + 1];
    int intervals = 0;
    if (!interval_count(record, intervals)) {
      skip_entry(name_at, "irregular record: no interval count in columns 1-2");
      i = next_entry_after(name_at + 1);
      continue;
    }
    const size_t next = name_at + 2 + static_cast<size_t>(intervals > 0 ? 3 * intervals : 1);
    if (next > line_count) {
      skip_entry(name_at, "the file ends inside the entry");
      break;
    }
    // The records that follow must start the next entry; otherwise the interval count
    // does not match the records and the entry cannot be trusted.
    size_t after = next;
    while (after < line_count && is_comment_or_blank(lines[after])) ++after;
    if (after < line_count && !looks_like_name_record(lines[after])) {
      skip_entry(name_at, "irregular entry: its " + std::to_string(intervals) +
                              " temperature intervals do not match the records that follow");
      i = next_entry_after(name_at + 1);
      continue;
    }
    NasaEntry entry;
    entry.ordinal = ordinal;
    entry.line = static_cast<int>(name_at + 1);
    entry.reactant = reactants;
    entry.source_name = source_name_of(lines[name_at]);
    entry.intervals = intervals;
    entry.lines.assign(lines.begin() + static_cast<long>(name_at),
                       lines.begin() + static_cast<long>(next));
    source.entries.push_back(std::move(entry));
    i = next;
  }
  return source;
}

NasaImport import_nasa_text(const std::string& text) {
  NasaImport result;
  NasaSource source = read_nasa_entries(text);
  result.entries = static_cast<int>(source.entries_met);
  result.skipped = source.unreadable;

  std::vector<Converted> converted;
  std::map<std::string, int> first_line_of_name;
  auto skip_entry = [&](const NasaEntry& entry, const std::string& reason) {
    result.skipped.push_back({entry.line, entry.source_name, reason});
  };
  for (const NasaEntry& source_entry : source.entries) {
    const std::string& source_name = source_entry.source_name;
    EntryValues values;
    std::string reason;
    if (!read_entry_values(source_entry.lines[1], values, reason)) {
      skip_entry(source_entry, reason);
      continue;
    }
    auto earlier = first_line_of_name.find(source_name);
    if (earlier != first_line_of_name.end()) {
      skip_entry(source_entry, "name used before, at line " + std::to_string(earlier->second) +
                                   " (one species, one entry)");
      continue;
    }
    first_line_of_name[source_name] = source_entry.line;

    std::string formula;
    if (!formula_text(values.elements, formula, reason)) {
      skip_entry(source_entry, reason);
      continue;
    }
    Converted entry{};
    entry.line = source_entry.line;
    entry.source_name = source_name;
    entry.base_name = species_name(formula, nasa_phase_code(source_name, values.phase_flag), 0);
    for (const ElementAmount& element : values.elements) {
      entry.elements.push_back({element.symbol, static_cast<float>(element.count)});
    }
    entry.table_code = nasa_table_code(source_entry.ordinal);
    entry.molecular_weight = static_cast<float>(values.molecular_weight);
    entry.heat_of_formation = static_cast<float>(values.heat_of_formation / 1000.0);
    converted.push_back(entry);
  }

  // Species of the same formula and phase are numbered in source order.
  std::map<std::string, int> uses;
  std::vector<SkippedEntry> too_long;
  for (const Converted& entry : converted) {
    int number = ++uses[entry.base_name];
    size_t paren = entry.base_name.rfind('(');
    std::string name =
        species_name(entry.base_name.substr(0, paren),
                     entry.base_name.substr(paren + 1, entry.base_name.size() - paren - 2), number);
    if (name.size() > static_cast<size_t>(NAME_LENGTH)) {
      too_long.push_back({entry.line, entry.source_name,
                          "name " + name + " needs " + std::to_string(name.size()) +
                              " characters, more than " + std::to_string(NAME_LENGTH)});
      continue;
    }
    result.species.push_back(make_species(name, entry.table_code, entry.molecular_weight,
                                          entry.heat_of_formation, entry.elements));
  }
  result.skipped.insert(result.skipped.end(), too_long.begin(), too_long.end());
  std::stable_sort(result.skipped.begin(), result.skipped.end(),
                   [](const SkippedEntry& a, const SkippedEntry& b) { return a.line < b.line; });
  std::sort(result.species.begin(), result.species.end(), name_order);
  return result;
}

}  // namespace specx
