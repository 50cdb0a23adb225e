// The terminal front end: the displayed page drawn through ncursesw, raw keys in, and
// the terminal given back exactly as it was found on every way out.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "term/cp437.h"
#include "term/frontends.h"

// Last: curses defines macros (KEY_ENTER, ...) that clash with names of the PC.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace specx {
namespace {

constexpr int ESCAPE_DELAY_MS = 25;
constexpr int RESET_SEQUENCE_CAPACITY = 512;
constexpr int SMALL_MESSAGE_CAPACITY = 160;

struct TerminalFrontend {
  SCREEN* screen = nullptr;
  termios saved_modes;                   // as found at the start
  bool utf8 = false;                     // draw look-alikes, else the ASCII fallback
  bool too_small = false;                // showing the message instead of the page
  bool drawn_valid = false;              // `drawn` matches what curses holds
  const Pc* pc = nullptr;                // the machine last presented
  uint8_t drawn[PAGE_BYTES];             // the cells as last drawn
  int pending_key = -1;                  // a key taken by key_waiting, not yet read
  // What a signal handler writes to give the terminal back: precomputed, because the
  // handler may only make async-signal-safe calls.
  char reset_sequence[RESET_SEQUENCE_CAPACITY];
  int reset_length = 0;
};

TerminalFrontend terminal;
volatile sig_atomic_t terminal_taken = 0;

// ---- Giving the terminal back ------------------------------------------------------

void append_capability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  const int length = static_cast<int>(std::strlen(value));
  if (terminal.reset_length + length >= RESET_SEQUENCE_CAPACITY) return;
  std::memcpy(terminal.reset_sequence + terminal.reset_length, value,
              static_cast<size_t>(length));
  terminal.reset_length += length;
}

void prepare_reset_sequence() {
  terminal.reset_length = 0;
  append_capability("sgr0");
  append_capability("cnorm");
  append_capability("rmkx");
  const int before = terminal.reset_length;
  append_capability("rmcup");
  if (terminal.reset_length == before) {
    // No alternate screen: at least start the shell's prompt on a fresh line.
    std::memcpy(terminal.reset_sequence + terminal.reset_length, "\r\n", 2);
    terminal.reset_length += 2;
  }
}

// Only async-signal-safe calls: used from signal handlers.
void restore_terminal_from_signal() {
  if (!terminal_taken) return;
  terminal_taken = 0;
  const char* bytes = terminal.reset_sequence;
  int left = terminal.reset_length;
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes += written;
    left -= static_cast<int>(written);
  }
  tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.saved_modes);
}

void on_terminate() {
  restore_terminal_from_signal();
  static constexpr char MESSAGE[] = "specx: internal error, the program was ended\n";
  ssize_t ignored = write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
  (void)ignored;
  _exit(70);
}

// The signal handlers themselves are the program's (install_ending_signal_handlers):
// they give the terminal back through this front end.
void install_handlers() {
  set_terminal_restorer(restore_terminal_from_signal);
  std::set_terminate(on_terminate);
}

// ---- Drawing --------------------------------------------------------------------------

bool terminal_too_small() {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  return width < SCREEN_COLUMNS || height < SCREEN_ROWS;
}

void draw_small_message() {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  char message[SMALL_MESSAGE_CAPACITY];
  small_terminal_message(width, height, message, sizeof message);
  erase();
  mvaddstr(0, 0, message);   // curses wraps lines wider than the terminal
  move(0, 0);
  refresh();
}

void draw_cell(int row, int column, uint8_t byte) {
  if (terminal.utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(cp437_code_point(byte)), 0};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    mvadd_wch(row, column, &cell);
  } else {
    mvaddch(row, column, static_cast<chtype>(static_cast<unsigned char>(cp437_ascii_fallback(byte))));
  }
}

void draw_page(const Pc& pc) {
  static const uint8_t BLANK_PAGE[PAGE_BYTES] = {};
  const uint8_t* page = displayed_page(pc);
  if (page == nullptr) page = BLANK_PAGE;   // a mode the display cannot show
  if (!terminal.drawn_valid) erase();
  // Only the cells that changed are handed to curses, which then sends only what differs.
  for (int cell = 0; cell < PAGE_CELLS; ++cell) {
    const uint8_t byte = page[cell * 2];
    if (terminal.drawn_valid && terminal.drawn[cell * 2] == byte) continue;
    terminal.drawn[cell * 2] = byte;
    draw_cell(cell / SCREEN_COLUMNS, cell % SCREEN_COLUMNS, byte);
  }
  terminal.drawn_valid = true;
  int row = 0;
  int column = 0;
  if (pc.active_page < BIOS_PAGE_COUNT) {
    row = pc.cursor_row[pc.active_page];
    column = pc.cursor_column[pc.active_page];
  }
  if (row >= SCREEN_ROWS) row = SCREEN_ROWS - 1;
  if (column >= SCREEN_COLUMNS) column = SCREEN_COLUMNS - 1;
  move(row, column);
  refresh();
}

void show(const Pc& pc) {
  terminal.too_small = terminal_too_small();
  if (terminal.too_small) {
    terminal.drawn_valid = false;
    draw_small_message();
    return;
  }
  draw_page(pc);
}

// ---- The PC's front end ----------------------------------------------------------------

void terminal_present(void*, const Pc& pc) {
  terminal.pc = &pc;
  show(pc);
}

void terminal_bell(void*) {
  refresh();
  ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
  (void)ignored;
}

// A key for the PC, NO_KEY when the input gave none, END_OF_KEYS when the terminal's
// input has ended; Ctrl-C ends the run.
constexpr int NO_KEY = -2;

// `wait`: false when only what is there is taken (no key then is no failure).
int read_one_key(bool wait) {
  wint_t character = 0;
  errno = 0;
  const int result = wget_wch(stdscr, &character);
  if (result == ERR) {
    if (errno == EINTR) return NO_KEY;
    // A terminal that another program left non-blocking: wait for the key, unless
    // the terminal has hung up.
    const int status_flags = fcntl(STDIN_FILENO, F_GETFL);
    if (wait && status_flags >= 0 && (status_flags & O_NONBLOCK) != 0 &&
        wait_for_input(STDIN_FILENO)) {
      return NO_KEY;
    }
    return END_OF_KEYS;
  }
  const DecodedInput input = decode_terminal_input(result == KEY_CODE_YES, character);
  switch (input.kind) {
    case TerminalInput::Interrupt:
      throw ProgramEnd{130};
    case TerminalInput::Resize:
      terminal.drawn_valid = false;
      if (terminal.pc != nullptr) show(*terminal.pc);
      return NO_KEY;
    case TerminalInput::Ignored:
      return NO_KEY;
    case TerminalInput::Key:
      break;
  }
  if (terminal.too_small) return NO_KEY;   // the user cannot see what the key would answer
  return input.byte;
}

int terminal_next_key(void*) {
  if (terminal.pending_key >= 0) {
    const int key = terminal.pending_key;
    terminal.pending_key = -1;
    return key;
  }
  for (;;) {
    const int key = read_one_key(true);
    if (key != NO_KEY) return key;
  }
}

bool terminal_key_waiting(void*) {
  if (terminal.pending_key >= 0) return true;
  // Take what is there without waiting; resizes and ignored input give no key, and
  // with nothing there the reader reports an error, which is no key either.
  timeout(0);
  int key = NO_KEY;
  for (int attempt = 0; attempt < 16 && key == NO_KEY; ++attempt) key = read_one_key(false);
  timeout(-1);
  if (key < 0) return false;
  terminal.pending_key = key;
  return true;
}

}  // namespace

bool start_terminal_frontend(Pc& pc) {
  if (tcgetattr(STDIN_FILENO, &terminal.saved_modes) != 0) return false;
  const char* codeset = nl_langinfo(CODESET);
  terminal.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // Ours must be in place before curses starts, so that it leaves them alone.
  install_handlers();
  terminal.screen = newterm(nullptr, stdout, stdin);
  if (terminal.screen == nullptr) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.saved_modes);
    return false;
  }
  set_term(terminal.screen);
  // The screen is drawn cell by cell at given places: a terminal that cannot move its
  // cursor (TERM=dumb, a printing terminal) cannot show it.
  const char* move_capability = tigetstr(const_cast<char*>("cup"));
  if (move_capability == nullptr || move_capability == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(terminal.screen);
    terminal.screen = nullptr;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.saved_modes);
    return false;
  }
  prepare_reset_sequence();
  terminal_taken = 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(ESCAPE_DELAY_MS);
  timeout(-1);
  curs_set(1);
  terminal.drawn_valid = false;
  terminal.pending_key = -1;
  terminal.pc = nullptr;
  pc.frontend = Frontend{&terminal, terminal_next_key, terminal_present, terminal_bell,
                         terminal_key_waiting};
  return true;
}

void stop_terminal_frontend() {
  if (!terminal_taken) return;
  ending_signals_held(true);
  endwin();
  delscreen(terminal.screen);
  terminal.screen = nullptr;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &terminal.saved_modes);
  terminal_taken = 0;
  ending_signals_held(false);
}

}  // namespace specx
