// The layout engine and the number editing of I, F and A fields.
#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "recio/recio.h"

namespace specx {
namespace {

std::string fixed(float value, int width, int decimals) {
  std::string out(static_cast<size_t>(width), '?');
  edit_fixed(value, width, decimals, out.data());
  return out;
}

std::string integer(int16_t value, int width) {
  std::string out(static_cast<size_t>(width), '?');
  edit_integer(value, width, out.data());
  return out;
}

std::vector<std::string> run(const Layout& layout, std::initializer_list<Value> values) {
  Records records;
  format_records(layout, values.begin(), static_cast<int>(values.size()), records);
  std::vector<std::string> lines;
  for (int r = 0; r < records.count; ++r) lines.emplace_back(records.text[r], records.length[r]);
  return lines;
}

using Lines = std::vector<std::string>;

// ---- Number editing -------------------------------------------------------------

struct FixedCase {
  float value;
  int width;
  int decimals;
  const char* expected;
};

// Each value edited in its F field, as the table says.
void expect_fixed_editing(std::span<const FixedCase> cases) {
  for (const FixedCase& c : cases) {
    EXPECT_EQ(fixed(c.value, c.width, c.decimals), c.expected)
        << c.value << " in F" << c.width << "." << c.decimals;
  }
}

TEST(EditFixed, WrittenExamples) {
  const FixedCase cases[] = {
      {2.0f, 6, 2, "  2.00"},          {0.5f, 6, 2, "   .50"},
      {0.0f, 6, 2, "   .00"},          {0.006f, 6, 2, "   .01"},
      {0.0004f, 6, 2, "   .00"},       {-0.004f, 6, 2, "  -.00"},
      {1234.567f, 6, 2, "******"},     {-110.527f, 9, 3, " -110.527"},
      {0.0f, 9, 3, "     .000"},       {123456.0f, 9, 3, "*********"},
      {-0.25f, 7, 2, "   -.25"},
  };
  expect_fixed_editing(cases);
}

TEST(EditFixed, SignAndZeroRules) {
  const FixedCase cases[] = {
      {-0.0f, 6, 2, "   .00"},      // -0.0 is not negative
      {-0.0004f, 6, 2, "   .00"},   // below a tenth of the last place: no sign
      {-0.001f, 6, 2, "  -.00"},    // 0.001 is 0.1e-2: rounds to zero, keeps its sign
      {-0.0009f, 6, 2, "   .00"},   // 0.9e-3: below a tenth of the last place
      {-0.005f, 6, 2, "  -.00"},    // float 0.005 lies just below 0.005
      {-0.006f, 6, 2, "  -.01"},
      {0.0049f, 6, 2, "   .00"},
      {-0.0004f, 9, 3, "    -.000"},  // 0.4e-3 is not below a tenth of 0.001
      {-0.00004f, 9, 3, "     .000"},
      {1e-30f, 6, 2, "   .00"},
      {-1e-30f, 6, 2, "   .00"},
      {1.4e-45f, 6, 2, "   .00"},   // the smallest subnormal
  };
  expect_fixed_editing(cases);
}

TEST(EditFixed, ExactTiesRoundHalfUp) {
  const FixedCase cases[] = {
      {0.125f, 6, 2, "   .13"},    {0.375f, 6, 2, "   .38"},   {-0.125f, 6, 2, "  -.13"},
      {2.5f, 6, 0, "    3."},      {1.0625f, 7, 3, "  1.063"},  {0.0625f, 6, 3, "  .063"},
      {1.005f, 6, 2, "  1.00"},    // float 1.005 lies below 1.005
      {0.015625f, 6, 2, "   .02"}, {0.0078125f, 6, 2, "   .01"},
  };
  expect_fixed_editing(cases);
}

TEST(EditFixed, CarryIntoNewLeadingDigit) {
  const FixedCase cases[] = {
      {9.999f, 6, 2, " 10.00"},   {99.996f, 6, 2, "100.00"}, {0.996f, 6, 2, "  1.00"},
      {0.0996f, 6, 2, "   .10"},  {999.9996f, 7, 3, "*******"}, {-9.9999f, 6, 2, "-10.00"},
  };
  expect_fixed_editing(cases);
}

TEST(EditFixed, SevenSignificantDigitsAtMost) {
  // 123456.789f is 123456.7890625; 7 significant digits leave 123456.8.
  EXPECT_EQ(fixed(123456.789f, 10, 2), " 123456.80");
  EXPECT_EQ(fixed(123456.789f, 11, 3), " 123456.800");
  // 16777216 = 2^24: digits after the seventh are written as 0.
  EXPECT_EQ(fixed(16777216.0f, 12, 2), " 16777220.00");
  EXPECT_EQ(fixed(-1234567.5f, 12, 2), " -1234568.00");
  EXPECT_EQ(fixed(9999999.5f, 12, 2), " 10000000.00");
  EXPECT_EQ(fixed(1.0e10f, 15, 2), " 10000000000.00");
  EXPECT_EQ(fixed(1234.5678f, 9, 3), " 1234.568");
  EXPECT_EQ(fixed(12345.678f, 9, 3), "12345.680");
}

TEST(EditFixed, OverflowBoundaries) {
  EXPECT_EQ(fixed(999.994f, 6, 2), "999.99");
  EXPECT_EQ(fixed(999.996f, 6, 2), "******");
  EXPECT_EQ(fixed(-99.99f, 6, 2), "-99.99");
  EXPECT_EQ(fixed(-100.0f, 6, 2), "******");
  EXPECT_EQ(fixed(-99.996f, 6, 2), "******");
  EXPECT_EQ(fixed(99999.99f, 9, 3), "99999.990");
  EXPECT_EQ(fixed(-9999.999f, 9, 3), "-9999.999");
  EXPECT_EQ(fixed(3.4e38f, 9, 3), "*********");
  EXPECT_EQ(fixed(0.5f, 3, 2), ".50") << "no digit before the point";
  EXPECT_EQ(fixed(0.5f, 2, 2), "**");
  EXPECT_EQ(fixed(-0.5f, 3, 2), "***");
}

TEST(EditFixed, NonFiniteValuesShowAsterisks) {
  EXPECT_EQ(fixed(std::numeric_limits<float>::infinity(), 6, 2), "******");
  EXPECT_EQ(fixed(-std::numeric_limits<float>::infinity(), 6, 2), "******");
  EXPECT_EQ(fixed(std::numeric_limits<float>::quiet_NaN(), 6, 2), "******");
}

TEST(EditInteger, RightAlignedWithAsterisksWhenTooLong) {
  struct Case {
    int16_t value;
    int width;
    const char* expected;
  } cases[] = {
      {7, 4, "   7"},        {0, 4, "   0"},        {-5, 4, "  -5"},     {9999, 4, "9999"},
      {10000, 4, "****"},    {12345, 4, "****"},    {-999, 4, "-999"},   {-1000, 4, "****"},
      {32767, 5, "32767"},   {-32768, 6, "-32768"}, {-32768, 5, "*****"}, {1, 1, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integer(c.value, c.width), c.expected) << c.value << " in I" << c.width;
  }
}

// ---- Layouts ---------------------------------------------------------------------

TEST(FormatRecords, CountLineWritesBothTextsAfterTheNumber) {
  static constexpr Field FIELDS[] = {
      tab(21), text(" \xB3     SUBSET CONTAINS "), integer_field(4), text(" SPECIES"),
      tab(60), text("\xB3"),
  };
  constexpr Layout COUNT_LINE = layout_of(FIELDS);
  const std::string lead(20, ' ');
  EXPECT_EQ(run(COUNT_LINE, {integer_value(7)}),
            Lines{lead + " \xB3     SUBSET CONTAINS    7 SPECIES" + std::string(4, ' ') + "\xB3"});
  EXPECT_EQ(run(COUNT_LINE, {integer_value(12345)}),
            Lines{lead + " \xB3     SUBSET CONTAINS **** SPECIES" + std::string(4, ' ') + "\xB3"});
  // Position 60 holds the bar: the record ends there.
  EXPECT_EQ(run(COUNT_LINE, {integer_value(7)})[0].size(), 60u);
}

TEST(FormatRecords, CharsFieldPadsOrCuts) {
  static constexpr Field FIELDS[] = {chars_field(5), text("|"), chars_field(2), text("|"),
                                     chars_field(3), text("|")};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {chars_value("AL", 2), chars_value("ABCD", 4), chars_value("XYZ", 3)}),
            Lines{"   AL|AB|XYZ|"});
}

TEST(FormatRecords, PlainCharsFieldTakesTheValuesLength) {
  // An A without a width neither pads nor cuts: the export's quoted names rely on it.
  static constexpr Field FIELDS[] = {text("|"), chars_field(), text("|")};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  const std::string long_name(40, 'X');
  EXPECT_EQ(run(LAYOUT, {chars_value("AL", 2)}), Lines{"|AL|"});
  EXPECT_EQ(run(LAYOUT, {chars_value(long_name.data(), 40)}), Lines{"|" + long_name + "|"});
  EXPECT_EQ(run(LAYOUT, {chars_value("", 0)}), Lines{"||"});
}

TEST(FormatRecords, ValuesRunOutAtNextValueField) {
  static constexpr Field FIELDS[] = {text("A"), integer_field(3), text("B"), skip(2),
                                     text("C"), integer_field(3), text("D")};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {integer_value(1)}), Lines{"A  1B  C"});
  EXPECT_EQ(run(LAYOUT, {}), Lines{"A"});
  EXPECT_EQ(run(LAYOUT, {integer_value(1), integer_value(2)}), Lines{"A  1B  C  2D"});
}

TEST(FormatRecords, MovesAfterLastOutputDoNotLengthenRecord) {
  static constexpr Field FIELDS[] = {text(" AB"), skip(5), tab(40)};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {}), Lines{" AB"});
  static constexpr Field LATER[] = {text(" AB"), skip(3), text("C"), tab(10), text("D")};
  EXPECT_EQ(run(layout_of(LATER), {}), Lines{" AB   C  D"});
}

TEST(FormatRecords, TabBackOverwritesWithoutShortening) {
  static constexpr Field FIELDS[] = {text("ABCDEF"), tab(2), text("x")};
  EXPECT_EQ(run(layout_of(FIELDS), {}), Lines{"AxCDEF"});
}

TEST(FormatRecords, RecordEndsMakeRecordsAndTrailingSlashAnEmptyOne) {
  static constexpr Field FIELDS[] = {text(" ONE"), record_end(), text(" TWO"), record_end()};
  EXPECT_EQ(run(layout_of(FIELDS), {}), (Lines{" ONE", " TWO", ""}));
  static constexpr Field LEADING[] = {record_end(), text(" X")};
  EXPECT_EQ(run(layout_of(LEADING), {}), (Lines{"", " X"}));
  static constexpr Field NOTHING[] = {text("x")};
  EXPECT_EQ(run(Layout{NOTHING, 0}, {}), Lines{""}) << "an empty layout is one empty record";
}

TEST(FormatRecords, RepeatGroupEndsAtFirstValueFieldWithoutValue) {
  // The element list layout: symbols from position 14, each followed by three blanks.
  static constexpr Field FIELDS[] = {text(" LIST:"), record_end(), tab(14), repeat(10),
                                     chars_field(2), skip(3), end_repeat()};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {chars_value("AL", 2), chars_value("O ", 2)}),
            (Lines{" LIST:", std::string(13, ' ') + "AL   O "}));
  EXPECT_EQ(run(LAYOUT, {}), (Lines{" LIST:", ""}));
}

TEST(FormatRecords, RepeatGroupWritesItsTextsBeforeStopping) {
  // The SOLGASMIX species line: each value followed by a blank, also the last one.
  static constexpr Field FIELDS[] = {text(" "), text("'"), chars_field(4), text("'"),
                                     repeat(10), fixed_field(6, 2), text(" "), end_repeat()};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {chars_value("AL2O", 4), real_value(2.0f), real_value(3.0f)}),
            Lines{" 'AL2O'  2.00   3.00 "});
}

TEST(FormatRecords, RepeatGroupStopsAfterItsCountAndLayoutGoesOn) {
  static constexpr Field FIELDS[] = {repeat(2), integer_field(2), end_repeat(), text("|"),
                                     integer_field(2)};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {integer_value(1), integer_value(2), integer_value(3)}),
            Lines{" 1 2| 3"});
  EXPECT_EQ(run(LAYOUT, {integer_value(1), integer_value(2)}), Lines{" 1 2|"});
}

TEST(FormatRecords, NestedRepeatGroups) {
  static constexpr Field FIELDS[] = {repeat(2), text("["), repeat(2), integer_field(1),
                                     end_repeat(), text("]"), end_repeat()};
  constexpr Layout LAYOUT = layout_of(FIELDS);
  EXPECT_EQ(run(LAYOUT, {integer_value(1), integer_value(2), integer_value(3), integer_value(4)}),
            Lines{"[12][34]"});
  EXPECT_EQ(run(LAYOUT, {integer_value(1), integer_value(2), integer_value(3)}),
            Lines{"[12][3"});
}

TEST(FormatRecords, ValueOfWrongKindShowsAsterisks) {
  static constexpr Field FIELDS[] = {integer_field(3), fixed_field(5, 2), chars_field(2)};
  EXPECT_EQ(run(layout_of(FIELDS), {real_value(1.0f), integer_value(1), integer_value(1)}),
            Lines{"**********"});
}

TEST(FormatRecords, TableLayoutLine) {
  static constexpr Field FIELDS[] = {
      chars_field(29), skip(3), fixed_field(7, 2), skip(3), fixed_field(9, 3),
      skip(3),         integer_field(4), skip(2), integer_field(4),
  };
  const std::string name = "AL2O3(CR)                    ";
  EXPECT_EQ(run(layout_of(FIELDS), {chars_value(name.data(), 29), real_value(101.96f),
                                    real_value(-400.5f), integer_value(12)}),
            Lines{name + "    101.96    -400.500     12"});
}

}  // namespace
}  // namespace specx
