// table and plot: a species' functions and formation properties on a made-up database
// whose heat capacities are constants, so that every value has a closed form here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "specx-dat/formats/svg_plot.h"
#include "specx-dat/thermo/thermo_functions.h"
#include "tool_fixtures.h"

namespace specx {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::run_tool;
using testing::ScratchDirectory;
using testing::ToolRun;
using testing::write_file;

constexpr double R = GAS_CONSTANT;
constexpr double T0 = REFERENCE_TEMPERATURE;

// A range of constant Cp = c R: H = R (c T + b1), S = R (c ln T + b2).
struct Range {
  double low, high, c, b1, b2;
};

struct Element {
  const char* symbol;
  double count;
};

std::string entry_text(const char* name, const char* comment, const std::vector<Element>& elements,
                       int phase, double weight, double heat, const std::vector<Range>& ranges) {
  char line[400];
  std::snprintf(line, sizeof line, "%-18s%s\n%2d tst 24 ", name, comment,
                static_cast<int>(ranges.size()));
  std::string text = line;
  for (size_t k = 0; k < 5; ++k) {
    std::snprintf(line, sizeof line, "%-2s%6.2f", k < elements.size() ? elements[k].symbol : "",
                  k < elements.size() ? elements[k].count : 0.0);
    text += line;
  }
  std::snprintf(line, sizeof line, "%2d%13.7f%15.3f\n", phase, weight, heat);
  text += line;
  if (ranges.empty()) {
    text += "    298.150      0.0000  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0            0.000\n";
  }
  for (const Range& range : ranges) {
    std::snprintf(line, sizeof line,
                  "%11.3f%11.3f7 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0         1000.000\n"
                  "%16.9E%16.9E%16.9E%16.9E%16.9E\n%16.9E%16.9E%16s%16.9E%16.9E\n",
                  range.low, range.high, 0.0, 0.0, range.c, 0.0, 0.0, 0.0, 0.0, "", range.b1,
                  range.b2);
    text += line;
  }
  return text;
}

// b1 of a range whose H(298.15) is `heat` J/mol.
double b1_for(double heat, double c) { return heat / R - c * T0; }

// X melts at 1000 K taking 1000 R J/mol, with G continuous; its crystal's range begins
// at 300 K, as graphite's does. Z has no reference state.
const double MELT_B2 = 1.5 - std::log(1000.0);
const std::vector<Range> XQ_RANGES = {{200, 1000, 4.5, b1_for(-100000, 4.5), 2},
                                      {1000, 3000, 4.5, b1_for(-100000, 4.5), 2}};

// (`q2_cp`: the reference gas Q2's Cp/R.)
std::string database(double q2_cp = 3.5) {
  return std::string("thermo\n    200.000   1000.000   6000.000  20000.000  1/1/24\n") +
         entry_text("e-", "Ref-Species. made up", {{"E", 1}}, 0, 0.000548579903, 0,
                    {{298.15, 6000, 2.5, b1_for(0, 2.5), -11.7}}) +
         entry_text("Q2", "Ref-Elm, made up", {{"Q", 2}}, 0, 30, 0,
                    {{200, 3000, q2_cp, b1_for(0, q2_cp), 1}}) +
         entry_text("XQ", "made up gas", {{"X", 1}, {"Q", 1}}, 0, 40, -100000, XQ_RANGES) +
         entry_text("XQ+", "made up ion", {{"X", 1}, {"Q", 1}, {"E", -1}}, 0, 40, 800000,
                    {{298.15, 3000, 4.5, b1_for(800000, 4.5), 2}}) +
         entry_text("Z2", "no reference state", {{"Z", 2}}, 0, 50, 0, {{200, 3000, 3.5, 0, 1}}) +
         entry_text("X(cr)", "Ref-Elm, made up", {{"X", 1}}, 1, 10, 0, {{300, 1000, 3, b1_for(0, 3), 0.5}}) +
         entry_text("X(L)", "Ref-Elm, made up", {{"X", 1}}, 2, 10, 0,
                    {{1000, 3000, 4, b1_for(0, 3), MELT_B2}}) +
         entry_text("XQ(L)", "made up liquid", {{"X", 1}, {"Q", 1}}, 2, 40, -150000,
                    {{1200, 3000, 6, -20000, 3}}) +
         entry_text("WQ", "a heat only", {{"W", 1}, {"Q", 1}}, 1, 60, -5000, {}) +
         "END PRODUCTS\nEND REACTANTS\n";
}

struct Fixture {
  explicit Fixture(const std::string& text = database())
      : source(read_nasa_entries(text)), references(reference_elements(source)) {}
  NasaSource source;
  ReferenceElements references;

  void read(const char* name, ThermoEntry& entry, ThermoFunctions& functions) {
    std::vector<const NasaEntry*> entries;
    for (const NasaEntry& one : source.entries) {
      if (one.source_name == name) entries.push_back(&one);
    }
    std::string reason;
    ASSERT_TRUE(read_thermo_entries(entries, entry, functions, reason)) << reason;
  }
  std::vector<TableRow> rows(const char* name, double t) {
    ThermoEntry entry;
    ThermoFunctions functions;
    read(name, entry, functions);
    return rows_at(entry, functions, references, t);
  }
};

// H and S of a constant-Cp range at T.
double h_of(const Range& r, double t) { return R * (r.c * t + r.b1); }
double s_of(const Range& r, double t) { return R * (r.c * std::log(t) + r.b2); }

const Range Q2{200, 3000, 3.5, b1_for(0, 3.5), 1};
const Range X_CR{300, 1000, 3, b1_for(0, 3), 0.5};
const Range X_L{1000, 3000, 4, b1_for(0, 3), MELT_B2};
const Range E{298.15, 6000, 2.5, b1_for(0, 2.5), -11.7};

TEST(ThermoFunctions, ConstantHeatCapacityGivesTheClosedForms) {
  Fixture fixture;
  const Range& xq = XQ_RANGES[0];
  for (double t : {T0, 500.0, 2000.0}) {
    SCOPED_TRACE(t);
    const std::vector<TableRow> rows = fixture.rows("XQ", t);
    ASSERT_EQ(rows.size(), 1u);
    const TableRow& row = rows[0];
    ASSERT_TRUE(row.has_values && row.has_formation) << row.note;
    const Range& x = t < 1000 ? X_CR : X_L;
    const double dfh = h_of(xq, t) - h_of(x, t) - 0.5 * h_of(Q2, t);
    const double dfs = s_of(xq, t) - s_of(x, t) - 0.5 * s_of(Q2, t);
    EXPECT_NEAR(row.cp, 4.5 * R, 1e-6);
    EXPECT_NEAR(row.s, s_of(xq, t), 1e-6);
    EXPECT_NEAR(row.h_relative, 4.5 * R * (t - T0) / 1000, 1e-6);
    EXPECT_NEAR(row.gef, s_of(xq, t) - 4.5 * R * (t - T0) / t, 1e-6);
    EXPECT_NEAR(row.dfh, dfh / 1000, 1e-6);
    EXPECT_NEAR(row.dfg, (dfh - t * dfs) / 1000, 1e-6);
    EXPECT_NEAR(row.log_kf, -(dfh - t * dfs) / (R * t * std::log(10.0)), 1e-6);
  }
  // The stated heat at 298.15 K is the functions' own value there.
  EXPECT_NEAR(fixture.rows("XQ", T0)[0].dfh, -100.0, 1e-6);
}

TEST(ThermoFunctions, ReferenceElementsAreZeroInTheirOwnRanges) {
  Fixture fixture;
  for (const char* name : {"Q2", "X(cr)", "X(L)", "e-"}) {
    for (double t : {T0, 500.0, 1500.0}) {
      for (const TableRow& row : fixture.rows(name, t)) {
        if (!row.has_formation) continue;
        SCOPED_TRACE(std::string(name) + " " + std::to_string(t));
        EXPECT_NEAR(row.dfh, 0, 1e-12);
        EXPECT_NEAR(row.dfg, 0, 1e-12);
        EXPECT_NEAR(row.log_kf, 0, 1e-12);
      }
    }
  }
  const TableRow q2 = fixture.rows("Q2", T0)[0];
  EXPECT_NEAR(q2.h_relative, 0, 1e-12);
  EXPECT_NEAR(q2.gef, q2.s, 1e-12);
}

TEST(ThermoFunctions, AReferenceElementsChangeOfPhaseGivesTwoRowsLowerPhaseFirst) {
  Fixture fixture;
  const std::vector<TableRow> rows = fixture.rows("XQ", 1000);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].note, "with X(cr)");
  EXPECT_EQ(rows[1].note, "with X(L)");
  // The melting heat, 1000 R, leaves dfH; G is continuous.
  EXPECT_NEAR(rows[0].dfh - rows[1].dfh, R * 1000 / 1000, 1e-6);
  EXPECT_NEAR(rows[0].dfg, rows[1].dfg, 1e-6);
  EXPECT_EQ(rows[0].cp, rows[1].cp);
}

TEST(ThermoFunctions, MissingValuesSayWhy) {
  Fixture fixture;
  struct Case {
    const char* name;
    double t;
    bool values;
    std::string note;
  } cases[] = {
      {"XQ", 150, false, "outside the species' temperature ranges"},
      {"XQ", 3500, false, "outside the species' temperature ranges"},
      // X(cr) begins at 300 K: only 298.15 K is reached below its range.
      {"XQ", 250, true, "no reference state of X at this temperature"},
      {"XQ", 299, true, "no reference state of X at this temperature"},
      {"X(cr)", 299, false, "outside the species' temperature ranges"},
      {"Z2", 500, true, "no reference state of Z at this temperature"},
      {"WQ", T0, false, "no temperature ranges: a heat of formation only"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(std::string(one.name) + " " + std::to_string(one.t));
    const std::vector<TableRow> rows = fixture.rows(one.name, one.t);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].has_values, one.values);
    EXPECT_FALSE(rows[0].has_formation);
    EXPECT_EQ(rows[0].note, one.note);
  }
  // At 298.15 K the crystal's range beginning at 300 K is used, for itself and for XQ.
  const TableRow x = fixture.rows("X(cr)", T0)[0];
  EXPECT_TRUE(x.has_values);
  EXPECT_NEAR(x.s, s_of(X_CR, T0), 1e-6);
  EXPECT_TRUE(fixture.rows("XQ", T0)[0].has_formation);
}

TEST(ThermoFunctions, ALiquidCountsFromTheStatedHeatAndAnIonFromTheElectron) {
  Fixture fixture;
  const TableRow liquid = fixture.rows("XQ(L)", 1500)[0];
  EXPECT_NEAR(liquid.h_relative, (R * (6 * 1500 - 20000) + 150000) / 1000, 1e-6);
  const TableRow ion = fixture.rows("XQ+", 500)[0];
  const Range ion_range{298.15, 3000, 4.5, b1_for(800000, 4.5), 2};
  const double dfh =
      h_of(ion_range, 500) - h_of(X_CR, 500) - 0.5 * h_of(Q2, 500) + h_of(E, 500);
  EXPECT_NEAR(ion.dfh, dfh / 1000, 1e-6);
  ASSERT_EQ(ion.references.size(), 3u);
  EXPECT_EQ(ion.references[2]->source_name, "e-");
}

TEST(ThermoFunctions, TheDefaultGridKeepsWithinTheRangesWithTheChangesOfPhase) {
  Fixture fixture;
  ThermoEntry entry;
  ThermoFunctions functions;
  fixture.read("XQ", entry, functions);
  std::vector<double> expected = {200, 250, T0, 300, 350, 400, 450, 500};
  for (double t = 600; t <= 3000; t += 100) expected.push_back(t);
  EXPECT_EQ(default_temperatures(entry, functions, fixture.references), expected);

  ThermoEntry liquid;
  ThermoFunctions liquid_functions;
  fixture.read("XQ(L)", liquid, liquid_functions);
  const std::vector<double> grid = default_temperatures(liquid, liquid_functions, fixture.references);
  EXPECT_EQ(grid.front(), 1200);
  EXPECT_EQ(grid.back(), 3000);

  ThermoEntry heat_only;
  ThermoFunctions no_functions;
  fixture.read("WQ", heat_only, no_functions);
  EXPECT_EQ(default_temperatures(heat_only, no_functions, fixture.references),
            std::vector<double>{T0});
}

TEST(ThermoFunctions, TemperatureListsTakeValuesAndRanges) {
  struct Case {
    const char* text;
    std::vector<double> temperatures;  // empty: refused
  } cases[] = {
      {"298.15,500:1000:250", {298.15, 500, 750, 1000}},
      {"300:400:30", {300, 330, 360, 390}},
      {"1000", {1000}},
      {"", {}},
      {"abc", {}},
      {"500:300:10", {}},
      {"300:400:0", {}},
      {"300:400", {}},
      {"-5", {}},
      {"0:10000000:1", {}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.text);
    std::vector<double> temperatures;
    std::string reason;
    const bool read = parse_temperatures(one.text, temperatures, reason);
    EXPECT_EQ(read, !one.temperatures.empty()) << reason;
    if (read) {
      EXPECT_EQ(temperatures, one.temperatures);
    }
  }
}

TEST(ThermoFunctions, PlotTicksAreRoundAndCoverTheRange) {
  EXPECT_EQ(plot_ticks(200, 6000, 6), (std::vector<double>{0, 1000, 2000, 3000, 4000, 5000, 6000}));
  EXPECT_EQ(plot_ticks(-1207, -240, 6), (std::vector<double>{-1400, -1200, -1000, -800, -600, -400, -200}));
  EXPECT_EQ(plot_ticks(0.1, 0.9, 4), (std::vector<double>{0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}));
}

// The commands on the fixture imported into a data file.
class TableCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("THERMO.INP", database());
    ToolRun imported = run_tool({"import-nasa", "THERMO.INP", "-o", "SPECX.DAT"});
    ASSERT_EQ(imported.status, 0) << imported.err;
  }
  ScratchDirectory scratch;
};

TEST_F(TableCommand, TextCsvAndJsonCarryTheSameRows) {
  ToolRun text = run_tool({"table", "SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP",
                           "--temperatures", "298.15,1000,150"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::vector<std::string> lines = lines_of(text.out);
  ASSERT_EQ(lines.size(), 16u) << text.out;
  EXPECT_EQ(lines[0], "Q1X1(G)");
  EXPECT_EQ(lines[4], "  source entry        XQ, line 13 of THERMO.INP");
  EXPECT_EQ(lines[7], "  reference elements  X(cr), Q2, X(L)");
  EXPECT_EQ(lines[12],
            "  298.15     37.415    229.806     229.806      0.000   -100.000    -98.948    17.335");
  EXPECT_EQ(lines[13],
            " 1000.00     37.415    275.085     248.825     26.260   -101.459    -95.415     4.984"
            "  with X(cr)");
  EXPECT_EQ(lines[14].substr(44), "   26.260   -109.773    -95.415     4.984  with X(L)");
  EXPECT_EQ(lines[15], "  150.00  outside the species' temperature ranges");

  ToolRun csv = run_tool({"table", "SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP",
                          "--temperatures", "150,298.15", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = lines_of(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "\"Q1X1(G)\",150,,,,,,,,\"outside the species' temperature ranges\"");
  EXPECT_EQ(rows[2].substr(0, 27), "\"Q1X1(G)\",298.15,37.415295,");

  // A reference element's formation values are 0, never "-0".
  ToolRun element = run_tool({"table", "SPECX.DAT", "Q2(G)", "--source", "THERMO.INP",
                              "--temperatures", "500", "--format", "csv"});
  ASSERT_EQ(element.status, 0) << element.err;
  EXPECT_EQ(lines_of(element.out)[1].substr(lines_of(element.out)[1].size() - 7), ",0,0,0,");

  ToolRun json = run_tool({"table", "SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP",
                           "--temperatures", "150", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("{\"T\": 150, \"Cp\": null,"), std::string::npos) << json.out;
}

TEST_F(TableCommand, RefusesWhatItCannotTabulate) {
  write_file("OTHER.INP", database().substr(0, database().find("XQ(L)")) + "END PRODUCTS\n");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"SPECX.DAT", "Q1X1(G)"}, 2, "missing --source DB"},
      {{"SPECX.DAT", "--source", "THERMO.INP"}, 2, "give the species as"},
      {{"SPECX.DAT", "Q1X1(G)", "--list", "L", "--source", "THERMO.INP"}, 2, "give the species as"},
      {{"SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP", "--format", "xml"}, 2, "--format must"},
      {{"SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP", "--temperatures", "9:1:1"}, 2,
       "--temperatures:"},
      {{"SPECX.DAT", "NOPE", "--source", "THERMO.INP"}, 1, "no species named or coded NOPE"},
      {{"SPECX.DAT", "Q1X1(L)", "--source", "OTHER.INP"}, 1, "is not the database"},
      // Standard output gets nothing before the check, not even the pages it could make
      // (a page a chunk at so many temperatures).
      {{"SPECX.DAT", "Q1X1(G)", "Q1X1(L)", "--source", "OTHER.INP", "--temperatures",
        "300:800:1"},
       1,
       "is not the database"},
      {{"SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP", "-o", "THERMO.INP"}, 1, "is the input"},
  };
  for (Case& one : cases) {
    std::vector<std::string> arguments = {"table"};
    arguments.insert(arguments.end(), one.arguments.begin(), one.arguments.end());
    ToolRun run = run_tool(arguments);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.status, one.status);
    EXPECT_NE(run.err.find(one.message), std::string::npos);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(read_file("THERMO.INP"), database());
}

// A file is made while the database is checked: for another database it is abandoned, the
// old file kept, and the check's message given, not that of a page it could not make.
TEST_F(TableCommand, AnOutputFileForAnotherDatabaseIsNeverMade) {
  write_file("OTHER.INP", database().substr(0, database().find("XQ(L)")) + "END PRODUCTS\n");
  write_file("OUT", "old\n");
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    ToolRun run = run_tool({"table", "SPECX.DAT", "Q1X1(G)", "Q1X1(L)", "--source", "OTHER.INP",
                            "--format", format, "-o", "OUT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("OTHER.INP is not the database SPECX.DAT was made from"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read_file("OUT"), "old\n");
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"OTHER.INP", "OUT", "SPECX.DAT", "THERMO.INP"}));
}

TEST_F(TableCommand, PlotDrawsTheTablesValuesPerMoleOfTheReferenceSpecies) {
  ToolRun plot = run_tool({"plot", "SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP", "--property",
                           "dfg", "--per", "Q2", "--temperatures", "250,500,1000", "-o", "P.SVG"});
  ASSERT_EQ(plot.status, 0) << plot.err;
  const std::string svg = read_file("P.SVG");
  Fixture fixture;
  const double at_500 = fixture.rows("XQ", 500)[0].dfg / 0.5;
  const std::vector<TableRow> at_1000 = fixture.rows("XQ", 1000);
  // 250 K has no formation value: the line begins at 500 K and breaks at the change of
  // phase, which a circle marks.
  EXPECT_NE(svg.find("data-values=\"500," + exact_text(at_500) + " 1000," +
                     exact_text(at_1000[0].dfg / 0.5) + "\""),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("data-values=\"1000," + exact_text(at_1000[1].dfg / 0.5) + "\""),
            std::string::npos);
  EXPECT_NE(svg.find("<circle"), std::string::npos);
  EXPECT_NE(svg.find("\u0394fG\u00b0 per mole of Q2 (kJ/mol Q2)"), std::string::npos);

  ToolRun refused = run_tool({"plot", "SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP",
                              "--property", "cp", "--per", "Q2", "-o", "P.SVG"});
  EXPECT_EQ(refused.status, 2);
  ToolRun no_element = run_tool({"plot", "SPECX.DAT", "Q1X1(G)", "--source", "THERMO.INP",
                                 "--property", "dfg", "--per", "Z", "-o", "P.SVG"});
  EXPECT_EQ(no_element.status, 2) << no_element.err;
}

}  // namespace
}  // namespace specx
