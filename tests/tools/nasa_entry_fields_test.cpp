// The entry-field reader of show --source and extract, on one made-up entry written in the
// format's fixed columns, then spoiled field by field.
#include "specx-dat/formats/nasa_entry_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "specx-dat/formats/fixed_fields.h"

namespace specx {
namespace {

NasaEntry made_up_entry() {
  NasaEntry entry;
  entry.line = 1;
  entry.source_name = "ALO4+";
  entry.intervals = 1;
  entry.lines = {
      "ALO4+             Made up for a test.",
      " 1 t 1/24 AL  1.00O   4.00E  -1.00    0.00    0.00 0   90.9785000     456789.000",
      "    300.000   1000.0007 -2.0 -1.0  0.0  1.0  2.0  3.0  4.0  0.0        12345.678",
      " 1.250000000D+04-3.500000000D+02 4.125000000D+00 1.000000000D-03-2.000000000D-07",
      " 3.000000000D-11-1.500000000D-15                -4.000000000D+04 2.500000000D+00",
  };
  return entry;
}

// The entry with `text` written over record `record` (0-based) from column `column`.
NasaEntry with_field(size_t record, size_t column, const std::string& text) {
  NasaEntry entry = made_up_entry();
  std::string& line = entry.lines[record];
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
  return entry;
}

TEST(NasaEntryFields, ReadsTheEntrysFieldsFromTheirColumns) {
  NasaEntryFields fields;
  std::string reason;
  ASSERT_TRUE(read_entry_fields(made_up_entry(), fields, reason)) << reason;
  EXPECT_EQ(fields.comment, "Made up for a test.");
  EXPECT_EQ(fields.phase_flag, 0);
  ASSERT_EQ(fields.elements.size(), 3u);
  EXPECT_EQ(fields.elements[0].symbol, "AL");
  EXPECT_EQ(fields.elements[2].symbol, "E");
  EXPECT_EQ(fields.elements[2].count, -1.0);
  ASSERT_EQ(fields.intervals.size(), 1u);
  const NasaInterval& interval = fields.intervals[0];
  EXPECT_EQ(interval.low, 300.0);
  EXPECT_EQ(interval.high, 1000.0);
  EXPECT_EQ(interval.coefficient_count, 7);
  EXPECT_EQ(interval.coefficients[0], 1.25e4);
  EXPECT_EQ(interval.coefficients[6], -1.5e-15);
  EXPECT_EQ(interval.integration[0], -4.0e4);
  double a[7];
  ASSERT_TRUE(standard_coefficients(interval, a));
  EXPECT_EQ(a[0], 1.25e4);   // T^-2
  EXPECT_EQ(a[6], -1.5e-15); // T^4
}

// Fields the importer would not read: each refuses the entry with a reason, never reaches a
// conversion it cannot make (an exponent of 1e300 or NaN converted to an int).
TEST(NasaEntryFields, AFieldOutOfTheImportersRulesRefusesTheEntry) {
  struct BadField {
    const char* what;
    size_t record;
    size_t column;
    const char* text;
  };
  const BadField cases[] = {
      {"an exponent of 1e300", 2, 24, "1e300"},
      {"an exponent NaN", 2, 29, "  nan"},
      {"an exponent Inf", 2, 34, "  inf"},
      {"an exponent without its point", 2, 39, "    1"},
      {"an exponent of hex digits", 2, 44, "0x1p3"},
      {"a coefficient that overflows", 3, 1, " 1.00000000D+999"},
      {"a coefficient infinity", 3, 17, "        infinity"},
      {"an integration constant NaN", 4, 49, "             nan"},
      {"a low temperature of letters", 2, 1, "     abc.0"},
      {"a coefficient count that is a letter", 2, 23, "x"},
      {"a symbol that is a digit", 1, 11, "1L"},
      {"a symbol of control bytes", 1, 11, "\x01\x02"},
      {"a symbol's count of letters", 1, 13, "  four"},
      {"a count infinity", 1, 13, "   inf"},
      {"a phase flag that is a number with a point", 1, 51, "1."},
  };
  for (const BadField& one : cases) {
    SCOPED_TRACE(one.what);
    NasaEntryFields fields;
    std::string reason;
    EXPECT_FALSE(read_entry_fields(with_field(one.record, one.column, one.text), fields, reason));
    EXPECT_FALSE(reason.empty());
  }
}

// One fixed-column number as a Fortran read takes it: blanks anywhere ignored, a point
// required, E or D exponents; a value beyond a double's range is none, one below it 0.
TEST(NasaEntryFields, AFixedColumnNumberReadsAsTheFortranReadTakesIt) {
  const struct {
    const char* field;
    bool read;
    double value;
  } cases[] = {
      {" 1.250000000D+04", true, 1.25e4},
      {"-3.500000000d-02", true, -3.5e-2},
      {"+4.125E0", true, 4.125},
      {"   12345.678", true, 12345.678},
      {" 1 . 5 ", true, 1.5},
      {"-.5", true, -0.5},
      {"5.", true, 5.0},
      {" 9.999999999999999D+307", true, 9.999999999999999e307},
      {" 1.0D-999", true, 0.0},        // below every double: 0, as strtod gives it
      {" 1.0D+999", false, 0.0},       // beyond every double
      {"  1", false, 0.0},             // no point
      {".", false, 0.0},
      {"1.0E", false, 0.0},
      {"1.0E+", false, 0.0},
      {"1.0Q+03", false, 0.0},
      {"+-1.0", false, 0.0},
      {"0x1.8p1", false, 0.0},
      {"      ", false, 0.0},
      // Longer than any column of the database: read all the same.
      {"  0.000000000000000000000000000000000000000000000000000000000000000000000000001234E+80",
       true, 1.234e5},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.field);
    double value = -1.0;
    EXPECT_EQ(fixed_number(one.field, value), one.read);
    if (one.read) {
      EXPECT_EQ(value, one.value);
    }
  }
}

// Exponents that read as numbers but are not the seven powers -2..4: no standard
// coefficients, whatever their size.
TEST(NasaEntryFields, ExponentsOutsideTheSevenPowersGiveNoStandardCoefficients) {
  const char* exponents[] = {"1.e99", "-9.e9", " 2.5", " 5.0", "-3.0", " 3.0" /* twice */};
  for (const char* text : exponents) {
    SCOPED_TRACE(text);
    NasaEntryFields fields;
    std::string reason;
    ASSERT_TRUE(read_entry_fields(with_field(2, 24, text), fields, reason)) << reason;
    double a[7];
    EXPECT_FALSE(standard_coefficients(fields.intervals[0], a));
  }
}

}  // namespace
}  // namespace specx
