#include "session.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "recio/recio.h"
#include "screen/screen.h"
#include "term/cp437.h"

namespace specx::testing {
namespace {

struct Script {
  std::string keys;
  size_t next = 0;
  int bells = 0;
  std::vector<std::string> snapshots;
};

Script script;

int scripted_key(void*) {
  if (script.next >= script.keys.size()) return END_OF_KEYS;
  return static_cast<unsigned char>(script.keys[script.next++]);
}

void record_snapshot(void*, const Pc&) { script.snapshots.push_back(screen_text()); }

void count_bell(void*) { ++script.bells; }

}  // namespace

void start_session(const std::string& keys) {
  script = Script{};
  script.keys = keys;
  the_pc.frontend = Frontend{nullptr, scripted_key, record_snapshot, count_bell};
  reset_pc(the_pc);
  reset_record_io();
  text_screen = TextScreen{};
}

void add_keys(const std::string& keys) { script.keys += keys; }

int keys_left() { return static_cast<int>(script.keys.size() - script.next); }

std::string screen_row(int row) {
  const uint8_t* page = displayed_page(the_pc);
  if (page == nullptr) return "";
  char line[SCREEN_COLUMNS];
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    line[column] = static_cast<char>(page[(row * SCREEN_COLUMNS + column) * 2]);
  }
  int length = SCREEN_COLUMNS;
  while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\0')) --length;
  return cp437_to_utf8(line, length);
}

std::string screen_text() {
  std::string text;
  for (int row = 0; row < SCREEN_ROWS; ++row) text += screen_row(row) + "\n";
  return text;
}

int cursor_row() { return the_pc.cursor_row[the_pc.active_page & 7]; }
int cursor_column() { return the_pc.cursor_column[the_pc.active_page & 7]; }
int bell_count() { return script.bells; }
const std::vector<std::string>& snapshots() { return script.snapshots; }

int run_until_end(void (*body)()) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

std::string end_stdout() { return std::string(the_pc.end_stdout, the_pc.end_stdout_length); }
std::string end_stderr() { return std::string(the_pc.end_stderr, the_pc.end_stderr_length); }

ScratchDirectory::ScratchDirectory() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "specx-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace specx::testing
