// check: every problem of a data file with its position and name, and the exit status.
#include <gtest/gtest.h>

#include "tool_fixtures.h"

namespace specx {
namespace {

using testing::lines_of;
using testing::run_tool;
using testing::ScratchDirectory;
using testing::ToolRun;
using testing::write_file;

TEST(Check, ASoundFileIsOk) {
  ScratchDirectory scratch;
  write_file("GOOD.DAT", data_file_bytes({
                             make_species("AL1(CR)", 1, 26.98f, 0.0f, {{"AL", 1}}),
                             make_species("C1O2(G)", 2, 44.01f, -393.5f, {{"C", 1}, {"O", 2}}),
                             make_species("O2(G)", -3, 32.0f, 0.0f, {{"O", 2}}),
                         }));
  ToolRun run = run_tool({"check", "GOOD.DAT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "ok: 3 species\n");
  EXPECT_EQ(run.err, "");

  // The smallest files: header and end mark, and nothing at all.
  write_file("EMPTY.DAT", std::string("\x4B\x82", 2));
  EXPECT_EQ(run_tool({"check", "EMPTY.DAT"}).out, "ok: 0 species\n");
  write_file("ZERO.DAT", "");
  EXPECT_EQ(run_tool({"check", "ZERO.DAT"}).out, "ok: 0 species\n");
}

TEST(Check, ListsEveryProblemWithPositionAndName) {
  ScratchDirectory scratch;
  SpeciesRecord lower = make_species("ZR1(CR)", 6, 91.22f, 0.0f, {{"zr", 1}, {" O", 1}});
  SpeciesRecord negative = make_species("ZZ", 7, 1.0f, 0.0f, {});
  negative.element_count = -1;
  write_file("BAD.DAT", data_file_bytes({
                            make_species("AL1(CR)", 1, 26.98f, 0.0f, {{"AL", 1}}),
                            make_species("O2(G)", 2, 32.0f, 0.0f, {{"O", 2}}),
                            make_species("H2O1(L)", 3, 18.02f, -285.8f, {{"H", 2}, {"O", 1}}),
                            make_species("O2(G)", 4, 32.0f, 0.0f, {{"O", 2}}),
                            make_species("ZN1(CR)", 0, 65.38f, 0.0f, {{"ZN", 1}}),
                            lower,
                            negative,
                        }));
  ToolRun run = run_tool({"check", "BAD.DAT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(lines_of(run.out),
            (std::vector<std::string>{
                "species 3 \"H2O1(L)\": out of name order: sorts before species 2 \"O2(G)\"",
                "species 4 \"O2(G)\": name used before, by species 2",
                "species 5 \"ZN1(CR)\": table code 0 (the program would drop it as eliminated)",
                "species 6 \"ZR1(CR)\": element 1 symbol \"zr\" is not upper case and blank-padded",
                "species 6 \"ZR1(CR)\": element 2 symbol \" O\" is not upper case and blank-padded",
                "species 7 \"ZZ\": element count -1 is negative",
                "BAD.DAT: 6 problems in 7 species read",
            }));
}

TEST(Check, AFileTheReaderCannotGoOnWithEndsTheCheckThere) {
  ScratchDirectory scratch;
  SpeciesRecord big = make_species("BIG", 2, 1.0f, 0.0f,
                                   {{"A", 1},
                                    {"B", 1},
                                    {"C", 1},
                                    {"D", 1},
                                    {"E", 1},
                                    {"F", 1},
                                    {"G", 1},
                                    {"H", 1},
                                    {"I", 1},
                                    {"J", 1}});
  big.element_count = 11;  // more than the reader holds
  write_file("BIG.DAT", data_file_bytes({make_species("A1(G)", 1, 1.0f, 0.0f, {{"A", 1}}), big,
                                         make_species("C1(G)", 3, 1.0f, 0.0f, {{"C", 1}})}));
  ToolRun run = run_tool({"check", "BIG.DAT"});
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0].rfind("species 2 \"BIG\": composition unreadable, the check stops: ", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], "BIG.DAT: 1 problem in 1 species read");

  // A wrong header byte: nothing can be read.
  write_file("HEAD.DAT", "X" + data_file_bytes({}).substr(1));
  run = run_tool({"check", "HEAD.DAT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("species 1: first record unreadable, the check stops: ", 0), 0u)
      << run.out;

  // A closing length byte that differs from the opening one, in the second species.
  std::string damaged = data_file_bytes({make_species("A1(G)", 1, 1.0f, 0.0f, {{"A", 1}}),
                                         make_species("B1(G)", 2, 1.0f, 0.0f, {{"B", 1}})});
  const size_t second_header_close = 1 + 41 + 10 + 40;  // header, A1(G)'s two records, 40
  ASSERT_EQ(static_cast<unsigned char>(damaged[second_header_close]), 39u);
  damaged[second_header_close] = 38;
  write_file("FRAME.DAT", damaged);
  run = run_tool({"check", "FRAME.DAT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("species 2: first record unreadable", 0), 0u) << run.out;
}

TEST(Check, AMissingFileIsAnErrorAndIsNotCreated) {
  ScratchDirectory scratch;
  ToolRun run = run_tool({"check", "NONE.DAT"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "specx-dat: check: NONE.DAT: No such file or directory\n");
  EXPECT_FALSE(testing::file_exists("NONE.DAT"));
  run = run_tool({"check", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "specx-dat: check: .: is a directory\n");
}

}  // namespace
}  // namespace specx
