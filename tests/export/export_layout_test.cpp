// The two export layouts, byte for byte, written through a real file unit.
#include <gtest/gtest.h>

#include <string>

#include "export/export.h"
#include "export_fixtures.h"
#include "recio/recio.h"
#include "session.h"
#include "sort/sort.h"

namespace specx {
namespace {

using namespace specx::testing;

class ExportLayout : public ::testing::Test {
 protected:
  void SetUp() override { start_session(); }

  // Writes one layout into OUT.TXT through the export unit and returns the file.
  template <class Write>
  std::string written(Write write) {
    open_file(EXPORT_UNIT, "OUT.TXT", 7, FileForm::Formatted);
    write();
    close_file(EXPORT_UNIT);
    return read_file("OUT.TXT");
  }

  ScratchDirectory scratch;
};

TEST_F(ExportLayout, SolgasmixFiveSpecies) {
  auto table = five_species();
  const ElementList elements = elements_of({"AL", "O"});
  const std::string file =
      written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, 2); });
  EXPECT_EQ(file,
            "                                   'AL'   'O '\r\n"
            " 'AL2O3(CR)                    '  2.00   3.00 \r\n"
            " 'AL(CR)                       '  1.00    .00 \r\n"
            " 'BIGONE(L)                    '******    .50 \r\n"
            " 'NEG(G)                       '   .01 100.00 \r\n"
            " 'EDGE                         '   .00    .00 \r\n");
}

TEST_F(ExportLayout, SolgasmixTenElements) {
  auto table = table_of({{"MANY(G)", 1, 1.0f, 1.0f,
                          {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f}}});
  const ElementList elements =
      elements_of({"AL", "O", "FE", "C", "H", "N", "SI", "MG", "CA", "TI"});
  const std::string file =
      written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, 10); });
  EXPECT_EQ(file,
            "                                   'AL'   'O '   'FE'   'C '   'H '   'N '   'SI'"
            "   'MG'   'CA'   'TI'\r\n"
            " 'MANY(G)                      '   .50   1.00   1.50   2.00   2.50   3.00   3.50"
            "   4.00   4.50   5.00 \r\n");
}

TEST_F(ExportLayout, SolgasmixWithoutElements) {
  auto table = five_species();
  const ElementList elements = elements_of({"AL", "O"});
  for (int16_t n : {int16_t{0}, int16_t{-3}}) {
    const std::string file =
        written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, n); });
    EXPECT_EQ(file,
              " \r\n"
              " 'AL2O3(CR)                    '\r\n"
              " 'AL(CR)                       '\r\n"
              " 'BIGONE(L)                    '\r\n"
              " 'NEG(G)                       '\r\n"
              " 'EDGE                         '\r\n")
        << "element count " << n;
  }
}

TEST_F(ExportLayout, TableFiveSpecies) {
  auto table = five_species();
  const std::string file = written([&] { write_table_layout(EXPORT_UNIT, *table); });
  EXPECT_EQ(file,
            " NAME                            MOL. WT    HF(298)  KCODE\r\n"
            "\r\n"
            "AL2O3(CR)                        101.96   -1675.700    123\r\n"
            "AL(CR)                            26.98        .000      5\r\n"
            "BIGONE(L)                       *******   *********   ****\r\n"
            "NEG(G)                          9999.99   *********   ****\r\n"
            "EDGE                                .00   -9999.999   -999\r\n");
}

TEST_F(ExportLayout, EmptyListWritesTheHeaderOnly) {
  auto table = five_species();
  table->count = 0;
  const ElementList elements = elements_of({"AL", "O"});
  EXPECT_EQ(written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, 2); }),
            "                                   'AL'   'O '\r\n");
  EXPECT_EQ(written([&] { write_table_layout(EXPORT_UNIT, *table); }),
            " NAME                            MOL. WT    HF(298)  KCODE\r\n"
            "\r\n");
}

TEST_F(ExportLayout, LinesFollowTheListOrder) {
  auto table = five_species();
  table->count = 3;  // a cut to 3
  reverse_order(*table, 3);
  const ElementList elements = elements_of({"AL", "O"});
  EXPECT_EQ(written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, 2); }),
            "                                   'AL'   'O '\r\n"
            " 'BIGONE(L)                    '******    .50 \r\n"
            " 'AL(CR)                       '  1.00    .00 \r\n"
            " 'AL2O3(CR)                    '  2.00   3.00 \r\n");

  sort_species(*table, SORT_BY_WEIGHT, 3);
  EXPECT_EQ(written([&] { write_table_layout(EXPORT_UNIT, *table); }),
            " NAME                            MOL. WT    HF(298)  KCODE\r\n"
            "\r\n"
            "BIGONE(L)                       *******   *********   ****\r\n"
            "AL2O3(CR)                        101.96   -1675.700    123\r\n"
            "AL(CR)                            26.98        .000      5\r\n");
}

TEST_F(ExportLayout, ElementColumnsFollowTheElementList) {
  // The third listed element is the third column, whatever the species holds in
  // columns beyond the list.
  auto table = table_of({{"FEO(CR)", 7, 71.85f, -272.0f, {0.0f, 1.0f, 1.0f, 9.0f}}});
  const ElementList elements = elements_of({"AL", "O", "FE", "SI"});
  EXPECT_EQ(written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, 3); }),
            "                                   'AL'   'O '   'FE'\r\n"
            " 'FEO(CR)                      '   .00   1.00   1.00 \r\n");
}

TEST_F(ExportLayout, ApostrophesInNamesAreDoubledForTheFortranReader) {
  auto table = table_of({
      {"CR2O3(I')", 1, 151.99f, -1100.0f, {0.0f, 3.0f}},
      {"A'B'C", 2, 1.0f, 1.0f, {1.0f, 0.0f}},
      {std::string(28, 'X') + "'", 3, 1.0f, 1.0f, {0.5f, 0.5f}},  // no blank to give up
  });
  const ElementList elements = elements_of({"AL", "O"});
  EXPECT_EQ(written([&] { write_solgasmix_layout(EXPORT_UNIT, *table, elements, 2); }),
            "                                   'AL'   'O '\r\n"
            " 'CR2O3(I'')                   '   .00   3.00 \r\n"
            " 'A''B''C                      '  1.00    .00 \r\n"
            " 'XXXXXXXXXXXXXXXXXXXXXXXXXXXX'''   .50    .50 \r\n");
  // The table layout is not quoted and keeps the names as they are.
  EXPECT_EQ(written([&] { write_table_layout(EXPORT_UNIT, *table); }),
            " NAME                            MOL. WT    HF(298)  KCODE\r\n"
            "\r\n"
            "CR2O3(I')                        151.99   -1100.000      1\r\n"
            "A'B'C                              1.00       1.000      2\r\n"
            "XXXXXXXXXXXXXXXXXXXXXXXXXXXX'      1.00       1.000      3\r\n");
}

}  // namespace
}  // namespace specx
