// The NASA 9-coefficient importer, on small made-up databases written here in the
// format's fixed columns.
#include "specx-dat/nasa_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace specx {
namespace {

struct Element {
  const char* symbol;
  double count;
};

// The second record of an entry, column by column: intervals (1-2), date code (4-9),
// five symbol and F6.2 count pairs (11-50), phase flag (51-52), molecular weight
// (53-65), heat of formation in J/mol (66-80).
std::string second_record(int intervals, const std::vector<Element>& elements, int phase,
                          double weight, double heat) {
  char line[128];
  std::snprintf(line, sizeof line, "%2d t 1/24 ", intervals);
  std::string record = line;
  for (size_t slot = 0; slot < 5; ++slot) {
    if (slot < elements.size()) {
      std::snprintf(line, sizeof line, "%-2s%6.2f", elements[slot].symbol, elements[slot].count);
    } else {
      std::snprintf(line, sizeof line, "%-2s%6.2f", "", 0.0);
    }
    record += line;
  }
  std::snprintf(line, sizeof line, "%2d%13.7f%15.3f", phase, weight, heat);
  record += line;
  return record;
}

// The records after the second: three per temperature interval, one for none.
std::string interval_records(int intervals) {
  if (intervals == 0) {
    return "    298.150      0.0000  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0            0.000\r\n";
  }
  std::string text;
  for (int k = 0; k < intervals; ++k) {
    text += "    300.000   1000.0007 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0        12345.678\r\n";
    text += " 1.250000000D+04-3.500000000D+02 4.125000000D+00 1.000000000D-03-2.000000000D-07\r\n";
    text += " 3.000000000D-11-1.500000000D-15                -4.000000000D+04 2.500000000D+00\r\n";
  }
  return text;
}

std::string entry(const std::string& name, int intervals, const std::vector<Element>& elements,
                  int phase, double weight, double heat) {
  std::string name_record = name;
  name_record.resize(18, ' ');
  name_record += "Made up for a test.";
  return name_record + "\r\n" + second_record(intervals, elements, phase, weight, heat) + "\r\n" +
         interval_records(intervals);
}

std::string name_of(const SpeciesRecord& species) {
  std::string name(species.name, NAME_LENGTH);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::vector<std::string> names_of(const NasaImport& imported) {
  std::vector<std::string> names;
  for (const SpeciesRecord& one : imported.species) names.push_back(name_of(one));
  return names;
}

const SpeciesRecord* find(const NasaImport& imported, const std::string& name) {
  for (const SpeciesRecord& one : imported.species) {
    if (name_of(one) == name) return &one;
  }
  return nullptr;
}

const std::string DATABASE =
    "! A made-up database in the 9-coefficient format.\r\n"
    "!\r\n"
    "thermo\r\n"
    "    200.00   1000.00   6000.00  20000.   1/1/2024\r\n" +
    entry("AL3O4", 2, {{"AL", 3}, {"O", 4}}, 0, 144.9422, -1234567.8) +                // 1
    entry("ALO4+", 2, {{"AL", 1}, {"O", 4}, {"E", -1}}, 0, 90.9785, 456789.0) +        // 2
    entry("C2H3CLO,x", 2, {{"C", 2}, {"H", 3}, {"CL", 1}, {"O", 1}}, 0, 78.5, -1e5) +  // 3
    "! a comment between entries\r\n" +
    entry("C2H3CLO,y", 1, {{"C", 2}, {"H", 3}, {"CL", 1}, {"O", 1}}, 0, 78.5, -2e5) +       // 4
    entry("e-", 3, {{"E", 1}}, 0, 0.000548579903, 0.0) +                                    // 5
    entry("AL3O4(a)", 1, {{"AL", 3}, {"O", 4}}, 1, 144.9422, -2345678.9) +                  // 6
    entry("AL3O4(b)", 1, {{"AL", 3}, {"O", 4}}, 2, 144.9422, -2345678.9) +                  // 7
    entry("AL3O4(L)", 1, {{"AL", 3}, {"O", 4}}, 3, 144.9422, -2345678.9) +                  // 8
    entry("Fe.5O(cr)", 1, {{"FE", 0.5}, {"O", 1}}, 1, 43.9219, -150000.0) +                 // 9
    entry("AL3O4(b)", 1, {{"AL", 3}, {"O", 4}}, 3, 144.9422, -2345678.9) +                  // 10
    "END PRODUCTS\r\n" + entry("JP-X", 0, {{"C", 1}, {"H", 1.95}}, 1, 13.9762, -24717.7) +  // 11
    entry("LongFuel", 0, {{"C", 10.25}, {"H", 19.75}, {"N", 1.25}, {"O", 0.75}, {"S", 0.05}}, 1,
          150.0, -300000.0) +  // 12
    // 13: a number of the element pairs stands one column to the left, with a blank after it.
    "Shifted           Made up for a test.\r\n"
    " 0 t 1/24 C   3.00H   8.00O   1.00   0.00     0.00 1   60.0950000    -302600.000\r\n" +
    interval_records(0) +
    "END REACTANTS\r\n"
    "This line after the end is not read.\r\n";

TEST(NasaImport, ConvertsEveryRegularEntryInNameOrder) {
  NasaImport imported = import_nasa_text(DATABASE);
  EXPECT_EQ(imported.entries, 13);
  const std::vector<std::string> expected = {
      "AL1O4+(G)",    "AL3O4(CR)A",     "AL3O4(CR)B",     "AL3O4(G)",
      "AL3O4(L)",     "C1H1.95(CD)",    "C2CL1H3O1(G)X",  "C2CL1H3O1(G)Y",
      "C3H8O1(CD)",   "E-(G)",          "FE0.5O1(CR)",    "LONGFUEL(CD)",
  };
  EXPECT_EQ(names_of(imported), expected);
}

TEST(NasaImport, RecordsHoldTheSourceValuesWithTheHeatInKilojoules) {
  NasaImport imported = import_nasa_text(DATABASE);
  const SpeciesRecord* oxide = find(imported, "AL3O4(G)");
  ASSERT_NE(oxide, nullptr);
  EXPECT_EQ(oxide->table_code, 1);
  EXPECT_EQ(oxide->molecular_weight, 144.9422f);
  EXPECT_EQ(oxide->heat_of_formation, static_cast<float>(-1234567.8 / 1000.0));
  ASSERT_EQ(oxide->element_count, 2);
  EXPECT_EQ(std::string(oxide->symbols[0], 2), "AL");
  EXPECT_EQ(oxide->moles[0], 3.0f);
  EXPECT_EQ(std::string(oxide->symbols[1], 2), "O ");  // blank-padded
  EXPECT_EQ(oxide->moles[1], 4.0f);

  // An ion keeps the electron in its composition, as the source gives it.
  const SpeciesRecord* ion = find(imported, "AL1O4+(G)");
  ASSERT_NE(ion, nullptr);
  EXPECT_EQ(ion->table_code, 2);
  ASSERT_EQ(ion->element_count, 3);
  EXPECT_EQ(std::string(ion->symbols[2], 2), "E ");
  EXPECT_EQ(ion->moles[2], -1.0f);

  // Codes count every entry of the source, the skipped ones too.
  EXPECT_EQ(find(imported, "C2CL1H3O1(G)Y")->table_code, 4);
  EXPECT_EQ(find(imported, "AL3O4(CR)B")->table_code, 7);
  const SpeciesRecord* fuel = find(imported, "C1H1.95(CD)");
  ASSERT_NE(fuel, nullptr);
  EXPECT_EQ(fuel->table_code, 11);
  EXPECT_EQ(fuel->moles[1], 1.95f);
  EXPECT_EQ(find(imported, "FE0.5O1(CR)")->moles[0], 0.5f);
}

TEST(NasaImport, ListsWhatItSkipsWithLineAndReason) {
  NasaImport imported = import_nasa_text(DATABASE);
  ASSERT_EQ(imported.skipped.size(), 1u);

  EXPECT_EQ(imported.skipped[0].source_name, "AL3O4(b)");
  EXPECT_NE(imported.skipped[0].reason.find("name used before, at line"), std::string::npos)
      << imported.skipped[0].reason;

  // Line numbers point at the name records.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < DATABASE.size()) {
    size_t end = DATABASE.find('\n', start);
    lines.push_back(DATABASE.substr(start, end - start));
    start = end + 1;
  }
  for (const SkippedEntry& skipped : imported.skipped) {
    ASSERT_GE(skipped.line, 1);
    EXPECT_EQ(lines[static_cast<size_t>(skipped.line - 1)].rfind(skipped.source_name, 0), 0u)
        << skipped.line;
  }
}

TEST(NasaImport, IrregularFieldsAreReportedNotGuessed) {
  struct Case {
    const char* second;  // the second record, as it stands
    const char* reason;  // part of the reason
  };
  const Case cases[] = {
      {" 0 t 1/24 AL  1.00    0.00    0.00    0.00    0.00 0   26.9815000     1OOOO.000",
       "heat of formation"},
      {" 0 t 1/24 AL  1.00    0.00    0.00    0.00    0.00    26.9815000      10000.000",
       "phase flag"},
      {" 0 t 1/24 AL  1.00    0.00    0.00    0.00    0.00 0        0.0000      10000.000",
       "molecular weight"},
      {" 0 t 1/24 AL  1.00O   1.0  5  0.00    0.00    0.00 0   42.9809000      10000.000",
       "columns 27-28"},  // a digit of O's count in the next pair's symbol columns
      {" 0 t 1/24 AL  1.00O      1    0.00    0.00    0.00 0   42.9809000      10000.000",
       "columns 21-26"},  // no decimal point: F6.2 would read it as 0.01
      {" 0 t 1/24 AL  1.00    0.00    0.00    0.00    0.00 0   26.9815000          10000",
       "heat of formation"},
      {" 0 t 1/24 AL9.E+99    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "out of range"},
      {" 0 t 1/24 AL1.E-99    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "count 0"},  // no 32-bit float holds it
      {" 0 t 1/24 AL  1.00    0.00    0.00    0.00    0.00 0      1.0E+39      10000.000",
       "out of range"},
      {" 0 t 1/24 AL  1.00    0.00    0.00    0.00    0.00 0   26.9815000       1.0E+300",
       "out of range"},
      {" 0 t 1/24 AL  1.00AL  1.00    0.00    0.00    0.00 0   53.9630000      10000.000",
       "given twice"},
      {" 0 t 1/24     1.00    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "without an element symbol"},
      {" 0 t 1/24     0.00    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "no element"},
      {" 0 t 1/24 1L  1.00    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "element symbol"},
      {" 0 t 1/24 AL  0.00    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "count 0"},
      {" 0 t 1/24 AL -1.00    0.00    0.00    0.00    0.00 0   26.9815000      10000.000",
       "negative"},
      {" 0 t 1/24 AL  1.00E  -0.50    0.00    0.00    0.00 0   26.9815000      10000.000",
       "electron count"},
  };
  for (const Case& one : cases) {
    std::string text = std::string("Odd               Made up.\r\n") + one.second + "\r\n" +
                       interval_records(0) + entry("NEXT", 1, {{"N", 1}}, 0, 14.0067, 472680.0);
    NasaImport imported = import_nasa_text(text);
    ASSERT_EQ(imported.skipped.size(), 1u) << one.second;
    EXPECT_EQ(imported.skipped[0].line, 1);
    EXPECT_NE(imported.skipped[0].reason.find(one.reason), std::string::npos)
        << one.second << " -> " << imported.skipped[0].reason;
    // The entry after it is read from its own first line.
    ASSERT_EQ(names_of(imported), std::vector<std::string>{"N1(G)"}) << one.second;
    EXPECT_EQ(imported.species[0].table_code, 2);
  }
}

TEST(NasaImport, AnIntervalCountThatDoesNotMatchItsRecordsSkipsOnlyThatEntry) {
  // Says 2 intervals but holds 1: its records would swallow half of the next entry.
  std::string short_entry = entry("CUT", 1, {{"C", 1}}, 0, 12.0107, 716680.0);
  short_entry.replace(short_entry.find("\r\n") + 2, 2, " 2");
  std::string text = short_entry + entry("N2", 2, {{"N", 2}}, 0, 28.0134, 0.0) +
                     entry("O2", 1, {{"O", 2}}, 0, 31.9988, 0.0);
  NasaImport imported = import_nasa_text(text);
  ASSERT_EQ(imported.skipped.size(), 1u);
  EXPECT_EQ(imported.skipped[0].source_name, "CUT");
  EXPECT_NE(imported.skipped[0].reason.find("temperature intervals"), std::string::npos);
  EXPECT_EQ(names_of(imported), (std::vector<std::string>{"N2(G)", "O2(G)"}));
  EXPECT_EQ(imported.entries, 3);
}

TEST(NasaImport, AnEntryCutOffByTheEndOfTheFileIsReported) {
  std::string text =
      entry("N2", 2, {{"N", 2}}, 0, 28.0134, 0.0) + entry("O2", 2, {{"O", 2}}, 0, 31.9988, 0.0);
  text.resize(text.size() - 100);  // part of O2's last interval is missing
  NasaImport imported = import_nasa_text(text);
  EXPECT_EQ(names_of(imported), std::vector<std::string>{"N2(G)"});
  ASSERT_EQ(imported.skipped.size(), 1u);
  EXPECT_EQ(imported.skipped[0].reason, "the file ends inside the entry");
}

TEST(NasaImport, WorksWithoutHeaderOrEndLinesAndWithLfLineEnds) {
  std::string text = entry("N2", 1, {{"N", 2}}, 0, 28.0134, 0.0) +
                     entry("NO", 1, {{"N", 1}, {"O", 1}}, 0, 30.0061, 91271.0);
  std::string unix_text;
  for (char c : text) {
    if (c != '\r') unix_text += c;
  }
  NasaImport imported = import_nasa_text(unix_text);
  EXPECT_TRUE(imported.skipped.empty());
  EXPECT_EQ(names_of(imported), (std::vector<std::string>{"N1O1(G)", "N2(G)"}));
  EXPECT_EQ(import_nasa_text("").entries, 0);
}

}  // namespace
}  // namespace specx
