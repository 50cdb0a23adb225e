// extract and show: from species of a data file back to their source entries, on a
// made-up database imported here; names are taken from the import, never assumed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "specx-dat/exported_list.h"
#include "specx-dat/nasa_import.h"
#include "specx-dat/species_csv.h"
#include "thermo_fixture.h"
#include "tool_fixtures.h"

namespace specx {
namespace {

using testing::fixture_database;
using testing::fixture_entries;
using testing::fixture_header;
using testing::read_file;
using testing::run_tool;
using testing::ScratchDirectory;
using testing::ToolRun;
using testing::write_file;

// THERMO.INP and the data file imported from it.
void write_fixture() {
  write_file("THERMO.INP", fixture_database());
  ToolRun imported = run_tool({"import-nasa", "THERMO.INP", "-o", "SPECX.DAT"});
  ASSERT_EQ(imported.status, 0) << imported.err;
}

// The name the import gives to the entry of a table code.
std::string name_of_code(int code) {
  for (const SpeciesRecord& one : import_nasa_text(fixture_database()).species) {
    if (one.table_code == code) return trimmed_name(one.name);
  }
  return "";
}

// A line of the table layout: name, weight, heat, then the code's four columns.
std::string table_line(const std::string& name, const char* code) {
  char line[80];
  std::snprintf(line, sizeof line, "%-29s     32.00        .000   %4s\r\n", name.c_str(), code);
  return line;
}

ToolRun extract(std::vector<std::string> options) {
  std::vector<std::string> arguments = {"extract", "SPECX.DAT", "--source", "THERMO.INP"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return run_tool(arguments);
}

// Mode B of AL and O, heaviest first: AL2O3(a), O2, AL(cr) with its further range,
// AL, AL(L), O; the reactant entry of O after END PRODUCTS; no ion, no electron.
TEST(Extract, Nasa9HoldsTheListedEntriesAsTheyStandInListOrder) {
  ScratchDirectory scratch;
  write_fixture();
  ToolRun run = extract({"--format", "nasa9", "-o", "OUT.INP", "--elements", "al,o", "--mode",
                         "B", "--sort", "weight"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> e = fixture_entries();
  EXPECT_EQ(read_file("OUT.INP"), std::string(fixture_header()) + e[8] + e[1] + e[5] + e[6] +
                                      e[4] + e[7] + e[2] + "END PRODUCTS\n" + e[9] +
                                      "END REACTANTS\n");
}

TEST(Extract, ListsInBothLayoutsGiveWhatTheSearchGives) {
  ScratchDirectory scratch;
  write_fixture();
  ASSERT_EQ(extract({"--format", "nasa9", "-o", "SEARCH.INP", "--elements", "AL,O", "--mode", "A",
                     "--sort", "heat", "--reverse"})
                .status,
            0);
  for (const char* layout : {"table", "solgasmix"}) {
    ToolRun listed = run_tool({"query", "SPECX.DAT", "--elements", "AL,O", "--mode", "A",
                               "--sort", "heat", "--reverse", "--format", layout});
    ASSERT_EQ(listed.status, 0) << listed.err;
    write_file("LIST.TXT", listed.out);
    ToolRun run = extract({"--format", "nasa9", "-o", "LIST.INP", "--list", "LIST.TXT"});
    ASSERT_EQ(run.status, 0) << layout << ": " << run.err;
    // Mode A writes no reactant entry of its own; O2(L) is in the list only where the
    // data file holds it.
    std::string from_list = read_file("LIST.INP");
    std::string from_search = read_file("SEARCH.INP");
    EXPECT_EQ(from_list, from_search) << layout;
  }
}

TEST(Extract, ReactantsByNameAndTheirErrors) {
  ScratchDirectory scratch;
  write_fixture();
  write_file("LIST.TXT",
             run_tool({"query", "SPECX.DAT", "--elements", "O", "--mode", "B", "--no-ions",
                       "--phase", "G"})
                 .out);
  ToolRun run = extract({"--format", "nasa9", "-o", "OUT.INP", "--list", "LIST.TXT",
                         "--reactants", "O2(L)"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> e = fixture_entries();
  EXPECT_EQ(read_file("OUT.INP"), std::string(fixture_header()) + e[2] + e[1] +
                                      "END PRODUCTS\n" + e[9] + "END REACTANTS\n");

  // A product entry, or a name the database lacks, is no reactant; nothing is written.
  for (const char* name : {"O2", "N2(L)"}) {
    run = extract({"--format", "nasa9", "-o", "NEW.INP", "--list", "LIST.TXT", "--reactants",
                   name});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, std::string("specx-dat: extract: --reactants: THERMO.INP has no reactant "
                                   "entry named ") +
                           name + "; nothing written\n");
    EXPECT_FALSE(testing::file_exists("NEW.INP"));
  }
}

// The source must be the data file's: a record that its entry does not convert to
// stops the extract before anything is written, naming the species.
TEST(Extract, RefusesASourceTheDataFileWasNotMadeFrom) {
  ScratchDirectory scratch;
  write_fixture();
  write_file("OUT.INP", "kept\n");
  const std::string o2 = name_of_code(2);
  struct Case {
    const char* what;
    std::string database;
    std::string message;
  };
  std::string other_weight = fixture_database();
  other_weight.replace(other_weight.find("   31.9988000"), 13, "   32.0000000");
  std::string one_entry_less = fixture_database();
  one_entry_less.erase(0, one_entry_less.find("O2                Made up"));
  const Case cases[] = {
      {"another weight", other_weight,
       "species " + o2 + " (table code 2): its entry in THERMO.INP has the molecular weight 32, "
       "the record 31.9988"},
      {"entries shifted", one_entry_less,
       "species " + name_of_code(3) + " (table code 3): its entry in THERMO.INP converts to " +
           name_of_code(4)},
  };
  for (const Case& one : cases) {
    write_file("THERMO.INP", one.database);
    ToolRun run = extract({"--format", "nasa9", "-o", "OUT.INP", "--elements", "O", "--mode", "B"});
    EXPECT_EQ(run.status, 1) << one.what;
    EXPECT_EQ(run.err, "specx-dat: extract: THERMO.INP is not the database SPECX.DAT was made "
                       "from: " + one.message + "; nothing written\n")
        << one.what;
    EXPECT_EQ(read_file("OUT.INP"), "kept\n") << one.what;
  }
}

TEST(Extract, ArgumentAndOutputErrors) {
  ScratchDirectory scratch;
  write_fixture();
  const std::string data_file = read_file("SPECX.DAT");
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--format", "nasa7", "-o", "O.INP", "--elements", "O", "--mode", "B"}, 2,
       "specx-dat: extract: --format must be nasa9 or cantera, not nasa7\n"
       "Try 'specx-dat extract --help'.\n"},
      {{"--format", "nasa9", "-o", "O.INP"}, 2,
       "specx-dat: extract: give either --list FILE or --elements LIST\n"
       "Try 'specx-dat extract --help'.\n"},
      {{"--format", "nasa9", "-o", "O.INP", "--list", "L.TXT", "--mode", "B"}, 2,
       "specx-dat: extract: --mode goes with --elements\nTry 'specx-dat extract --help'.\n"},
      {{"--format", "nasa9", "-o", "SPECX.DAT", "--elements", "O", "--mode", "B"}, 1,
       "specx-dat: extract: SPECX.DAT: is the input SPECX.DAT; nothing written\n"},
      {{"--format", "cantera", "-o", "./THERMO.INP", "--elements", "O", "--mode", "B"}, 1,
       "specx-dat: extract: ./THERMO.INP: is the input THERMO.INP; nothing written\n"},
  };
  for (const Case& one : cases) {
    ToolRun run = extract(one.options);
    EXPECT_EQ(run.status, one.status) << one.err;
    EXPECT_EQ(run.err, one.err);
  }
  EXPECT_EQ(read_file("SPECX.DAT"), data_file);
  EXPECT_EQ(read_file("THERMO.INP"), fixture_database());
  EXPECT_FALSE(testing::file_exists("O.INP"));
}

TEST(Extract, ListFaults) {
  ScratchDirectory scratch;
  write_fixture();
  const std::string o2 = name_of_code(2);
  struct Case {
    std::string list;
    std::string err;
  };
  const std::string header = " NAME                            MOL. WT    HF(298)  KCODE\r\n\r\n";
  const Case cases[] = {
      {header + table_line(o2, "99"),
       "LIST.TXT:3: no species has the table code 99"},
      {header + table_line(o2, "3"),
       "LIST.TXT:3: the table code 3 is " + name_of_code(3) + " in the data file, not " + o2},
      {header + table_line(o2, "****"),
       "LIST.TXT: line 3: the table code of " + o2 +
           " does not fit the layout's 4 columns; export the list in the SOLGASMIX layout"},
      {"                                   'O '\r\n 'NO2(G)                       '   2.00 \r\n",
       "LIST.TXT:2: no species is named NO2(G)"},
      {"AL2O3\r\n", "LIST.TXT: line 1: neither the table layout's header nor the SOLGASMIX "
                    "layout's"},
  };
  for (const Case& one : cases) {
    write_file("LIST.TXT", one.list);
    ToolRun run = extract({"--format", "nasa9", "-o", "OUT.INP", "--list", "LIST.TXT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "specx-dat: extract: " + one.err + "\n");
    EXPECT_FALSE(testing::file_exists("OUT.INP"));
  }
}

TEST(ExportedList, ReadsBothLayoutsWithTheirNames) {
  ExportedList list;
  std::string message;
  ASSERT_TRUE(read_exported_list("                                   'O '\r\n"
                                 " 'O2(G)                        '   2.00 \r\n"
                                 " 'A''B(CR)                     '    .00 \r\n",
                                 list, message))
      << message;
  EXPECT_FALSE(list.table_layout);
  ASSERT_EQ(list.species.size(), 2u);
  EXPECT_EQ(list.species[0].name, "O2(G)");
  EXPECT_EQ(list.species[1].name, "A'B(CR)");
  EXPECT_EQ(list.species[1].line, 3);
  EXPECT_FALSE(list.species[1].coded);

  ASSERT_TRUE(read_exported_list(" NAME                            MOL. WT    HF(298)  KCODE\r\n"
                                 "\r\n"
                                 "AL2O3(CR)                        101.96   -1675.700   1286\r\n",
                                 list = {}, message))
      << message;
  EXPECT_TRUE(list.table_layout);
  ASSERT_EQ(list.species.size(), 1u);
  EXPECT_EQ(list.species[0].name, "AL2O3(CR)");
  EXPECT_TRUE(list.species[0].coded);
  EXPECT_EQ(list.species[0].table_code, 1286);
}

// Cantera: the electron and the ion carry E; the reactant entry without coefficients
// is left out and named; each species' rows are its ranges' nine numbers.
TEST(Extract, CanteraSpeciesAndGasPhase) {
  ScratchDirectory scratch;
  write_fixture();
  ToolRun run = extract({"--format", "cantera", "-o", "OUT.YAML", "--elements", "O,E", "--mode",
                         "B", "--sort", "weight"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "specx-dat: extract: O2(L) left out: its entry O2(L) gives an enthalpy at "
                     "one temperature only, no coefficients\n");
  const std::string o2 = name_of_code(2);
  const std::string o = name_of_code(3);
  const std::string ion = name_of_code(4);
  const std::string electron = name_of_code(1);
  EXPECT_EQ(read_file("OUT.YAML"),
            "description: \"species of THERMO.INP, written by specx-dat\"\n"
            "\n"
            "phases:\n"
            "- name: gas\n"
            "  thermo: ideal-gas\n"
            "  elements: [O, E]\n"
            "  species: [\"" + o2 + "\", \"" + o + "\", \"" + ion + "\", \"" + electron + "\"]\n"
            "\n"
            "species:\n"
            "- name: \"" + o2 + "\"\n"
            "  composition: {O: 2.0}\n"
            "  thermo:\n"
            "    model: NASA9\n"
            "    reference-pressure: 1 bar\n"
            "    temperature-ranges: [200.0, 1000.0, 6000.0]\n"
            "    data:\n"
            "    - [2.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
            "    - [3.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
            "  note: \"THERMO.INP entry O2 (line 9), table code 2\"\n"
            "- name: \"" + o + "\"\n"
            "  composition: {O: 1.0}\n"
            "  thermo:\n"
            "    model: NASA9\n"
            "    reference-pressure: 1 bar\n"
            "    temperature-ranges: [200.0, 1000.0]\n"
            "    data:\n"
            "    - [4.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
            "  note: \"THERMO.INP entry O (line 17), table code 3\"\n"
            "- name: \"" + ion + "\"\n"
            "  composition: {O: 1.0, E: -1.0}\n"
            "  thermo:\n"
            "    model: NASA9\n"
            "    reference-pressure: 1 bar\n"
            "    temperature-ranges: [298.15, 1000.0]\n"
            "    data:\n"
            "    - [5.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
            "  note: \"THERMO.INP entry O+ (line 22), table code 4\"\n"
            "- name: \"" + electron + "\"\n"
            "  composition: {E: 1.0}\n"
            "  thermo:\n"
            "    model: NASA9\n"
            "    reference-pressure: 1 bar\n"
            "    temperature-ranges: [298.15, 1000.0]\n"
            "    data:\n"
            "    - [1.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
            "  note: \"THERMO.INP entry e- (line 4), table code 1\"\n");
}

// A species of several entries becomes one species over all their ranges.
TEST(Extract, CanteraJoinsTheEntriesOfOneName) {
  ScratchDirectory scratch;
  write_fixture();
  write_file("LIST.TXT", " NAME                            MOL. WT    HF(298)  KCODE\r\n\r\n" +
                             table_line(name_of_code(6), "6"));
  ToolRun run = extract({"--format", "cantera", "-o", "OUT.YAML", "--list", "LIST.TXT"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = read_file("OUT.YAML");
  EXPECT_NE(text.find("phases: []\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    temperature-ranges: [200.0, 500.0, 933.61]\n"
                      "    data:\n"
                      "    - [7.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
                      "    - [8.0, -350.0, 4.125, 0.001, -2.0e-07, 3.0e-11, -1.5e-15, -40000.0, 2.5]\n"
                      "  note: \"THERMO.INP entry AL(cr) (line 32, line 37), table code 6\"\n"),
            std::string::npos)
      << text;
}

TEST(Show, TheRecordAndItsSourceEntry) {
  ScratchDirectory scratch;
  write_fixture();
  ToolRun run = run_tool({"show", "SPECX.DAT", "4", "--source", "THERMO.INP"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "name: " + name_of_code(4) + "\n"
                     "table code: 4\n"
                     "molecular weight: 15.9989\n"
                     "heat of formation: 1568.787\n"
                     "elements: 2\n"
                     "  O  1\n"
                     "  E  -1\n"
                     "source: THERMO.INP, line 22, entry 4\n"
                     "source name: O+\n"
                     "comment: Made up for a test.\n"
                     "phase: gas\n"
                     "temperature ranges: 298.150-1000.000\n"
                     "entry:\n" + fixture_entries()[3]);
  // By name, in any case; without --source the record only.
  std::string name = name_of_code(9);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  run = run_tool({"show", "SPECX.DAT", name});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "name: " + name_of_code(9) + "\n"
                     "table code: 9\n"
                     "molecular weight: 101.96\n"
                     "heat of formation: -1675.7\n"
                     "elements: 2\n"
                     "  AL 2\n"
                     "  O  3\n");
  run = run_tool({"show", "SPECX.DAT", "NO2(G)"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "specx-dat: show: SPECX.DAT: no species named or coded NO2(G)\n");
}

TEST(Elements, EachSymbolWithItsSpeciesCount) {
  ScratchDirectory scratch;
  write_fixture();
  const bool reactant_kept = !name_of_code(10).empty();
  ToolRun run = run_tool({"elements", "SPECX.DAT"});
  ASSERT_EQ(run.status, 0) << run.err;
  // AL: AL, AL(cr), AL(L), AL2O3(a); E: e-, O+; O: O2, O, O+, AL2O3(a) (and O2(L)).
  EXPECT_EQ(run.out, std::string("AL 4\nE 2\nO ") + (reactant_kept ? "5" : "4") + "\n");
}

}  // namespace
}  // namespace specx
