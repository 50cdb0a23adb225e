// The terminal front end under a pseudo-terminal (80 x 25, TERM=xterm-256color,
// LANG=C.UTF-8), with specx run in a scratch directory as a user would run it.
//
//   pty_run bytes SPECX [--keys N] [--trace FILE] [--count-allocations LIBRARY]
//       Reaches the display of a list of 1800 species, then sends single paging keys
//       and counts the bytes specx writes to the terminal for each. The same keys run
//       through `specx --screens` give the screen before and after each key; from the
//       two screens follows the least a terminal needs to be sent (the changed cells
//       and the cursor moves between them, see minimum_update_bytes). Reports bytes per
//       page change and their ratio to that minimum. --trace writes the bytes of
//       each key, escapes spelt out, to FILE. --count-allocations preloads the
//       allocation counter of bench/alloc_count.c into specx under the terminal and
//       prints its count.
//
//   pty_run startup SPECX [--runs N] [--data FILE]
//       Time from fork and exec to the first bytes of the title frame ("╔") arriving
//       on the terminal, best and median of N runs (default 20). With --data, FILE is
//       the SPECX.DAT (linked into the scratch directory); otherwise 1800 generated
//       species.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_species.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ROWS = 25;
constexpr int COLUMNS = 80;
constexpr int LIST_SPECIES = 1800;
constexpr char TO_DISPLAY[] = "1\rO\r\rAD";     // one element, O; search A; display
constexpr char AFTER_DISPLAY[] = "\x1b\x1b\x1b";  // leave the display, the menu, the program
// Where the display leaves the cursor while it waits: just after "ESC FOR MENU".
constexpr int DISPLAY_CURSOR_ROW = 24;
constexpr int DISPLAY_CURSOR_COLUMN = 53;
constexpr char TITLE_FRAME_CORNER[] = "\xE2\x95\x94";   // "╔" in UTF-8

// ---- Scratch directory -----------------------------------------------------------------

std::string make_scratch() {
  char pattern[] = "/tmp/specx-pty-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return pattern;
}

void write_generated_data_file(const std::string& directory) {
  if (!specx::bench::write_bench_data_file(directory + "/SPECX.DAT",
                                           specx::bench::oxygen_species(LIST_SPECIES))) {
    std::fprintf(stderr, "cannot write %s/SPECX.DAT\n", directory.c_str());
    std::exit(1);
  }
}

// ---- specx under a pseudo-terminal -----------------------------------------------------------

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
};

// Set in the environment of specx under the pseudo-terminal only (name, value).
std::vector<std::pair<std::string, std::string>> child_environment;

PtyChild start_under_pty(const std::string& program, const std::string& directory) {
  winsize size{};
  size.ws_row = ROWS;
  size.ws_col = COLUMNS;
  PtyChild child;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child.pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    for (const auto& [name, value] : child_environment) setenv(name.c_str(), value.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Reads what the child writes: waits up to `first_ms` for the first bytes, then
// until nothing more has come for `quiet_ms`. Returns false when the child has gone.
bool read_until_quiet(int master, int first_ms, int quiet_ms, std::string& out) {
  int wait_ms = first_ms;
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    const int polled = poll(&ready, 1, wait_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return true;
    char buffer[65536];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;   // EIO: the child has closed the terminal
    out.append(buffer, static_cast<size_t>(got));
    wait_ms = quiet_ms;
  }
}

void send_key(int master, char key) {
  while (write(master, &key, 1) != 1) {
    if (errno != EINTR) {
      std::perror("write to the terminal");
      std::exit(1);
    }
  }
}

int finish(PtyChild& child) {
  std::string ignored;
  while (read_until_quiet(child.master, 2000, 2000, ignored)) {
    if (ignored.empty()) break;   // nothing for two seconds: it will not end by itself
    ignored.clear();
  }
  int status = 0;
  if (waitpid(child.pid, &status, WNOHANG) == 0) {
    kill(child.pid, SIGTERM);
    waitpid(child.pid, &status, 0);
  }
  close(child.master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---- Screens from the headless front end -------------------------------------------------------

using Screen = std::vector<std::u32string>;   // 25 rows of 80 code points

std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  for (size_t k = 0; k < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[k]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int j = 1; j < length && k + j < text.size(); ++j) {
      code = (code << 6) | (static_cast<unsigned char>(text[k + j]) & 0x3F);
    }
    out.push_back(code);
    k += static_cast<size_t>(length);
  }
  return out;
}

int utf8_length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

// Runs `specx --screens` on the keys; one screen per wait for a key, and the last.
std::vector<Screen> headless_screens(const std::string& program, const std::string& directory,
                                     const std::string& keys, std::string& command) {
  const std::string key_file = directory + "/keys";
  const std::string screen_file = directory + "/screens";
  std::ofstream(key_file, std::ios::binary) << keys;
  command = "cd " + directory + " && " + program + " --screens < keys > screens";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int in = open(key_file.c_str(), O_RDONLY);
    const int out = open(screen_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execl(program.c_str(), program.c_str(), "--screens", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(screen_file, std::ios::binary);
  std::vector<Screen> screens;
  Screen screen;
  std::string line;
  while (std::getline(in, line)) {
    std::u32string row = decode_utf8(line);
    row.resize(COLUMNS, U' ');
    screen.push_back(row);
    if (static_cast<int>(screen.size()) == ROWS) {
      screens.push_back(screen);
      screen.clear();
    }
  }
  return screens;
}

// ---- The least update between two screens ----------------------------------------------------

int digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// "\e[r;cH", 1-based.
int absolute_move_bytes(int row, int column) { return 4 + digits(row + 1) + digits(column + 1); }

int cells_bytes(const std::u32string& row, int from, int to) {
  int bytes = 0;
  for (int column = from; column < to; ++column) bytes += utf8_length(row[column]);
  return bytes;
}

// How the least update may move the cursor.
enum class Moves {
  Absolute,   // an absolute move ("\e[r;cH") to every run of changed cells
  Cheapest,   // the cheapest of every motion the terminal's description offers
};

// The motions of xterm-256color's description (the terminal the run uses), in bytes:
// cup "\e[r;cH", home "\e[H", hpa "\e[cG", vpa "\e[rd", cuf/cub/cud/cuu "\e[nC" and
// so on, cuf1 "\e[C", cuu1 "\e[A", cub1 backspace, cud1 line feed (which keeps the
// column: the program's terminal modes do not add a CR), cr. A column of 80 stands for
// the cursor after a write into the last column, from where only cup and cr lead on.
int relative_bytes(int distance) { return 3 + digits(distance); }

// Along one row from a known column, passing over cells that stand as in `next`.
int row_move_bytes(int row, int from_column, int to_column, const Screen& next) {
  if (from_column == to_column) return 0;
  int best = 3 + digits(to_column + 1);   // hpa
  const int distance = std::abs(to_column - from_column);
  if (to_column > from_column) {
    best = std::min({best, relative_bytes(distance), 3 * distance,
                     cells_bytes(next[row], from_column, to_column)});
  } else {
    best = std::min({best, relative_bytes(distance), distance,   // cub, backspaces
                     1 + (to_column == 0 ? 0 : row_move_bytes(row, 0, to_column, next))});
  }
  return best;
}

// Between rows in one column.
int rise_bytes(int from_row, int to_row) {
  if (from_row == to_row) return 0;
  const int distance = std::abs(to_row - from_row);
  int best = std::min(3 + digits(to_row + 1), relative_bytes(distance));   // vpa, cud/cuu
  best = std::min(best, to_row > from_row ? distance : 3 * distance);      // LFs, cuu1
  return best;
}

int move_bytes(int from_row, int from_column, int to_row, int to_column, const Screen& next,
               Moves moves) {
  if (from_row == to_row && from_column == to_column) return 0;
  int best = absolute_move_bytes(to_row, to_column);
  if (moves == Moves::Absolute) return best;
  if (to_row == 0 && to_column == 0) best = std::min(best, 3);   // home
  if (from_column < COLUMNS) {
    best = std::min(best, rise_bytes(from_row, to_row) +
                              row_move_bytes(to_row, from_column, to_column, next));
  }
  // A carriage return, then to the row, then along it.
  best = std::min(best, 1 + rise_bytes(from_row, to_row) + row_move_bytes(to_row, 0, to_column, next));
  return best;
}

// The changed cells, each run written once (or, when the row is blank from the run
// on, cleared with "\e[K"), with the moves between the runs and the move back to
// where the program leaves the cursor.
int minimum_update_bytes(const Screen& before, const Screen& after, int cursor_row,
                         int cursor_column, Moves moves) {
  int bytes = 0;
  int row_at = cursor_row;
  int column_at = cursor_column;
  for (int row = 0; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS;) {
      if (before[row][column] == after[row][column]) {
        ++column;
        continue;
      }
      int end = column;
      while (end < COLUMNS && before[row][end] != after[row][end]) ++end;
      bool blank_to_the_end = true;
      for (int k = column; k < COLUMNS && blank_to_the_end; ++k) blank_to_the_end = after[row][k] == U' ';
      bytes += move_bytes(row_at, column_at, row, column, after, moves);
      if (blank_to_the_end && cells_bytes(after[row], column, end) > 3) {
        bytes += 3;   // "\e[K"
        row_at = row;
        column_at = column;
        break;
      }
      bytes += cells_bytes(after[row], column, end);
      row_at = row;
      column_at = end;
      column = end;
    }
  }
  bytes += move_bytes(row_at, column_at, cursor_row, cursor_column, after, moves);
  return bytes;
}

int changed_cells(const Screen& before, const Screen& after) {
  int cells = 0;
  for (int row = 0; row < ROWS; ++row) {
    for (int column = 0; column < COLUMNS; ++column) cells += before[row][column] != after[row][column];
  }
  return cells;
}

// The bytes that are not text: escape sequences and control bytes.
int control_bytes(const std::string& output) {
  int bytes = 0;
  for (size_t k = 0; k < output.size(); ++k) {
    const unsigned char byte = static_cast<unsigned char>(output[k]);
    if (byte == 0x1B) {
      size_t end = k + 1;
      if (end < output.size() && output[end] == '[') {
        ++end;
        while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7E)) ++end;
      }
      bytes += static_cast<int>(end - k + 1);
      k = end;
    } else if (byte < 0x20 || byte == 0x7F) {
      ++bytes;
    }
  }
  return bytes;
}

// ---- bytes ---------------------------------------------------------------------------------------

std::string paging_keys(int count) {
  specx::bench::BenchRandom random;
  std::string keys;
  for (int k = 0; k < count; ++k) {
    const uint32_t pick = random.below(20);
    keys += pick < 8 ? 'N' : pick < 11 ? '\r' : pick < 15 ? 'P' : pick < 17 ? 'T' : 'B';
  }
  return keys;
}

const char* key_name(char key) {
  switch (key) {
    case 'N': return "N";
    case 'P': return "P";
    case 'T': return "T";
    case 'B': return "B";
    case '\r': return "Enter";
    default: return "?";
  }
}

// The bytes as text: escapes and control bytes spelt out, one line per key.
void append_readable(std::string& out, const std::string& bytes) {
  for (unsigned char byte : bytes) {
    if (byte == 0x1B) out += "\\e";
    else if (byte == '\r') out += "\\r";
    else if (byte == '\n') out += "\\n";
    else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    } else out += static_cast<char>(byte);
  }
  out += '\n';
}

int run_bytes(const std::string& program, int key_count, const std::string& trace_file,
              const std::string& allocation_report) {
  const std::string directory = make_scratch();
  write_generated_data_file(directory);
  const std::string keys = paging_keys(key_count);
  const std::string setup = TO_DISPLAY;

  std::string command;
  const std::vector<Screen> screens =
      headless_screens(program, directory, setup + keys + AFTER_DISPLAY, command);
  const size_t key_total = setup.size() + keys.size() + std::strlen(AFTER_DISPLAY);
  if (screens.size() != key_total + 1) {
    std::fprintf(stderr, "expected %zu headless screens (one per key and the last), got %zu\n",
                 key_total + 1, screens.size());
    return 1;
  }

  PtyChild child = start_under_pty(program, directory);
  std::string output;
  read_until_quiet(child.master, 3000, 200, output);   // the title and the count question
  if (output.find(TITLE_FRAME_CORNER) == std::string::npos) {
    std::fprintf(stderr, "the title did not appear on the terminal\n");
    return 1;
  }
  for (char key : setup) {
    output.clear();
    send_key(child.master, key);
    read_until_quiet(child.master, 1000, 100, output);
  }

  struct KeyResult {
    char key;
    int bytes;
    int minimum;     // cheapest moves
    int absolute;    // an absolute move to every run
    int cells;
    int control;     // of `bytes`, escape sequences and control bytes
  };
  std::vector<KeyResult> results;
  std::string trace;
  for (size_t k = 0; k < keys.size(); ++k) {
    output.clear();
    send_key(child.master, keys[k]);
    read_until_quiet(child.master, 300, 40, output);
    trace += std::string(key_name(keys[k])) + ": ";
    append_readable(trace, output);
    const Screen& before = screens[setup.size() + k];
    const Screen& after = screens[setup.size() + k + 1];
    results.push_back(
        {keys[k], static_cast<int>(output.size()),
         minimum_update_bytes(before, after, DISPLAY_CURSOR_ROW, DISPLAY_CURSOR_COLUMN, Moves::Cheapest),
         minimum_update_bytes(before, after, DISPLAY_CURSOR_ROW, DISPLAY_CURSOR_COLUMN, Moves::Absolute),
         changed_cells(before, after), control_bytes(output)});
  }
  for (char key : std::string(AFTER_DISPLAY)) send_key(child.master, key);
  const int status = finish(child);
  std::filesystem::remove_all(directory);
  if (!trace_file.empty()) std::ofstream(trace_file, std::ios::binary) << trace;

  std::printf("pty bytes per page change: specx under a pseudo-terminal, 80x25, TERM=xterm-256color,"
              " LANG=C.UTF-8, list of %d species\n", LIST_SPECIES);
  std::printf("  reference screens: %s\n", command.c_str());
  std::printf("  %-6s %6s %8s %8s %6s %8s %7s\n", "key", "cells", "minimum", "absolute", "bytes",
              "ratio", "ratio");
  std::printf("  %-6s %6s %8s %8s %6s %8s %7s\n", "", "", "", "moves", "", "minimum", "absolute");
  long changed_pages = 0, same_pages = 0, bytes_changed = 0, minimum_changed = 0,
       absolute_changed = 0, bytes_same = 0, cells_changed = 0, control_changed = 0;
  double worst_ratio = 0.0, worst_absolute_ratio = 0.0;
  for (const KeyResult& result : results) {
    const bool changed = result.cells > 0;
    if (changed) {
      const double ratio = static_cast<double>(result.bytes) / result.minimum;
      const double absolute_ratio = static_cast<double>(result.bytes) / result.absolute;
      std::printf("  %-6s %6d %8d %8d %6d %8.3f %7.3f\n", key_name(result.key), result.cells,
                  result.minimum, result.absolute, result.bytes, ratio, absolute_ratio);
      ++changed_pages;
      cells_changed += result.cells;
      bytes_changed += result.bytes;
      minimum_changed += result.minimum;
      absolute_changed += result.absolute;
      control_changed += result.control;
      worst_ratio = std::max(worst_ratio, ratio);
      worst_absolute_ratio = std::max(worst_absolute_ratio, absolute_ratio);
    } else {
      std::printf("  %-6s %6d %8d %8d %6d %8s %7s\n", key_name(result.key), 0, 0, 0, result.bytes,
                  "-", "-");
      ++same_pages;
      bytes_same += result.bytes;
    }
  }
  if (changed_pages == 0) {
    std::fprintf(stderr, "no key changed the page\n");
    return 1;
  }
  const double pages = static_cast<double>(changed_pages);
  std::printf("page changes: %ld, mean %.1f cells changed; mean bytes written per page change %.1f\n",
              changed_pages, cells_changed / pages, bytes_changed / pages);
  std::printf("  of them text %.1f, cursor moves and other control %.1f\n",
              (bytes_changed - control_changed) / pages, control_changed / pages);
  std::printf("  against the changed cells with the cheapest cursor moves: mean minimum %.1f bytes,"
              " ratio of totals %.3f, worst %.3f\n",
              minimum_changed / pages, static_cast<double>(bytes_changed) / minimum_changed, worst_ratio);
  std::printf("  against the changed cells with an absolute move to each run: mean %.1f bytes,"
              " ratio of totals %.3f, worst %.3f\n",
              absolute_changed / pages, static_cast<double>(bytes_changed) / absolute_changed,
              worst_absolute_ratio);
  std::printf("same page shown again: %ld keys, %ld bytes in all\n", same_pages, bytes_same);
  std::printf("specx exit status %d\n", status);
  if (!allocation_report.empty()) {
    std::ifstream report(allocation_report);
    std::string first_line;
    std::getline(report, first_line);
    std::printf("specx under the pseudo-terminal, %zu keys in all: %s\n",
                setup.size() + keys.size() + std::strlen(AFTER_DISPLAY), first_line.c_str());
  }
  return status == 0 ? 0 : 1;
}

// ---- startup -------------------------------------------------------------------------------------

int run_startup(const std::string& program, int runs, const std::string& data_file) {
  const std::string directory = make_scratch();
  if (data_file.empty()) {
    write_generated_data_file(directory);
  } else {
    std::filesystem::create_symlink(std::filesystem::absolute(data_file), directory + "/SPECX.DAT");
  }
  std::vector<double> to_frame;
  std::vector<double> to_first_byte;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point started = Clock::now();
    PtyChild child = start_under_pty(program, directory);
    std::string output;
    Clock::time_point first_byte{};
    Clock::time_point frame{};
    for (;;) {
      pollfd ready{child.master, POLLIN, 0};
      if (poll(&ready, 1, 5000) <= 0) break;
      char buffer[65536];
      const ssize_t got = read(child.master, buffer, sizeof buffer);
      if (got <= 0) break;
      const Clock::time_point now = Clock::now();
      if (output.empty()) first_byte = now;
      output.append(buffer, static_cast<size_t>(got));
      if (output.find(TITLE_FRAME_CORNER) != std::string::npos) {
        frame = now;
        break;
      }
    }
    send_key(child.master, '\x03');   // Ctrl-C ends specx at once
    const int status = finish(child);
    if (frame == Clock::time_point{}) {
      std::fprintf(stderr, "run %d: the title frame never appeared (exit status %d)\n", run + 1, status);
      return 1;
    }
    to_frame.push_back(std::chrono::duration<double, std::milli>(frame - started).count());
    to_first_byte.push_back(std::chrono::duration<double, std::milli>(first_byte - started).count());
  }
  std::filesystem::remove_all(directory);
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  };
  std::printf("start-up under a pseudo-terminal (80x25, TERM=xterm-256color, LANG=C.UTF-8), %d runs,"
              " data file: %s\n", runs, data_file.empty() ? "1800 generated species" : data_file.c_str());
  std::printf("  fork+exec to the title frame: best %.2f ms, median %.2f ms, worst %.2f ms\n",
              *std::min_element(to_frame.begin(), to_frame.end()), median(to_frame),
              *std::max_element(to_frame.begin(), to_frame.end()));
  std::printf("  fork+exec to the first byte:  best %.2f ms, median %.2f ms\n",
              *std::min_element(to_first_byte.begin(), to_first_byte.end()), median(to_first_byte));
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: pty_run bytes SPECX [--keys N] [--trace FILE] [--count-allocations LIBRARY]\n"
               "       pty_run startup SPECX [--runs N] [--data FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  const std::string program = std::filesystem::absolute(argv[2]).string();
  int keys = 80;
  int runs = 20;
  std::string data_file;
  std::string trace_file;
  std::string counter_library;
  for (int k = 3; k + 1 < argc; k += 2) {
    const std::string option = argv[k];
    if (option == "--keys") keys = std::atoi(argv[k + 1]);
    else if (option == "--runs") runs = std::atoi(argv[k + 1]);
    else if (option == "--data") data_file = argv[k + 1];
    else if (option == "--trace") trace_file = argv[k + 1];
    else if (option == "--count-allocations") counter_library = argv[k + 1];
    else return usage();
  }
  if ((argc - 3) % 2 != 0 || keys < 1 || runs < 1) return usage();
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "pty_run: cannot run %s\n", program.c_str());
    return 2;
  }
  std::string allocation_report;
  if (!counter_library.empty()) {
    char pattern[] = "/tmp/specx-pty-allocations-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0) return usage();
    close(descriptor);
    allocation_report = pattern;
    child_environment.push_back({"LD_PRELOAD", std::filesystem::absolute(counter_library).string()});
    child_environment.push_back({"SPECX_ALLOC_REPORT", allocation_report});
  }
  if (mode == "bytes") {
    const int status = run_bytes(program, keys, trace_file, allocation_report);
    if (!allocation_report.empty()) std::filesystem::remove(allocation_report);
    return status;
  }
  if (mode == "startup") return run_startup(program, runs, data_file);
  return usage();
}
