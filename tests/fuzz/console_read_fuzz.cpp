// Fuzz target: typed answers over arbitrary key streams. The input's bytes are the keys.
// The integer read (with and without its error branch) and the text read (2 and 40
// characters) take turns, with a console record now and then so that reads also start
// on a pending line, until the run ends. Each read's outcome and the keys it took are
// compared with a plain model of line input (Backspace, Ctrl-Z and Ctrl-D at the start
// of a line, the line's capacity) and of the free-form integer rule.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "run/run.h"
#include "screen/screen.h"

using namespace specx;
using specx::fuzz::shown;

namespace {

// ---- Line input, plainly -----------------------------------------------------------

struct PlainLine {
  bool ended;   // the end of the input (Ctrl-Z or Ctrl-D at its start, or no more keys)
  std::string text;
};

PlainLine plain_read_line(const uint8_t* keys, size_t size, size_t& next) {
  PlainLine line{false, {}};
  for (;;) {
    if (next >= size) {
      line.ended = true;
      return line;
    }
    const uint8_t byte = keys[next++];
    if (byte == key::enter) return line;
    if (byte == key::ctrl_z || byte == key::ctrl_d) {
      if (line.text.empty()) {
        line.ended = true;
        return line;
      }
      continue;
    }
    if (byte == key::backspace || byte == key::del) {
      if (!line.text.empty()) line.text.pop_back();
      continue;
    }
    if (byte < 32 && byte != '\t') continue;   // other control keys are not typed
    if (line.text.size() < static_cast<size_t>(CONSOLE_LINE_CAPACITY)) {
      line.text.push_back(static_cast<char>(byte));
    }
  }
}

enum class IntegerOutcome { Value, NoValue, Failure, End };

struct PlainInteger {
  IntegerOutcome outcome;
  int value;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

PlainInteger plain_read_integer(const uint8_t* keys, size_t size, size_t& next) {
  for (;;) {
    const PlainLine line = plain_read_line(keys, size, next);
    if (line.ended) return {IntegerOutcome::End, 0};
    size_t at = 0;
    while (at < line.text.size() && is_blank(line.text[at])) ++at;
    if (at == line.text.size()) continue;   // an empty answer: the next line
    if (line.text[at] == ',' || line.text[at] == '/') return {IntegerOutcome::NoValue, 0};
    size_t end = at;
    while (end < line.text.size() && !is_blank(line.text[end]) && line.text[end] != ',' &&
           line.text[end] != '/') {
      ++end;
    }
    std::string token = line.text.substr(at, end - at);
    size_t digits_from = 0;
    if (token[0] == '+' || token[0] == '-') digits_from = 1;
    if (digits_from == token.size()) return {IntegerOutcome::Failure, 0};
    long long magnitude = 0;
    for (size_t i = digits_from; i < token.size(); ++i) {
      if (token[i] < '0' || token[i] > '9') return {IntegerOutcome::Failure, 0};
      if (magnitude < 1000000) magnitude = magnitude * 10 + (token[i] - '0');
    }
    const long long value = token[0] == '-' ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) return {IntegerOutcome::Failure, 0};
    return {IntegerOutcome::Value, static_cast<int>(value)};
  }
}

// ---- The run -------------------------------------------------------------------------

// Runs `body`; true when it ended the run, which must then be the console's failure
// report for the expected cause.
template <class Body>
bool stops(Body body, const char* operation, bool end_of_input) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    const std::string report = fuzz::end_stderr_text(the_pc);
    FUZZ_CHECK(end.status == 1, std::string(operation) + ": status " + std::to_string(end.status));
    FUZZ_CHECK(report.find("run-time error F6") != std::string::npos &&
                   report.find(": READ(CON)") != std::string::npos,
               std::string(operation) + ": report " + shown(report));
    FUZZ_CHECK((report.find("F6501") != std::string::npos) == end_of_input,
               std::string(operation) + ": report " + shown(report) + " for " +
                   (end_of_input ? "the end of the input" : "a bad value"));
    return true;
  }
  return false;
}

void check_cursor(const char* operation, bool at_line_start) {
  uint8_t row = 0;
  uint8_t column = 0;
  bios_read_cursor(the_pc, the_pc.active_page, row, column);
  FUZZ_CHECK(row < SCREEN_ROWS && column < SCREEN_COLUMNS,
             std::string(operation) + ": cursor at (" + std::to_string(row) + ", " +
                 std::to_string(column) + ")");
  FUZZ_CHECK(!at_line_start || column == 0,
             std::string(operation) + ": cursor in column " + std::to_string(column) +
                 " after Enter");
}

constexpr Field SHOWN_VALUE_FIELDS[] = {text(" VALUE"), integer_field(7)};
constexpr Layout SHOWN_VALUE = layout_of(SHOWN_VALUE_FIELDS);

// Everything but the page the console writes on stays as the reset left it, and the
// page keeps attribute 7 in every cell.
struct BlankMemory {
  uint8_t bytes[VIDEO_MEMORY_BYTES];
  BlankMemory() {
    for (size_t offset = 0; offset < VIDEO_MEMORY_BYTES; offset += 2) {
      bytes[offset] = ' ';
      bytes[offset + 1] = NORMAL_ATTRIBUTE;
    }
  }
};
const BlankMemory blank_memory;

void check_rest_of_video_memory() {
  const uint8_t* page = displayed_page(the_pc);
  const size_t page_start = static_cast<size_t>(page - the_pc.video_memory);
  const size_t page_end = page_start + PAGE_BYTES;
  FUZZ_CHECK(std::memcmp(the_pc.video_memory, blank_memory.bytes, page_start) == 0 &&
                 std::memcmp(the_pc.video_memory + page_end, blank_memory.bytes + page_end,
                             VIDEO_MEMORY_BYTES - page_end) == 0,
             std::string("video memory outside the page written"));
  for (size_t offset = page_start + 1; offset < page_end; offset += 2) {
    FUZZ_CHECK(the_pc.video_memory[offset] == NORMAL_ATTRIBUTE,
               "attribute " + std::to_string(the_pc.video_memory[offset]) + " at byte " +
                   std::to_string(offset));
  }
}

void run_reads(const uint8_t* data, size_t size, const MemoryFrontend& typed) {
  size_t next = 0;        // the plain model's next key
  int16_t variable = 0;   // the integer reads' variable, kept across reads as a program does
  int operations_after_end = 0;
  for (int operation = 0;; ++operation) {
    if (next >= size && ++operations_after_end > 6) {
      FUZZ_CHECK(false, "the run goes on after the end of the input");
    }
    switch (operation % 5) {
      case 0:
      case 2: {
        const bool has_branch = operation % 5 == 0;
        const char* name = has_branch ? "console_read_integer with error branch"
                                      : "console_read_integer";
        const size_t from = next;
        const PlainInteger expected = plain_read_integer(data, size, next);
        const int16_t before = variable;
        IoStatus status = IO_OK;
        const bool stopped =
            stops([&] { status = console_read_integer(variable, has_branch); }, name,
                  expected.outcome == IntegerOutcome::End);
        const auto detail = [&] {
          return std::string(name) + " on keys " + shown(data + from, next - from) +
                 ": status " + std::to_string(status) + ", value " + std::to_string(variable);
        };
        FUZZ_CHECK(typed.next == next, detail() + "; took " + std::to_string(typed.next - from) +
                                           " keys instead of " + std::to_string(next - from));
        const bool fails = expected.outcome == IntegerOutcome::Failure ||
                           expected.outcome == IntegerOutcome::End;
        if (!has_branch) {
          FUZZ_CHECK(stopped == fails, detail());
          if (stopped) return;
        } else {
          FUZZ_CHECK(!stopped, detail());
          if (expected.outcome == IntegerOutcome::End) {
            FUZZ_CHECK(status == IO_END, detail());
          } else if (expected.outcome == IntegerOutcome::Failure) {
            FUZZ_CHECK(status > 0, detail());
          } else {
            FUZZ_CHECK(status == IO_OK, detail());
          }
        }
        if (expected.outcome == IntegerOutcome::Value) {
          FUZZ_CHECK(variable == expected.value,
                     detail() + " instead of " + std::to_string(expected.value));
        } else {
          FUZZ_CHECK(variable == before, detail() + ": the variable changed");
        }
        FUZZ_CHECK(!line_pending, detail() + ": a line is pending after a read");
        check_cursor(name, expected.outcome != IntegerOutcome::End);
        // A variable the next read must leave alone when it fails.
        variable = static_cast<int16_t>(variable * 31 + operation);
        break;
      }
      case 1:
      case 3: {
        const int width = operation % 5 == 1 ? 2 : 40;
        const size_t from = next;
        const PlainLine expected = plain_read_line(data, size, next);
        char answer[40 + 8];
        std::memset(answer, '\xEE', sizeof answer);
        const bool stopped =
            stops([&] { console_read_text(answer, width); }, "console_read_text", true);
        const auto detail = [&] {
          return "console_read_text " + std::to_string(width) + " on keys " +
                 shown(data + from, next - from) + ": " + shown(answer, static_cast<size_t>(width));
        };
        FUZZ_CHECK(typed.next == next, detail() + "; took " + std::to_string(typed.next - from) +
                                           " keys instead of " + std::to_string(next - from));
        FUZZ_CHECK(stopped == expected.ended, detail());
        if (stopped) return;
        std::string padded = expected.text.substr(0, static_cast<size_t>(width));
        padded.resize(static_cast<size_t>(width), ' ');
        FUZZ_CHECK(std::memcmp(answer, padded.data(), static_cast<size_t>(width)) == 0,
                   detail() + " instead of " + shown(padded));
        for (size_t i = static_cast<size_t>(width); i < sizeof answer; ++i) {
          FUZZ_CHECK(answer[i] == '\xEE', detail() + ": written beyond the variable");
        }
        FUZZ_CHECK(!line_pending, detail() + ": a line is pending after a read");
        check_cursor("console_read_text", true);
        break;
      }
      case 4: {
        console_write(SHOWN_VALUE, {integer_value(variable)});
        FUZZ_CHECK(line_pending, std::string("no line pending after a console record"));
        check_cursor("console_write", false);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFrontend typed;
  fuzz::start_typing(typed, data, size);
  reset_run();

  run_reads(data, size, typed);
  check_rest_of_video_memory();
  return 0;
}
