// read_key with its echo, folding, and the library's printer, clock, memory and string
// routines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/pc.h"
#include "screen/screen.h"
#include "session.h"

namespace specx {
namespace {

using namespace std::string_literals;
using testing::cursor_column;
using testing::cursor_row;
using testing::start_session;

struct KeyCase {
  std::string typed;
  char stored;
  std::string shown;   // row 0 after the echo
  int column;          // cursor column after the echo
};

TEST(ReadKey, FoldsStoresAndEchoes) {
  const KeyCase cases[] = {
      {"q", 'Q', "Q", 1},          {"Q", 'Q', "Q", 1},          {"z", 'Z', "Z", 1},
      {"a", 'A', "A", 1},          {"[", '[', "[", 1},          {"{", '{', "{", 1},
      {"`", '`', "`", 1},          {"\x1b", '\x1b', "←", 1},    {"\x84", '\x84', "ä", 1},
      {"1", '1', "1", 1},
  };
  for (const KeyCase& c : cases) {
    start_session(c.typed);
    char key = '?';
    read_key(key);
    EXPECT_EQ(key, c.stored) << "typed " << c.typed;
    EXPECT_ROW(0, c.shown);
    EXPECT_EQ(cursor_column(), c.column) << "typed " << c.typed;
  }
}

TEST(ReadKey, EnterGoesToColumnZeroOfSameRowAndDrawsNothing) {
  start_session("\r");
  put_marked_text("ANSWER: _");
  char key = 0;
  read_key(key);
  EXPECT_EQ(key, 13);
  EXPECT_ROW(0, "ANSWER:");
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_column(), 0);
}

TEST(ReadKey, CursorKeyStoresZeroAndAdvances) {
  start_session("\0"s);
  char key = 'x';
  read_key(key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(cursor_column(), 1);
}

TEST(ReadKey, EchoFollowsPromptAndNextTextContinuesAfterIt) {
  start_session("b");
  put_marked_text("      _");
  put_marked_text("CHOICE? _");
  char key = 0;
  read_key(key);
  put_marked_text(" DONE<");
  EXPECT_ROW(0, "      CHOICE? B DONE");
  EXPECT_EQ(cursor_row(), 1);
}

TEST(ReadKey, EchoInColumn79WrapsAndScrollsBelowRow24) {
  start_session("k");
  bios_set_cursor(the_pc, 0, 24, 79);
  video_segment(the_pc, 0xB800)[0] = 'T';   // row 0 scrolls away
  char key = 0;
  read_key(key);
  EXPECT_ROW(23, std::string(79, ' ') + "K");
  EXPECT_ROW(0, "");
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 0);
}

TEST(ReadKey, BellKeyRingsWithoutMoving) {
  start_session("\x07");
  char key = 0;
  read_key(key);
  EXPECT_EQ(key, 7);
  EXPECT_EQ(testing::bell_count(), 1);
  EXPECT_EQ(cursor_column(), 0);
}

TEST(ReadKey, EndOfKeysEndsTheRunWithStatusOne) {
  start_session("");
  char key = 0;
  EXPECT_EQ(testing::run_until_end([&] { read_key(key); }), 1);
  EXPECT_NE(testing::end_stderr().find("READ(CON)"), std::string::npos);
}

TEST(Upcase, CharFoldsOnlyAsciiLetters) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const char expected = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : c;
    EXPECT_EQ(upcase_char(c), expected) << "byte " << byte;
  }
}

TEST(Upcase, StringFoldsFirstLengthBytesInPlace) {
  struct Case {
    const char* before;
    int length;
    const char* after;
  } cases[] = {{"al", 2, "AL"}, {"a1", 2, "A1"}, {"al", 1, "Al"}, {"z{", 2, "Z{"},
               {"\x87o", 2, "\x87O"}};
  for (const Case& c : cases) {
    char text[3] = {c.before[0], c.before[1], 0};
    upcase_string(text, c.length);
    EXPECT_STREQ(text, c.after) << c.before << " length " << c.length;
  }
}

TEST(Library, TrimmedLengthDropsTrailingBlanksAndZeros) {
  EXPECT_EQ(trimmed_length("AL  ", 4), 2);
  EXPECT_EQ(trimmed_length("A B\0\0 ", 6), 3);
  EXPECT_EQ(trimmed_length("    ", 4), 0);
  EXPECT_EQ(trimmed_length(" X", 2), 2);
}

TEST(Library, IndexOfCharCountsFromOne) {
  EXPECT_EQ(index_of_char('L', "AL L", 4), 2);
  EXPECT_EQ(index_of_char('A', "AL", 2), 1);
  EXPECT_EQ(index_of_char('Z', "ALZ", 2), 0) << "only the first length bytes";
}

TEST(Library, CompareMoveSwapFill) {
  EXPECT_EQ(compare_bytes("ABCD", "ABCE", 3), 1);
  EXPECT_EQ(compare_bytes("ABCD", "ABCE", 4), 0);

  char overlap[] = "ABCDEFGH";
  move_bytes(overlap + 1, overlap, 4);   // lowest address first: the head repeats
  EXPECT_STREQ(overlap, "AAAAAFGH");

  int16_t words[4] = {1, 2, 3, 4};
  int16_t copied[4] = {0, 0, 0, 0};
  move_words(copied, words, 3);
  EXPECT_EQ(copied[2], 3);
  EXPECT_EQ(copied[3], 0);

  char first[] = "abc";
  char second[] = "xyz";
  swap_bytes(first, second, 2);
  EXPECT_STREQ(first, "xyc");
  EXPECT_STREQ(second, "abz");

  int16_t a[2] = {10, 20};
  int16_t b[2] = {30, 40};
  swap_words(a, b, 1);
  EXPECT_EQ(a[0], 30);
  EXPECT_EQ(a[1], 20);
  EXPECT_EQ(b[0], 10);

  char filled[5] = "....";
  fill_bytes(filled, 3, '*');
  EXPECT_STREQ(filled, "***.");
}

TEST(Library, DateAndTimeAreInRange) {
  int16_t month = 0, day = 0, year = 0;
  get_date(month, day, year);
  EXPECT_GE(year, 2000);
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 31);
  int16_t hour = -1, minute = -1, second = -1, hundredths = -1;
  get_time(hour, minute, second, hundredths);
  EXPECT_GE(hour, 0);
  EXPECT_LE(hour, 23);
  EXPECT_GE(minute, 0);
  EXPECT_LE(minute, 59);
  EXPECT_GE(second, 0);
  EXPECT_LE(second, 59);
  EXPECT_GE(hundredths, 0);
  EXPECT_LE(hundredths, 99);
}

bool waiting_key(void*) { return testing::keys_left() > 0; }

TEST(Library, KeyAvailableTakesAWaitingKey) {
  start_session("xy");
  the_pc.frontend.key_waiting = waiting_key;
  EXPECT_EQ(key_available(), 1);
  EXPECT_EQ(testing::keys_left(), 1) << "the key is taken out of the buffer";
  EXPECT_EQ(key_available(), 1);
  EXPECT_EQ(key_available(), 0);
  EXPECT_EQ(testing::cursor_column(), 0) << "nothing is echoed";
}

// The printer is the system spooler; a stand-in `lp` on PATH catches what it gets.
TEST(Library, PrinterRoutinesSendMarkedTextAndBytes) {
  testing::ScratchDirectory scratch;
  const std::string spooler = scratch.path() + "/lp";
  const std::string printed = scratch.path() + "/printed";
  testing::write_file(spooler, "#!/bin/sh\ncat > '" + printed + "'\n");
  chmod(spooler.c_str(), 0755);
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  setenv("PATH", (scratch.path() + ":" + saved).c_str(), 1);

  start_session();
  print_marked_text("TITLE<");
  print_marked_text("A_");
  print_marked_text("_XYB<CX");
  printer_char('Z');
  printer_form_feed();
  print_marked_text((std::string(100, 'L') + "<").c_str());
  start_session();   // the machine's reset ends the print job
  setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(testing::read_file(printed),
            "TITLE\r\nAB<CZ\x0c" + std::string(100, 'L') + "\r\n");
}

}  // namespace
}  // namespace specx
