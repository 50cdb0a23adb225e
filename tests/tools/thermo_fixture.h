// A small made-up database in the NASA 9-coefficient format, written here column by
// column, for the commands that go back from species to their source entries.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace specx::testing {

struct FixtureElement {
  const char* symbol;
  double count;
};

struct FixtureRange {
  double low;
  double high;
  double first_coefficient;  // a1; the others are fixed made-up values
};

// One entry: the name record, the second record, then three records per range (or
// the single record of an entry without ranges).
inline std::string fixture_entry(const std::string& name, const std::vector<FixtureElement>& elements,
                                 int phase, double weight, double heat,
                                 const std::vector<FixtureRange>& ranges) {
  char field[128];
  std::string name_record = name;
  name_record.resize(18, ' ');
  std::string text = name_record + "Made up for a test.\n";
  std::snprintf(field, sizeof field, "%2d t 1/24 ", static_cast<int>(ranges.size()));
  text += field;
  for (size_t slot = 0; slot < 5; ++slot) {
    std::snprintf(field, sizeof field, "%-2s%6.2f", slot < elements.size() ? elements[slot].symbol : "",
                  slot < elements.size() ? elements[slot].count : 0.0);
    text += field;
  }
  std::snprintf(field, sizeof field, "%2d%13.7f%15.3f\n", phase, weight, heat);
  text += field;
  if (ranges.empty()) {
    return text +
           "    298.150      0.0000  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0            0.000\n";
  }
  for (const FixtureRange& range : ranges) {
    std::snprintf(field, sizeof field,
                  "%11.3f%11.3f7 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0        12345.678\n",
                  range.low, range.high);
    text += field;
    std::snprintf(field, sizeof field, "%16.9E", range.first_coefficient);
    std::string first = field;
    for (char& c : first) c = c == 'E' ? 'D' : c;
    text += first + "-3.500000000D+02 4.125000000D+00 1.000000000D-03-2.000000000D-07\n";
    text += " 3.000000000D-11-1.500000000D-15                -4.000000000D+04 2.500000000D+00\n";
  }
  return text;
}

inline const char* fixture_header() {
  return "! made-up database for the tests\n"
         "thermo\n"
         "    200.000   1000.000   6000.000  20000.000  1/1/24\n";
}

// Entries, in this order (their ordinals, the table codes):
//  1 e-  2 O2  3 O  4 O+  5 AL  6 AL(cr)  7 AL(cr) (its further range)  8 AL(L)
//  9 AL2O3(a), END PRODUCTS, 10 O2(L) (no ranges), END REACTANTS.
// Distinct weights give a weight order that does not depend on names.
inline std::vector<std::string> fixture_entries() {
  return {
      fixture_entry("e-", {{"E", 1}}, 0, 0.000548579903, 0.0, {{298.15, 1000.0, 1.0}}),
      fixture_entry("O2", {{"O", 2}}, 0, 31.9988, 0.0, {{200.0, 1000.0, 2.0}, {1000.0, 6000.0, 3.0}}),
      fixture_entry("O", {{"O", 1}}, 0, 15.9994, 249175.0, {{200.0, 1000.0, 4.0}}),
      fixture_entry("O+", {{"O", 1}, {"E", -1}}, 0, 15.9989, 1568787.0, {{298.15, 1000.0, 5.0}}),
      fixture_entry("AL", {{"AL", 1}}, 0, 26.8, 330000.0, {{200.0, 1000.0, 6.0}}),
      fixture_entry("AL(cr)", {{"AL", 1}}, 1, 26.9, 0.0, {{200.0, 500.0, 7.0}}),
      fixture_entry("AL(cr)", {{"AL", 1}}, 1, 26.9, 0.0, {{500.0, 933.61, 8.0}}),
      fixture_entry("AL(L)", {{"AL", 1}}, 2, 26.7, 0.0, {{933.61, 6000.0, 9.0}}),
      fixture_entry("AL2O3(a)", {{"AL", 2}, {"O", 3}}, 1, 101.96, -1675700.0, {{200.0, 2327.0, 10.0}}),
      fixture_entry("O2(L)", {{"O", 2}}, 1, 31.9988, -12979.0, {}),
  };
}

inline std::string fixture_database() {
  std::vector<std::string> entries = fixture_entries();
  std::string text = fixture_header();
  for (size_t k = 0; k < 9; ++k) text += entries[k];
  text += "END PRODUCTS\n" + entries[9] + "END REACTANTS\n";
  return text;
}

}  // namespace specx::testing
