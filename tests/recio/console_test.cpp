// The console unit: the line rule between records, reads and TextScreen, the integer
// and text reads, and the normal stop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/pc.h"
#include "recio/recio.h"
#include "screen/screen.h"
#include "session.h"

namespace specx {
namespace {

using testing::cursor_column;
using testing::cursor_row;
using testing::end_stderr;
using testing::end_stdout;
using testing::run_until_end;
using testing::start_session;

constexpr Field QUESTION_FIELDS[] = {text(" HOW MANY?")};
constexpr Layout QUESTION = layout_of(QUESTION_FIELDS);
constexpr Field A_FIELDS[] = {text(" A")};
constexpr Layout A_RECORD = layout_of(A_FIELDS);
constexpr Field B_FIELDS[] = {text(" B")};
constexpr Layout B_RECORD = layout_of(B_FIELDS);
constexpr Field EMPTY_FIELDS[] = {text(" ")};
constexpr Layout EMPTY_RECORD = layout_of(EMPTY_FIELDS);
constexpr Field SLASH_FIELDS[] = {record_end(), text(" X")};
constexpr Layout SLASH_FIRST = layout_of(SLASH_FIELDS);

// ---- The line rule -------------------------------------------------------------------

TEST(ConsoleWrite, RecordAfterRecordStartsAtColumnZeroOfNextRow) {
  start_session();
  console_write(A_RECORD);
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_column(), 1) << "no line end after the text";
  EXPECT_TRUE(line_pending);
  console_write(B_RECORD);
  EXPECT_ROW(0, "A");
  EXPECT_ROW(1, "B");
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_column(), 1);
}

TEST(ConsoleWrite, FirstRecordOfRunStartsAtCursor) {
  start_session();
  put_marked_text("   TEXT_");
  console_write(A_RECORD);
  EXPECT_ROW(0, "   TEXTA");
}

TEST(ConsoleWrite, RecordAfterReadStartsAtCursorsOwnRowAndColumn) {
  start_session("12\r");
  console_write(QUESTION);
  int16_t count = 0;
  ASSERT_EQ(console_read_integer(count, true), IO_OK);
  EXPECT_EQ(count, 12);
  EXPECT_FALSE(line_pending);
  EXPECT_ROW(0, "HOW MANY?");
  EXPECT_ROW(1, "12") << "the read starts on a new row";
  EXPECT_EQ(cursor_row(), 2);
  EXPECT_EQ(cursor_column(), 0);
  put_marked_text("     _");
  console_write(A_RECORD);
  EXPECT_ROW(2, "     A") << "no line control after a read";
  EXPECT_EQ(cursor_row(), 2);
}

TEST(ConsoleWrite, LayoutBeginningWithSlashAfterReadLandsOneRowBelow) {
  start_session("5\r");
  bios_set_cursor(the_pc, 0, 4, 0);
  int16_t value = 0;
  console_read_integer(value, true);
  ASSERT_EQ(cursor_row(), 5);
  console_write(SLASH_FIRST);
  EXPECT_ROW(5, "") << "the first, empty record shows nothing";
  EXPECT_ROW(6, "X");
  EXPECT_EQ(cursor_row(), 6);
}

TEST(ConsoleWrite, EmptyRecordStillSetsTheLineAndTakesARow) {
  start_session();
  console_write(EMPTY_RECORD);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_TRUE(line_pending);
  console_write(EMPTY_RECORD);
  console_write(A_RECORD);
  EXPECT_ROW(2, "A");
}

TEST(ConsoleWrite, ValuesAreEditedIntoTheRecord) {
  static constexpr Field FIELDS[] = {
      tab(21), text(" \xB3     SUBSET CONTAINS "), integer_field(4), text(" SPECIES"),
      tab(60), text("\xB3"),
  };
  start_session();
  console_write(A_RECORD);
  console_write(layout_of(FIELDS), {integer_value(7)});
  EXPECT_ROW(1, "                    │     SUBSET CONTAINS    7 SPECIES    │");
  console_write(layout_of(FIELDS), {integer_value(12345)});
  EXPECT_ROW(2, "                    │     SUBSET CONTAINS **** SPECIES    │");
}

TEST(ConsoleWrite, TextScreenStepBetweenRecordsWithCursorUp) {
  // A screen step that wants the next record on the cursor's row moves up first,
  // because that record begins with CR LF.
  start_session();
  console_write(A_RECORD);
  put_marked_text("<");
  put_marked_text("MIDDLE<");
  cursor_up();
  console_write(B_RECORD);
  EXPECT_ROW(1, "MIDDLE");
  EXPECT_ROW(2, "B");
}

TEST(ConsoleWrite, RecordOnLastRowScrollsTheScreen) {
  start_session();
  video_segment(the_pc, 0xB800)[0] = 'T';
  bios_set_cursor(the_pc, 0, 24, 0);
  console_write(A_RECORD);
  console_write(B_RECORD);
  EXPECT_ROW(0, "");
  EXPECT_ROW(23, "A");
  EXPECT_ROW(24, "B");
}

// ---- Integer reads -------------------------------------------------------------------

struct IntegerCase {
  const char* typed;
  int16_t expected;   // the variable starts as 99
};

TEST(ConsoleReadInteger, AcceptedForms) {
  const IntegerCase cases[] = {
      {" 3\r", 3},       {"3 4\r", 3},        {"+3\r", 3},        {"3,\r", 3},
      {"3/\r", 3},       {",\r", 99},         {"/\r", 99},        {" , 5\r", 99},
      {"\t7\r", 7},      {"7\t8\r", 7},       {"-32768\r", -32768}, {"32767\r", 32767},
      {"-0\r", 0},       {"007\r", 7},        {"\r5\r", 5},       {"  \r\r 6\r", 6},
  };
  for (const IntegerCase& c : cases) {
    for (bool branch : {true, false}) {
      start_session(c.typed);
      int16_t value = 99;
      EXPECT_EQ(console_read_integer(value, branch), IO_OK) << c.typed;
      EXPECT_EQ(value, c.expected) << "typed " << c.typed;
      EXPECT_EQ(testing::keys_left(), 0) << c.typed;
    }
  }
}

TEST(ConsoleReadInteger, EmptyLineMovesDownAndWaitsForAnother) {
  start_session("\r42\r");
  int16_t value = 0;
  console_read_integer(value, false);
  EXPECT_EQ(value, 42);
  EXPECT_ROW(0, "");
  EXPECT_ROW(1, "42");
  EXPECT_EQ(cursor_row(), 2);
}

TEST(ConsoleReadInteger, RestOfLineIsDiscarded) {
  start_session("3 4\r5\r");
  int16_t value = 0;
  console_read_integer(value, false);
  EXPECT_EQ(value, 3);
  console_read_integer(value, false);
  EXPECT_EQ(value, 5);
}

struct FailingCase {
  const char* typed;
  IoFailure failure;
  const char* report;
};

const FailingCase FAILING[] = {
    {"3.5\r", FAILURE_NOT_AN_INTEGER,
     "\r\nrun-time error F6101: READ(CON)\r\n- invalid integer\r\n"},
    {"A\r", FAILURE_NOT_AN_INTEGER,
     "\r\nrun-time error F6101: READ(CON)\r\n- invalid integer\r\n"},
    {"+\r", FAILURE_NOT_AN_INTEGER,
     "\r\nrun-time error F6101: READ(CON)\r\n- invalid integer\r\n"},
    {"- 3\r", FAILURE_NOT_AN_INTEGER,
     "\r\nrun-time error F6101: READ(CON)\r\n- invalid integer\r\n"},
    {"3-\r", FAILURE_NOT_AN_INTEGER,
     "\r\nrun-time error F6101: READ(CON)\r\n- invalid integer\r\n"},
    {"2*5\r", FAILURE_NOT_AN_INTEGER,
     "\r\nrun-time error F6101: READ(CON)\r\n- invalid integer\r\n"},
    {"40000\r", FAILURE_INTEGER_OUT_OF_RANGE,
     "\r\nrun-time error F6102: READ(CON)\r\n- integer out of range\r\n"},
    {"32768\r", FAILURE_INTEGER_OUT_OF_RANGE,
     "\r\nrun-time error F6102: READ(CON)\r\n- integer out of range\r\n"},
    {"-32769\r", FAILURE_INTEGER_OUT_OF_RANGE,
     "\r\nrun-time error F6102: READ(CON)\r\n- integer out of range\r\n"},
    {"99999999999999999999\r", FAILURE_INTEGER_OUT_OF_RANGE,
     "\r\nrun-time error F6102: READ(CON)\r\n- integer out of range\r\n"},
    {"", FAILURE_END_OF_FILE, "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n"},
    {"\x1a", FAILURE_END_OF_FILE, "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n"},
    {"\r\r\x04", FAILURE_END_OF_FILE, "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n"},
};

TEST(ConsoleReadInteger, FailureWithErrorBranchGivesStatusAndKeepsVariable) {
  for (const FailingCase& c : FAILING) {
    start_session(c.typed);
    console_write(A_RECORD);
    int16_t value = 99;
    const IoStatus status = console_read_integer(value, true);
    if (c.failure == FAILURE_END_OF_FILE) {
      EXPECT_EQ(status, IO_END) << c.typed;
    } else {
      EXPECT_GT(status, 0) << c.typed;
    }
    EXPECT_EQ(value, 99) << c.typed;
    EXPECT_FALSE(line_pending) << "cleared, failed or not: " << c.typed;
    EXPECT_EQ(end_stderr(), "") << c.typed;
  }
}

TEST(ConsoleReadInteger, FailureWithoutBranchStopsWithReport) {
  for (const FailingCase& c : FAILING) {
    start_session(c.typed);
    int16_t value = 99;
    EXPECT_EQ(run_until_end([&] { console_read_integer(value, false); }), 1) << c.typed;
    EXPECT_EQ(end_stderr(), c.report) << c.typed;
    EXPECT_EQ(value, 99) << c.typed;
  }
}

TEST(ConsoleReadInteger, NextReadAfterFailureTakesNewLine) {
  start_session("X 5\r6\r");
  int16_t value = 0;
  EXPECT_GT(console_read_integer(value, true), 0);
  EXPECT_EQ(console_read_integer(value, true), IO_OK);
  EXPECT_EQ(value, 6);
}

// ---- Text reads ----------------------------------------------------------------------

TEST(ConsoleReadText, FirstWidthCharactersBlankPadded) {
  struct Case {
    const char* typed;
    int width;
    std::string expected;
  } cases[] = {
      {"c\r", 2, "c "},      {"AL2\r", 2, "AL"},        {"\r", 2, "  "},
      {"al\r", 2, "al"},     {"\tX\r", 2, "\tX"},       {" O\r", 2, " O"},
      {"  OUT.TXT\r", 40, "  OUT.TXT" + std::string(31, ' ')},
      {"ab\x7f" "c\r", 2, "ac"},   // Backspace corrects the line
  };
  for (const auto& c : cases) {
    start_session(c.typed);
    char variable[40];
    console_read_text(variable, c.width);
    EXPECT_EQ(std::string(variable, static_cast<size_t>(c.width)), c.expected) << c.typed;
  }
}

TEST(ConsoleReadText, LongLineKeepsOnlyWidth) {
  start_session(std::string(100, 'Z') + "\r");
  char variable[40];
  console_read_text(variable, 40);
  EXPECT_EQ(std::string(variable, 40), std::string(40, 'Z'));
}

TEST(ConsoleReadText, StartsOnNewRowWhenLinePending) {
  start_session("AL\r");
  console_write(A_RECORD);
  char symbol[2];
  console_read_text(symbol, 2);
  EXPECT_ROW(0, "A");
  EXPECT_ROW(1, "AL");
  EXPECT_EQ(cursor_row(), 2);
  EXPECT_FALSE(line_pending);
}

TEST(ConsoleReadText, EndOfInputStopsTheProgram) {
  start_session("\x1a");
  char symbol[2] = {'?', '?'};
  EXPECT_EQ(run_until_end([&] { console_read_text(symbol, 2); }), 1);
  EXPECT_EQ(end_stderr(), "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n");
}

TEST(ConsoleReadInteger, ReadAfterTheEndOfInputStopsWithTheConsoleReport) {
  // The first read meets the end of file and takes its branch; nothing more can come,
  // so the next read, or a key awaited, ends the run with the console's report.
  const std::function<void()> waits[] = {
      [] {
        int16_t value = 0;
        console_read_integer(value, true);
      },
      [] { bios_read_key(the_pc); },
  };
  for (const auto& wait : waits) {
    start_session("");
    int16_t value = 0;
    EXPECT_EQ(console_read_integer(value, true), IO_END);
    EXPECT_EQ(end_stderr(), "");
    EXPECT_EQ(run_until_end(wait), 1);
    EXPECT_EQ(end_stderr(), "\r\nrun-time error F6501: READ(CON)\r\n- end of file\r\n");
  }
}

// ---- The normal stop -----------------------------------------------------------------

TEST(StopProgram, WritesStopTextOnNewLineWhenPending) {
  start_session();
  console_write(A_RECORD);
  EXPECT_EQ(run_until_end([] { stop_program(); }), 0);
  EXPECT_ROW(0, "A");
  EXPECT_ROW(1, "Stop - Program terminated.");
  EXPECT_EQ(cursor_row(), 2);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(end_stdout(), "Stop - Program terminated.\r\n");
  EXPECT_EQ(end_stderr(), "");
}

TEST(StopProgram, WritesAtCursorWhenNoLinePending) {
  start_session();
  put_marked_text("   _");
  EXPECT_EQ(run_until_end([] { stop_program(); }), 0);
  EXPECT_ROW(0, "   Stop - Program terminated.");
  EXPECT_EQ(end_stdout(), "Stop - Program terminated.\r\n");
}

}  // namespace
}  // namespace specx
