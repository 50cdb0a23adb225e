// query's filters (--phase, --no-ions, --name) and its JSON format.
#include <gtest/gtest.h>

#include "tool_fixtures.h"

namespace specx {
namespace {

using testing::names_in_table;
using testing::run_tool;
using testing::ScratchDirectory;
using testing::ToolRun;
using testing::write_file;

// Each test makes its ScratchDirectory before calling this, as SPECX.DAT is a relative path.
// Charge is held as moles of E: -1 in AL1+(G), 1 in E-(G).
void write_fixture() {
  write_file("SPECX.DAT",
             data_file_bytes({
                 make_species("AL1(CR)", 1, 26.981539f, 0.0f, {{"AL", 1}}),
                 make_species("AL1(G)", 2, 26.981539f, 330.0f, {{"AL", 1}}),
                 make_species("AL1+(G)", 3, 26.98099f, 914.6f, {{"AL", 1}, {"E", -1}}),
                 make_species("AL2O3(CR)", 4, 101.9613f, -1675.7f, {{"AL", 2}, {"O", 3}}),
                 make_species("AL2O3(L)", 5, 101.9613f, -1620.6f, {{"AL", 2}, {"O", 3}}),
                 make_species("E-(G)", 6, 0.000548579903f, 0.0f, {{"E", 1}}),
                 make_species("O1(G)", 7, 15.9994f, 249.18f, {{"O", 1}}),
                 make_species("O2(G)", 8, 31.9988f, 0.0f, {{"O", 2}}),
                 make_species("SI1O2(CR,L)", 9, 60.0843f, -910.7f, {{"SI", 1}, {"O", 2}}),
             }));
}

// Every species in the fixture holds AL, O, E or SI, so mode A finds all nine and a name absent
// from the table was dropped by a filter. With --reverse, a filter that fell back to file order
// would fail.
TEST(QueryFilters, KeepTheListOrderAndPassOnlyWhatMatches) {
  ScratchDirectory scratch;
  write_fixture();
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> names;
  };
  // CR,L is read as two codes, so it takes AL2O3(L) and AL2O3(CR) but not SI1O2(CR,L). In a name,
  // ? stands for one character: AL?(* takes AL1(G), but AL1+(G) has + where the parenthesis must
  // be. Filters given together must all pass: AL* with phase G leaves AL1+(G) and AL1(G), and
  // --no-ions drops the first.
  const Case cases[] = {
      {{"--phase", "G"}, {"O2(G)", "O1(G)", "E-(G)", "AL1+(G)", "AL1(G)"}},
      {{"--phase", "CR,L"}, {"AL2O3(L)", "AL2O3(CR)", "AL1(CR)"}},
      // The phase text of SIO2(CR,L) is "CR,L", which a comma list cannot name.
      {{"--phase", "CR"}, {"AL2O3(CR)", "AL1(CR)"}},
      {{"--no-ions"}, {"SI1O2(CR,L)", "O2(G)", "O1(G)", "AL2O3(L)", "AL2O3(CR)", "AL1(G)",
                       "AL1(CR)"}},
      {{"--name", "AL?(*"}, {"AL1(G)", "AL1(CR)"}},
      {{"--name", "AL*", "--phase", "G", "--no-ions"}, {"AL1(G)"}},
      {{"--name", "[EO]*(G)"}, {"O2(G)", "O1(G)", "E-(G)"}},
      {{"--phase", "REF"}, {}},
  };
  for (const Case& one : cases) {
    std::vector<std::string> arguments = {"query", "SPECX.DAT", "--elements", "AL,O,E,SI",
                                          "--mode", "A", "--reverse"};
    arguments.insert(arguments.end(), one.options.begin(), one.options.end());
    ToolRun run = run_tool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names_in_table(run.out), one.names) << one.options[0] << " " << one.options.back();
  }
}

// After a filter the list is whole again: the SOLGASMIX layout's moles and the CSV's
// compositions stay with their species.
TEST(QueryFilters, OtherFormatsSeeTheFilteredList) {
  ScratchDirectory scratch;
  write_fixture();
  // Unfiltered, AL2O3(L) is second by heat, with 2.00 and 3.00 moles. Once it and SI1O2(CR,L) are
  // dropped by phase, O2(G) becomes second and must bring its own .00 and 2.00.
  ToolRun run = run_tool({"query", "SPECX.DAT", "--elements", "AL,O", "--mode", "A", "--sort",
                          "heat", "--no-ions", "--phase", "CR,G", "--format", "solgasmix"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "                                   'AL'   'O '\r\n"
            " 'AL2O3(CR)                    '  2.00   3.00 \r\n"
            " 'O2(G)                        '   .00   2.00 \r\n"
            " 'AL1(CR)                      '  1.00    .00 \r\n"
            " 'O1(G)                        '   .00   1.00 \r\n"
            " 'AL1(G)                       '  1.00    .00 \r\n");
  // AL2O3 does not match, since its O is followed by 3. The search is for O alone, yet the row for
  // SI1O2(CR,L) gives SI too, and its name is quoted for the comma.
  run = run_tool({"query", "SPECX.DAT", "--elements", "O", "--mode", "A", "--name", "*O2*",
                  "--format", "csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::lines_of(run.out),
            (std::vector<std::string>{
                "name,table_code,molecular_weight,heat_of_formation,element_1,moles_1,element_2,"
                "moles_2,element_3,moles_3,element_4,moles_4,element_5,moles_5,element_6,moles_6,"
                "element_7,moles_7,element_8,moles_8,element_9,moles_9,element_10,moles_10",
                "O2(G),8,31.9988,0,O,2", "\"SI1O2(CR,L)\",9,60.0843,-910.7,SI,1,O,2"}));
}

TEST(QueryFilters, JsonHoldsEveryField) {
  ScratchDirectory scratch;
  write_fixture();
  ToolRun run = run_tool({"query", "SPECX.DAT", "--elements", "AL", "--mode", "A", "--phase", "G",
                          "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Numbers carry no padding, so 330.0f prints as 330, and the ion keeps its E of -1.
  EXPECT_EQ(run.out,
            "[\n"
            "  {\"name\": \"AL1(G)\", \"table_code\": 2, \"molecular_weight\": 26.981539, "
            "\"heat_of_formation\": 330, \"phase\": \"G\", \"elements\": {\"AL\": 1}},\n"
            "  {\"name\": \"AL1+(G)\", \"table_code\": 3, \"molecular_weight\": 26.98099, "
            "\"heat_of_formation\": 914.6, \"phase\": \"G\", \"elements\": {\"AL\": 1, \"E\": -1}}\n"
            "]\n");
  run = run_tool({"query", "SPECX.DAT", "--elements", "AL", "--mode", "A", "--name", "X*",
                  "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "[]\n");
  // The empty code between the commas is a command-line error, status 2, where a damaged data file
  // gives 1.
  run = run_tool({"query", "SPECX.DAT", "--elements", "AL", "--mode", "A", "--phase", "G,,L"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "specx-dat: query: --phase: an empty phase code\n"
                     "Try 'specx-dat query --help'.\n");
}

}  // namespace
}  // namespace specx
