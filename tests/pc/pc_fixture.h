// A machine with scripted keys, for the PC's own tests; independent of the program's
// modules (the memory front end only gives the keys), so these tests exercise the PC
// alone.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "pc/pc.h"
#include "session.h"
#include "term/memory_frontend.h"

namespace specx::pc_testing {

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_memory_frontend(the_pc, script);
    the_pc.input_ended_report = nullptr;   // the PC alone: no run-time library above it
    reset_pc(the_pc);
  }
  void TearDown() override { dos_close_all(the_pc); }

  void type(const std::string& keys) {
    typed = keys;
    set_memory_keys(script, typed.data(), typed.size());
  }

  // The raw bytes of a row of the displayed page, trailing blanks removed.
  static std::string row_text(int row) {
    const uint8_t* page = displayed_page(the_pc);
    std::string text;
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      text += static_cast<char>(page[(row * SCREEN_COLUMNS + column) * 2]);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static uint8_t attribute_at(int row, int column) {
    return displayed_page(the_pc)[(row * SCREEN_COLUMNS + column) * 2 + 1];
  }
  static void set_cursor(int row, int column) {
    bios_set_cursor(the_pc, the_pc.active_page, static_cast<uint8_t>(row),
                    static_cast<uint8_t>(column));
  }
  static int cursor_row() { return the_pc.cursor_row[the_pc.active_page]; }
  static int cursor_column() { return the_pc.cursor_column[the_pc.active_page]; }
  static void write_stdout(const std::string& text) {
    dos_write_stdout(the_pc, text.data(), static_cast<int>(text.size()));
  }
  // Writes the row's number in columns 0 and 1 of each row, to follow rows as they move.
  static void number_rows() {
    for (int row = 0; row < SCREEN_ROWS; ++row) {
      set_cursor(row, 0);
      char label[3] = {static_cast<char>('A' + row), static_cast<char>('a' + row), 0};
      write_stdout(label);
    }
  }

  std::string typed;       // the keys `script` gives
  MemoryFrontend script;
};

// A fresh directory that is the current directory while the test runs.
class ScratchDirectoryTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "specx-pc-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    std::filesystem::current_path(directory);
  }
  void TearDown() override {
    PcTest::TearDown();
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(directory, ignored);
  }
  std::filesystem::path previous;
  std::filesystem::path directory;
};

// The file helpers of the tests' support: read_file, write_file, names_in.
using specx::testing::names_in;
using specx::testing::read_file;
using specx::testing::write_file;

}  // namespace specx::pc_testing
