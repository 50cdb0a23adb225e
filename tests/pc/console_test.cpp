#include <gtest/gtest.h>

#include "pc_fixture.h"

namespace specx::pc_testing {
namespace {

// Stands for the report of the run-time library above the PC.
void write_input_ended_report(Pc& pc) { dos_write_stderr(pc, "INPUT ENDED", 11); }

class LineInputTest : public PcTest {
 protected:
  DosLineStatus read_line(int capacity = 160) {
    line.assign(static_cast<size_t>(capacity) + 8, '#');
    length = -1;
    const DosLineStatus status = dos_read_line(the_pc, line.data(), capacity, length);
    line.resize(length < 0 ? 0 : static_cast<size_t>(length));
    return status;
  }
  std::string line;
  int length = -1;
};

TEST_F(LineInputTest, EchoesTheLineAndEndsItWithCarriageReturnLineFeed) {
  set_cursor(10, 11);
  type("AL o\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "AL o");
  EXPECT_EQ(row_text(10), "           AL o");
  EXPECT_EQ(cursor_row(), 11);
  EXPECT_EQ(cursor_column(), 0);
  EXPECT_EQ(script.presents, 5) << "the screen is presented before every key";
}

TEST_F(LineInputTest, EnterOnTheLastRowScrolls) {
  set_cursor(24, 0);
  write_stdout("PROMPT ");
  type("7\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(row_text(23), "PROMPT 7");
  EXPECT_EQ(row_text(24), "");
  EXPECT_EQ(cursor_row(), 24);
}

TEST_F(LineInputTest, BackspaceErasesTheLastCharacter) {
  type("AB\b\x7f" "C\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "C");
  EXPECT_EQ(row_text(0), "C");
  EXPECT_EQ(cursor_row(), 1);
}

TEST_F(LineInputTest, BackspaceOnAnEmptyLineDoesNothing) {
  set_cursor(3, 5);
  write_stdout("?");
  type("\b\x7f" "1\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "1");
  EXPECT_EQ(row_text(3), "     ?1") << "the prompt before the answer is not erased";
}

TEST_F(LineInputTest, BackspaceErasesAcrossAWrappedRow) {
  set_cursor(5, 78);
  type("XY\b\b" "Z\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "Z");
  EXPECT_EQ(row_text(5), std::string(78, ' ') + "Z");
  EXPECT_EQ(row_text(6), "");
}

TEST_F(LineInputTest, EndOfFileKeysAtTheStartOfTheLine) {
  for (const char* keys : {"\x1a", "\x04"}) {
    type(keys);
    EXPECT_EQ(read_line(), DosLineStatus::EndOfFile) << int(keys[0]);
  }
  // Typed and then erased: the line is empty again, so it is the start.
  type("A\b\x1a");
  EXPECT_EQ(read_line(), DosLineStatus::EndOfFile);
}

TEST_F(LineInputTest, EndOfFileKeysInsideTheLineAreIgnored) {
  type("A\x1a\x04" "B\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "AB");
  EXPECT_EQ(row_text(0), "AB");
}

TEST_F(LineInputTest, EndOfTheKeysAnywhereIsEndOfFile) {
  type("HALF A LINE");
  EXPECT_EQ(read_line(), DosLineStatus::EndOfFile);
  EXPECT_EQ(script.bells, 0);
}

TEST_F(LineInputTest, AReadAfterTheEndOfTheKeysEndsTheRun) {
  the_pc.input_ended_report = write_input_ended_report;
  type("");
  EXPECT_EQ(read_line(), DosLineStatus::EndOfFile);
  EXPECT_EQ(std::string(the_pc.end_stderr, the_pc.end_stderr_length), "");
  try {
    read_line();
    FAIL() << "nothing more can come: the run ends rather than waiting for ever";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(std::string(the_pc.end_stderr, the_pc.end_stderr_length), "INPUT ENDED");
}

TEST_F(LineInputTest, TypedEndOfFileKeysCanBeRepeated) {
  type("\x1a\x1a" "5\r");
  EXPECT_EQ(read_line(), DosLineStatus::EndOfFile);
  EXPECT_EQ(read_line(), DosLineStatus::EndOfFile);
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "5");
}

TEST_F(LineInputTest, ControlBytesAndCursorKeysAreIgnoredTabIsKept) {
  type(std::string("1\0\x01\x1b\n\a" "2\t3\r", 10));
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "12\t3");
  EXPECT_EQ(row_text(0), "12 3");
  EXPECT_EQ(script.bells, 0);
}

TEST_F(LineInputTest, CharactersAbove127AreStoredAndEchoed) {
  type("\xf3\x80\xff\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, "\xf3\x80\xff");
  EXPECT_EQ(row_text(0), "\xf3\x80\xff");
}

TEST_F(LineInputTest, LongLinesWrapAndAFullBufferRingsTheBell) {
  const std::string typed(130, 'K');
  type(typed + "\r");
  ASSERT_EQ(read_line(), DosLineStatus::Ok);
  EXPECT_EQ(line, typed) << "at least 127 characters fit";
  EXPECT_EQ(row_text(0), std::string(80, 'K'));
  EXPECT_EQ(row_text(1), std::string(50, 'K'));

  reset_pc(the_pc);
  type(std::string(127, 'A') + "BCD\b" "E\r");
  ASSERT_EQ(read_line(127), DosLineStatus::Ok);
  EXPECT_EQ(script.bells, 3) << "B, C and D do not fit";
  EXPECT_EQ(line, std::string(126, 'A') + "E") << "Backspace makes room again";
  EXPECT_EQ(row_text(1), std::string(46, 'A') + "E");
}

TEST_F(PcTest, ReadKeyPresentsTheScreenThenTakesTheKey) {
  type("a");
  EXPECT_EQ(bios_read_key(the_pc), 'a');
  EXPECT_EQ(script.presents, 1);
  EXPECT_FALSE(bios_key_available(the_pc)) << "this front end cannot tell";
}

TEST_F(PcTest, ReadKeyAtTheEndOfTheKeysEndsTheRunWithAReport) {
  the_pc.input_ended_report = write_input_ended_report;
  type("");
  try {
    bios_read_key(the_pc);
    FAIL() << "the run should have ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(std::string(the_pc.end_stderr, the_pc.end_stderr_length), "INPUT ENDED");

  the_pc.input_ended_report = nullptr;
  reset_pc(the_pc);
  try {
    bios_read_key(the_pc);
    FAIL() << "the run should have ended without a report as well";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(std::string(the_pc.end_stderr, the_pc.end_stderr_length), "");
}

TEST_F(PcTest, StandardErrorIsKeptForTheEndAndBounded) {
  const std::string text = "\r\nrun-time error";
  dos_write_stderr(the_pc, text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(std::string(the_pc.end_stderr, the_pc.end_stderr_length), text);
  EXPECT_EQ(row_text(0), "") << "nothing on the screen";
  const std::string flood(2000, 'x');
  dos_write_stderr(the_pc, flood.data(), static_cast<int>(flood.size()));
  EXPECT_LT(the_pc.end_stderr_length, static_cast<int>(sizeof the_pc.end_stderr));
  EXPECT_EQ(the_pc.end_stderr[the_pc.end_stderr_length], '\0');
}

TEST_F(PcTest, StandardHandlesWriteToTheScreenAndToStandardError) {
  EXPECT_EQ(dos_write(the_pc, 1, "OUT", 3), DOS_OK);
  EXPECT_EQ(dos_write(the_pc, 2, "ERR", 3), DOS_OK);
  EXPECT_EQ(row_text(0), "OUT");
  EXPECT_EQ(std::string(the_pc.end_stderr, the_pc.end_stderr_length), "ERR");
}

}  // namespace
}  // namespace specx::pc_testing
