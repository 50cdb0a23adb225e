// The console unit: records to standard output with the line rule, and typed answers
// read a line at a time from standard input.
#include <cstring>

#include "pc/pc.h"
#include "recio/recio_internal.h"

namespace specx {

bool line_pending = false;

namespace {

constexpr char CR_LF[] = "\r\n";

struct ParsedInteger {
  bool has_value;       // false: a comma or slash came first
  IoFailure failure;    // 0 when the value is an integer in range
  int16_t value;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

// The value starting at `from` in the line: an optional sign, then digits.
ParsedInteger parse_integer(const char* line, int from, int length) {
  ParsedInteger parsed{true, IoFailure(0), 0};
  if (line[from] == ',' || line[from] == '/') {
    parsed.has_value = false;
    return parsed;
  }
  int end = from;
  while (end < length && !ends_value(line[end])) ++end;
  int i = from;
  bool negative = false;
  if (line[i] == '+' || line[i] == '-') {
    negative = line[i] == '-';
    ++i;
  }
  if (i == end) {
    parsed.failure = FAILURE_NOT_AN_INTEGER;
    return parsed;
  }
  int32_t magnitude = 0;
  bool too_large = false;
  for (; i < end; ++i) {
    if (line[i] < '0' || line[i] > '9') {
      parsed.failure = FAILURE_NOT_AN_INTEGER;
      return parsed;
    }
    if (!too_large) {
      magnitude = magnitude * 10 + (line[i] - '0');
      if (magnitude > 32768) too_large = true;
    }
  }
  if (too_large || (!negative && magnitude > 32767)) {
    parsed.failure = FAILURE_INTEGER_OUT_OF_RANGE;
    return parsed;
  }
  parsed.value = static_cast<int16_t>(negative ? -magnitude : magnitude);
  return parsed;
}

}  // namespace

void write_console(const char* bytes, int length) { dos_write_stdout(the_pc, bytes, length); }

bool read_console_line(char* line, int capacity, int& length) {
  if (line_pending) write_console(CR_LF, 2);
  const DosLineStatus status = dos_read_line(the_pc, line, capacity, length);
  line_pending = false;
  if (status != DosLineStatus::Ok) {
    length = 0;
    return false;
  }
  return true;
}

void console_write(const Layout& layout, const Value* values, int value_count) {
  Records records;
  format_records(layout, values, value_count, records);
  for (int r = 0; r < records.count; ++r) {
    if (line_pending) write_console(CR_LF, 2);
    // Position 1 is the line control, a blank in every record of the program.
    if (records.length[r] > 1) write_console(records.text[r] + 1, records.length[r] - 1);
    line_pending = true;
  }
}

void console_write(const Layout& layout, std::initializer_list<Value> values) {
  console_write(layout, values.begin(), static_cast<int>(values.size()));
}

IoStatus console_read_integer(int16_t& value, bool has_error_branch) {
  char line[CONSOLE_LINE_CAPACITY];
  int length = 0;
  int at = 0;
  // An empty answer is not taken: the read waits for a line with something on it.
  for (;;) {
    if (!read_console_line(line, CONSOLE_LINE_CAPACITY, length)) {
      if (has_error_branch) return IO_END;
      stop_on_io_failure(Statement::Read, CONSOLE_UNIT, FAILURE_END_OF_FILE);
    }
    at = 0;
    while (at < length && is_blank(line[at])) ++at;
    if (at < length) break;
  }
  const ParsedInteger parsed = parse_integer(line, at, length);
  if (parsed.failure != 0) {
    if (has_error_branch) return static_cast<IoStatus>(parsed.failure);
    stop_on_io_failure(Statement::Read, CONSOLE_UNIT, parsed.failure);
  }
  if (parsed.has_value) value = parsed.value;
  return IO_OK;   // the rest of the line is discarded
}

void console_read_text(char* variable, int width) {
  char line[CONSOLE_LINE_CAPACITY];
  int length = 0;
  if (!read_console_line(line, CONSOLE_LINE_CAPACITY, length)) {
    stop_on_io_failure(Statement::Read, CONSOLE_UNIT, FAILURE_END_OF_FILE);
  }
  for (int i = 0; i < width; ++i) variable[i] = i < length ? line[i] : ' ';
}

}  // namespace specx
