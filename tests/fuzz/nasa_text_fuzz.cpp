// Fuzz target: the NASA 9-coefficient importer. The input's first byte chooses how the rest
// is taken:
// - even: as the text of a database. Whatever it holds, every entry met is converted or
//   skipped exactly once, and what is converted keeps every rule of the data file;
// - odd: as a list of made-up entries (ENTRY_BYTES bytes each, see build_entries) that are
//   written out in the format's fixed columns, with blanks placed in the fields as a
//   writer may place them, and imported. The species and the skipped entries must be
//   exactly those that the plain model below predicts from the list.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/data_file_writer.h"
#include "fuzz_support.h"
#include "specx-dat/files/text_lines.h"
#include "specx-dat/formats/nasa_import.h"

using namespace specx;
using specx::fuzz::shown;

namespace {

std::string name_of(const SpeciesRecord& species) {
  std::string name(species.name, NAME_LENGTH);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::string species_text(const SpeciesRecord& one) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " code %d weight %.9g heat %.9g", one.table_code,
                one.molecular_weight, one.heat_of_formation);
  std::string text = shown(name_of(one)) + numbers;
  for (int e = 0; e < one.element_count && e < MAX_ELEMENTS; ++e) {
    std::snprintf(numbers, sizeof numbers, " %.9g", one.moles[e]);
    text += " " + shown(one.symbols[e], SYMBOL_LENGTH) + numbers;
  }
  return text;
}

// ---- Any text: the rules of what is written -------------------------------------------

bool is_phase(const std::string& phase) {
  return phase == "G" || phase == "L" || phase == "CR" || phase == "CD";
}

void check_any_text(const std::string& text) {
  const NasaSource source = read_nasa_entries(text);
  const NasaImport imported = import_nasa_text(text);
  FUZZ_CHECK(imported.entries == source.entries_met,
             std::to_string(imported.entries) + " entries, " +
                 std::to_string(source.entries_met) + " met");
  FUZZ_CHECK(source.entries.size() + source.unreadable.size() ==
                 static_cast<size_t>(source.entries_met),
             "entries read and unreadable do not add up to those met");
  FUZZ_CHECK(imported.species.size() + imported.skipped.size() ==
                 static_cast<size_t>(imported.entries),
             std::to_string(imported.species.size()) + " converted and " +
                 std::to_string(imported.skipped.size()) + " skipped of " +
                 std::to_string(imported.entries));

  const std::vector<std::string> lines = text_lines(text);
  std::set<int> lines_skipped;
  for (const SkippedEntry& skipped : imported.skipped) {
    FUZZ_CHECK(skipped.line >= 1 && static_cast<size_t>(skipped.line) <= lines.size(),
               "skipped entry at line " + std::to_string(skipped.line));
    FUZZ_CHECK(lines[static_cast<size_t>(skipped.line - 1)].compare(
                   0, skipped.source_name.size(), skipped.source_name) == 0,
               "line " + std::to_string(skipped.line) + " does not begin with " +
                   shown(skipped.source_name));
    FUZZ_CHECK(!skipped.reason.empty(), "a skipped entry without a reason");
    FUZZ_CHECK(lines_skipped.insert(skipped.line).second,
               "line " + std::to_string(skipped.line) + " skipped twice");
  }

  // The table codes of the converted species are those of the entries not skipped.
  std::multiset<int> codes_expected;
  for (const NasaEntry& entry : source.entries) {
    FUZZ_CHECK(entry.lines.size() >= 3, "an entry of fewer than three records");
    if (lines_skipped.count(entry.line) == 0) {
      codes_expected.insert(nasa_table_code(entry.ordinal));
    }
  }
  std::multiset<int> codes;
  for (size_t i = 0; i < imported.species.size(); ++i) {
    const SpeciesRecord& one = imported.species[i];
    const std::string name = name_of(one);
    codes.insert(one.table_code);
    FUZZ_CHECK(!name.empty() && name[0] != ' ', "blank or blank-led name: " + species_text(one));
    for (char c : std::string(one.name, NAME_LENGTH)) {
      FUZZ_CHECK(c >= 32 && c < 127, "name byte out of 32..126: " + species_text(one));
    }
    const size_t open = name.find('(');
    const size_t close = name.find(')');
    FUZZ_CHECK(open != std::string::npos && close != std::string::npos && open < close &&
                   is_phase(name.substr(open + 1, close - open - 1)),
               "no phase in the first group in parentheses: " + species_text(one));
    FUZZ_CHECK(name.find_first_of("()", close + 1) == std::string::npos,
               "a second group in parentheses: " + species_text(one));
    if (i > 0) {
      FUZZ_CHECK(std::memcmp(imported.species[i - 1].name, one.name, NAME_LENGTH) < 0,
                 "names out of order or twice: " + species_text(imported.species[i - 1]) +
                     " / " + species_text(one));
    }
    FUZZ_CHECK(one.element_count >= 1 && one.element_count <= MAX_ELEMENTS,
               "element count: " + species_text(one));
    for (int e = 0; e < one.element_count; ++e) {
      const char* symbol = one.symbols[e];
      FUZZ_CHECK(symbol[0] >= 'A' && symbol[0] <= 'Z' &&
                     (symbol[1] == ' ' || (symbol[1] >= 'A' && symbol[1] <= 'Z')),
                 "symbol: " + species_text(one));
      FUZZ_CHECK(one.moles[e] != 0.0f && std::isfinite(one.moles[e]),
                 "moles: " + species_text(one));
      for (int f = 0; f < e; ++f) {
        FUZZ_CHECK(std::memcmp(symbol, one.symbols[f], SYMBOL_LENGTH) != 0,
                   "element twice: " + species_text(one));
      }
    }
    FUZZ_CHECK(std::isfinite(one.molecular_weight) && one.molecular_weight > 0.0f,
               "weight: " + species_text(one));
    FUZZ_CHECK(std::isfinite(one.heat_of_formation), "heat: " + species_text(one));
    FUZZ_CHECK(one.table_code != 0, "table code 0: " + species_text(one));
  }
  FUZZ_CHECK(codes == codes_expected, "the table codes are not those of the entries converted");
}

// ---- Made-up entries and their model ----------------------------------------------------

// Source names with what the model knows of them: the name proper in upper case, the form
// in parentheses and the label the name carries.
struct ModelName {
  const char* source;
  const char* head;
  const char* form;
  const char* label;
};
constexpr ModelName NAMES[] = {
    {"Aa", "AA", "", ""},
    {"Aa(cr)", "AA", "cr", ""},
    {"Aa(L)", "AA", "L", ""},
    {"Aa(a)", "AA", "a", "A"},
    {"Aa(A)", "AA", "A", "A"},
    {"Aa(b)", "AA", "b", "B"},
    {"Bb,iso", "BB", "", "ISO"},
    {"Bb,cyclo-", "BB", "", "CYCLO-"},
    {"Bb,2", "BB", "", ""},
    {"InertCc", "INERTCC", "", ""},
    {"Dd(crII)", "DD", "crII", "II"},
    {"Longish,verylonglabelxx", "LONGISH", "", "VERYLONGLABELXX"},
};
constexpr int NAME_CHOICES = sizeof NAMES / sizeof NAMES[0];

struct ModelSymbol {
  const char* field;     // as written in columns
  const char* symbol;    // as stored
  const char* in_name;   // as the name writes it
};
constexpr ModelSymbol SYMBOLS[] = {
    {"C ", "C", "C"}, {"H ", "H", "H"},  {"O ", "O", "O"},    {"N ", "N", "N"},
    {"Al", "AL", "AL"}, {"IO", "IO", "O"}, {"IH", "IH", "H"}, {"E ", "E", "E"},
};

struct ModelCount {
  const char* field;  // the digits, at most 6 characters
  const char* text;   // as the name writes it
  double value;
};
constexpr ModelCount COUNTS[] = {
    {"1.00", "1", 1.0},           {"2.00", "2", 2.0},
    {"0.50", "0.5", 0.5},         {"12.25", "12.25", 12.25},
    {"1.5617", "1.5617", 1.5617}, {".41959", "0.41959", 0.41959},
    {"-1.00", "-1", -1.0},        {"10.125", "10.125", 10.125},
};

constexpr const char* WEIGHTS[] = {"28.0134000", "1001.766", "0.0005486", "144.9422"};
constexpr const char* HEATS[] = {"0.000", "-1860600.00", "91271.310", "-1.2979D+04"};
// The temperature of an enthalpy, as written in columns 1-11, and whether it is 298.15 K.
struct ModelTemperature {
  const char* field;
  bool at_298;
};
constexpr ModelTemperature TEMPERATURES[] = {
    {"    298.150", true}, {"298.15     ", true}, {"  298 .15  ", true}, {"     90.170", false}};

struct ModelElement {
  int symbol;
  int count;
  int layout;  // 0 right-aligned, 1 left-aligned, 2 a blank inside, 3 no decimal point
};

struct ModelEntry {
  int name;
  int intervals;
  int temperature;
  int phase_flag;
  bool flags_left;  // the interval count and phase flag written at the left of their columns
  std::vector<ModelElement> elements;
  int weight;
  int heat;
  bool blank_inside_numbers;
  bool comment_before;
  bool end_of_products_before;
};

constexpr size_t ENTRY_BYTES = 10;
constexpr size_t MAX_ENTRIES = 24;

struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int next() { return at < size ? data[at++] : 0; }
};

std::vector<ModelEntry> build_entries(const uint8_t* data, size_t size) {
  std::vector<ModelEntry> entries;
  ByteReader in{data, size};
  while (in.at < size && entries.size() < MAX_ENTRIES) {
    ModelEntry entry;
    const size_t start = in.at;
    const int a = in.next();
    entry.name = (a & 0x7F) % NAME_CHOICES;
    entry.comment_before = (a & 0x80) != 0;
    const int b = in.next();
    entry.intervals = (b & 3) % 3;
    entry.temperature = (b >> 2) & 3;
    entry.phase_flag = (b >> 4) & 3;
    entry.flags_left = (b & 0x40) != 0;
    entry.end_of_products_before = (b & 0x80) != 0;
    const int c = in.next();
    const int element_count = (c & 7) % 5 + 1;
    entry.weight = (c >> 3) & 3;
    entry.heat = (c >> 5) & 3;
    entry.blank_inside_numbers = (c & 0x80) != 0;
    for (int e = 0; e < 5; ++e) {
      const int d = in.next();
      if (e < element_count) {
        entry.elements.push_back({d & 7, (d >> 3) & 7, (d >> 6) & 3});
      }
    }
    in.at = std::min(size, start + ENTRY_BYTES);  // the spare bytes
    entries.push_back(entry);
  }
  return entries;
}

// A field of `width` columns holding `digits`: right-aligned, or at the left, or with a
// blank after the first character (fixed-column reads ignore blanks).
std::string field_of(const std::string& digits, size_t width, int layout) {
  std::string text = digits;
  if (layout == 2 && text.size() + 1 <= width && text.size() >= 2) text.insert(1, " ");
  if (text.size() > width) text.resize(width);
  if (layout == 1) return text + std::string(width - text.size(), ' ');
  return std::string(width - text.size(), ' ') + text;
}

std::string count_digits(const ModelElement& element) {
  std::string digits = COUNTS[element.count].field;
  if (element.layout == 3) digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  return digits;
}

std::string entry_records(const ModelEntry& entry) {
  std::string text = NAMES[entry.name].source;
  text += " Made up by the fuzzer.\n";
  const int flag_layout = entry.flags_left ? 1 : 0;
  text += field_of(std::to_string(entry.intervals), 2, flag_layout) + " f 1/26 ";
  for (int slot = 0; slot < 5; ++slot) {
    if (slot < static_cast<int>(entry.elements.size())) {
      const ModelElement& element = entry.elements[static_cast<size_t>(slot)];
      text += SYMBOLS[element.symbol].field;
      text += field_of(count_digits(element), 6, element.layout == 3 ? 0 : element.layout);
    } else {
      text += "    0.00";
    }
  }
  const int number_layout = entry.blank_inside_numbers ? 2 : 0;
  text += field_of(std::to_string(entry.phase_flag), 2, flag_layout);
  text += field_of(WEIGHTS[entry.weight], 13, number_layout);
  text += field_of(HEATS[entry.heat], 15, number_layout);
  text += "\n";
  if (entry.intervals == 0) {
    text += std::string(TEMPERATURES[entry.temperature].field) +
            "      0.0000  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0            0.000\n";
  }
  for (int k = 0; k < entry.intervals; ++k) {
    text += "    300.000   1000.0007 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0        12345.678\n";
    text += " 1.250000000D+04-3.500000000D+02 4.125000000D+00 1.000000000D-03-2.000000000D-07\n";
    text += " 3.000000000D-11-1.500000000D-15                -4.000000000D+04 2.500000000D+00\n";
  }
  return text;
}

double read_model_number(const char* text) {
  std::string digits = text;
  for (char& c : digits) {
    if (c == 'D') c = 'E';
  }
  return std::strtod(digits.c_str(), nullptr);
}

std::string model_phase(const ModelEntry& entry) {
  if (entry.phase_flag == 0) return "G";
  const std::string form = NAMES[entry.name].form;
  if (form.empty()) return "CD";
  return form == "L" ? "L" : "CR";
}

struct Expected {
  int line;
  bool converted;
  std::string base;   // formula or fallback, with the phase
  std::string label;
  std::string fallback_head;
  std::string phase;
  SpeciesRecord record;
};

// What the import must make of the entries: for each, whether it is converted and, if so,
// its record without the name; the names follow in expected_names.
std::vector<Expected> model_import(const std::vector<ModelEntry>& entries) {
  std::vector<Expected> expected;
  std::set<std::string> names_taken;  // source name and phase
  int line = 1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ModelEntry& entry = entries[i];
    if (entry.end_of_products_before) ++line;
    if (entry.comment_before) ++line;
    Expected result{};
    result.line = line;
    line += 2 + (entry.intervals == 0 ? 1 : 3 * entry.intervals);

    // The values: every count with its point, no element twice, no negative count but E's.
    bool readable = true;
    std::set<std::string> symbols;
    for (const ModelElement& element : entry.elements) {
      const std::string symbol = SYMBOLS[element.symbol].symbol;
      if (element.layout == 3 || (COUNTS[element.count].value < 0 && symbol != "E") ||
          !symbols.insert(symbol).second) {
        readable = false;
      }
    }
    if (!readable || (entry.intervals == 0 && !TEMPERATURES[entry.temperature].at_298)) {
      expected.push_back(result);
      continue;
    }
    result.phase = model_phase(entry);
    if (!names_taken.insert(std::string(NAMES[entry.name].source) + "/" + result.phase).second) {
      expected.push_back(result);
      continue;
    }
    // The formula: symbols in alphabetical order, inert copies as their elements, the
    // electrons as a charge.
    double electrons = 0.0;
    bool inert = false;
    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<std::pair<std::string, float>> stored;
    for (const ModelElement& element : entry.elements) {
      const ModelSymbol& symbol = SYMBOLS[element.symbol];
      stored.push_back({symbol.symbol, static_cast<float>(COUNTS[element.count].value)});
      if (std::string(symbol.symbol) == "E") {
        electrons = COUNTS[element.count].value;
        continue;
      }
      inert = inert || std::string(symbol.symbol) != symbol.in_name;
      parts.push_back({symbol.in_name, COUNTS[element.count].text});
    }
    if (electrons != std::floor(electrons) || (parts.empty() && electrons != 1.0)) {
      expected.push_back(result);
      continue;
    }
    std::sort(parts.begin(), parts.end());
    std::string formula;
    bool repeated = false;
    for (size_t k = 0; k < parts.size(); ++k) {
      formula += parts[k].first + parts[k].second;
      repeated = repeated || (k > 0 && parts[k].first == parts[k - 1].first);
    }
    if (parts.empty()) formula = "E";
    formula.append(static_cast<size_t>(std::fabs(electrons)), electrons < 0 ? '+' : '-');
    if (inert) formula = "INERT-" + formula;
    std::string head = NAMES[entry.name].head;
    if (inert && head.compare(0, 5, "INERT") != 0) head = "INERT-" + head;
    result.fallback_head = head;
    result.base = formula + "(" + result.phase + ")";
    if (repeated || result.base.size() > static_cast<size_t>(NAME_LENGTH)) {
      result.base = head + "(" + result.phase + ")";
    }
    result.label = NAMES[entry.name].label;
    result.converted = true;
    result.record = make_species("", nasa_table_code(static_cast<long>(i + 1)),
                                 static_cast<float>(read_model_number(WEIGHTS[entry.weight])),
                                 static_cast<float>(read_model_number(HEATS[entry.heat]) / 1000.0),
                                 stored);
    expected.push_back(result);
  }
  return expected;
}

// The names: the base alone where no other species has it; otherwise each with its own
// label where it fits, or its place among them (none for the first).
void expected_names(std::vector<Expected>& expected) {
  std::map<std::string, std::vector<size_t>> sharing;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].converted) sharing[expected[i].base].push_back(i);
  }
  for (const auto& [base, members] : sharing) {
    std::map<std::string, int> label_uses;
    for (size_t i : members) ++label_uses[expected[i].label];
    for (size_t k = 0; k < members.size(); ++k) {
      Expected& one = expected[members[k]];
      std::string name = base;
      if (members.size() > 1) {
        if (!one.label.empty() && label_uses[one.label] == 1 &&
            base.size() + one.label.size() <= static_cast<size_t>(NAME_LENGTH)) {
          name = base + one.label;
        } else if (k > 0) {
          name = base + std::to_string(k + 1);
          if (name.size() > static_cast<size_t>(NAME_LENGTH)) {
            name = one.fallback_head + "(" + one.phase + ")" + std::to_string(k + 1);
          }
        }
      }
      std::memset(one.record.name, ' ', NAME_LENGTH);
      std::memcpy(one.record.name, name.data(), std::min(name.size(), size_t{NAME_LENGTH}));
    }
  }
}

bool same_record(const SpeciesRecord& a, const SpeciesRecord& b) {
  if (std::memcmp(a.name, b.name, NAME_LENGTH) != 0 || a.table_code != b.table_code ||
      a.molecular_weight != b.molecular_weight || a.heat_of_formation != b.heat_of_formation ||
      a.element_count != b.element_count) {
    return false;
  }
  for (int e = 0; e < a.element_count; ++e) {
    if (std::memcmp(a.symbols[e], b.symbols[e], SYMBOL_LENGTH) != 0 || a.moles[e] != b.moles[e]) {
      return false;
    }
  }
  return true;
}

void check_model(const uint8_t* data, size_t size) {
  const std::vector<ModelEntry> entries = build_entries(data, size);
  std::string text = "! made-up entries\nthermo\n    200.00   1000.00   6000.00  20000.   1/1/2026\n";
  for (const ModelEntry& entry : entries) {
    if (entry.end_of_products_before) text += "END PRODUCTS\n";
    if (entry.comment_before) text += "! a comment\n";
    text += entry_records(entry);
  }
  text += "END REACTANTS\n";
  check_any_text(text);

  std::vector<Expected> expected = model_import(entries);
  expected_names(expected);
  const int header_lines = 3;
  std::vector<SpeciesRecord> expected_species;
  std::vector<int> expected_skipped;
  for (const Expected& one : expected) {
    if (one.converted) {
      expected_species.push_back(one.record);
    } else {
      expected_skipped.push_back(one.line + header_lines);
    }
  }
  std::sort(expected_species.begin(), expected_species.end(),
            [](const SpeciesRecord& a, const SpeciesRecord& b) {
              return std::memcmp(a.name, b.name, NAME_LENGTH) < 0;
            });

  const NasaImport imported = import_nasa_text(text);
  std::vector<int> skipped;
  std::string reasons;
  for (const SkippedEntry& one : imported.skipped) {
    skipped.push_back(one.line);
    reasons += "\n  " + std::to_string(one.line) + " " + shown(one.source_name) + ": " + one.reason;
  }
  FUZZ_CHECK(skipped == expected_skipped, "skipped entries differ from the model's:" + reasons);
  bool same = imported.species.size() == expected_species.size();
  for (size_t i = 0; same && i < expected_species.size(); ++i) {
    same = same_record(imported.species[i], expected_species[i]);
  }
  if (!same) {
    std::string detail = "imported:";
    for (const SpeciesRecord& one : imported.species) detail += "\n  " + species_text(one);
    detail += "\nmodel:";
    for (const SpeciesRecord& one : expected_species) detail += "\n  " + species_text(one);
    FUZZ_CHECK(same, detail + "\ntext:\n" + text);
  }
  for (const SkippedEntry& one : imported.skipped) {
    const size_t index = static_cast<size_t>(std::find(expected_skipped.begin(),
                                                       expected_skipped.end(), one.line) -
                                             expected_skipped.begin());
    const ModelEntry& entry = entries[static_cast<size_t>(
        std::find_if(expected.begin(), expected.end(),
                     [&](const Expected& e) { return e.line + header_lines == one.line; }) -
        expected.begin())];
    (void)index;
    if (entry.intervals == 0 && !TEMPERATURES[entry.temperature].at_298 &&
        one.reason.rfind("irregular", 0) != 0) {
      FUZZ_CHECK(one.reason == "enthalpy given at 90.17 K, not 298.15 K", one.reason);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0) {
    check_any_text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    check_model(data + 1, size - 1);
  }
  return 0;
}
