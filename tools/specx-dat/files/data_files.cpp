#include "specx-dat/files/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/file_replacement.h"
#include "pc/host.h"
#include "pc/pc.h"
#include "recio/recio.h"
#include "run/run.h"
#include "specx-dat/formats/species_csv.h"
#include "term/memory_frontend.h"

namespace specx {
namespace {

constexpr size_t OUTPUT_FLUSH_BYTES = 1 << 20;

// The tool's searches never wait for a key: a wait ends the run as the end of input does.
MemoryFrontend no_keys;

std::string system_error(const std::string& path) { return path + ": " + std::strerror(errno); }

bool is_standard(const std::string& name) { return name == "-"; }

std::string output_shown(const std::string& name) {
  return is_standard(name) ? "standard output" : name;
}

std::string replacement_failure(const std::string& name, int error) {
  if (error == TARGET_CHANGED) {
    return name + ": moved or replaced since it was opened; nothing written";
  }
  if (error == TARGET_DANGLING_LINK) {
    return name + ": a symbolic link to no file; nothing written";
  }
  errno = error;
  return system_error(name);
}

bool flush_output(DataFileOutput& output) {
  if (output.pending.empty()) return true;
  bool whole = write_all(output.descriptor, output.pending.data(), output.pending.size());
  output.pending.clear();
  return whole;
}

}  // namespace

void reset_machine() {
  start_memory_frontend(the_pc, no_keys);
  reset_run();
}

std::string machine_failure_report() {
  std::string text(the_pc.end_stderr, static_cast<size_t>(the_pc.end_stderr_length));
  std::string report;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty()) {
      if (!report.empty()) report += " ";
      report += line;
    }
    start = end + 1;
  }
  return report.empty() ? "the reader stopped" : report;
}

bool open_input(const std::string& name, InputFile& input, std::string& message) {
  input = InputFile{};
  input.name = name;
  if (is_standard(name)) {
    input.descriptor = STDIN_FILENO;
  } else {
    input.descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.descriptor < 0) {
      message = system_error(name);
      return false;
    }
  }
  if (::fstat(input.descriptor, &input.status) != 0) {
    message = system_error(name);
    close_input(input);
    return false;
  }
  if (S_ISDIR(input.status.st_mode)) {
    message = name + ": is a directory";
    close_input(input);
    return false;
  }
  return true;
}

void close_input(InputFile& input) {
  if (input.descriptor > STDERR_FILENO) ::close(input.descriptor);
  input.descriptor = -1;
}

bool output_is_input(const std::string& name, const InputFile& input) {
  struct stat status {};
  const int found = is_standard(name) ? ::fstat(STDOUT_FILENO, &status)
                                      : ::stat(name.c_str(), &status);
  if (found != 0) return false;
  // A terminal or /dev/null may well be both; only a file is destroyed by writing it.
  if (S_ISCHR(status.st_mode)) return false;
  return status.st_dev == input.status.st_dev && status.st_ino == input.status.st_ino;
}

bool read_whole_input(InputFile& input, std::string& text, std::string& message) {
  text.clear();
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(input.descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      message = system_error(input.name);
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
  }
}

bool read_text_input(const std::string& name, std::string& text, std::string& message) {
  InputFile input;
  if (!open_input(name, input, message)) return false;
  const bool read = read_whole_input(input, text, message);
  close_input(input);
  return read;
}

bool write_all(int descriptor, const char* bytes, size_t length) {
  const int error = host_write_all(descriptor, bytes, length);
  if (error != 0) errno = error;
  return error == 0;
}

bool write_all_pieces(int descriptor, const std::vector<std::string>& pieces) {
  std::vector<iovec> parts;
  parts.reserve(pieces.size());
  for (const std::string& piece : pieces) {
    parts.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  const int error = host_write_all_pieces(descriptor, parts.data(), parts.size());
  if (error != 0) errno = error;
  return error == 0;
}

bool open_output(DataFileOutput& output, const std::string& name, std::string& message,
                 const std::vector<struct stat>& inputs) {
  output = DataFileOutput{};
  output.name = name;
  if (is_standard(name)) {
    output.descriptor = STDOUT_FILENO;
    return true;
  }
  struct stat status {};
  const bool exists = ::stat(name.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    message = name + ": is a directory";
    return false;
  }
  if (exists && !S_ISREG(status.st_mode)) {   // a device or a pipe is written as it goes
    output.descriptor = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (output.descriptor < 0) message = system_error(name);
    return output.descriptor >= 0;
  }
  // Replaced, so that a failed write never leaves a damaged file under the name.
  int error = 0;
  switch (begin_replacement(output.replacement, name.c_str(), -1, error)) {
    case ReplacementStart::started:
      break;
    case ReplacementStart::not_created:
      message = replacement_failure(name, error);
      return false;
    case ReplacementStart::permissions_not_kept:
      message = name + ": its group, mode, access list, extended attributes or inode flags cannot be kept by a new file; nothing written";
      return false;
  }
  // The file the name leads to now, which the output will replace, and no other.
  const FileTarget& target = output.replacement.target;
  for (const struct stat& input : inputs) {
    if (target.exists && input.st_dev == target.device && input.st_ino == target.inode) {
      abandon_replacement(output.replacement);
      message = name + ": is an input file; writing it would destroy it";
      return false;
    }
  }
  output.replacing = true;
  output.descriptor = output.replacement.descriptor;
  return true;
}

bool begin_data_file(DataFileOutput& output, const std::string& name, std::string& message,
                     const std::vector<struct stat>& inputs) {
  if (!open_output(output, name, message, inputs)) return false;
  output.pending.push_back(static_cast<char>(HEADER_BYTE));
  return true;
}

bool add_species(DataFileOutput& output, const SpeciesRecord& species, std::string& message) {
  const uint64_t position = output.species_written + 1;
  std::vector<std::string> faults = species_faults(species);
  if (!output.codes.add(species.table_code)) {
    faults.push_back("table code " + std::to_string(species.table_code) + " used before");
  }
  if (!faults.empty()) {
    message = output_shown(output.name) + ": not written: species " + std::to_string(position) +
              " \"" + trimmed_name(species.name) + "\": " + faults[0];
    return false;
  }
  append_species_entry(output.pending, species);
  output.species_written = position;
  if (output.pending.size() >= OUTPUT_FLUSH_BYTES && !flush_output(output)) {
    message = system_error(output_shown(output.name));
    return false;
  }
  return true;
}

bool finish_data_file(DataFileOutput& output, std::string& message) {
  output.pending.push_back(static_cast<char>(END_MARK));
  return close_output(output, message);
}

bool close_output(DataFileOutput& output, std::string& message) {
  if (!flush_output(output)) {
    message = system_error(output_shown(output.name));
    return false;
  }
  if (!output.replacing) {
    if (output.descriptor > STDERR_FILENO && ::close(output.descriptor) != 0) {
      output.descriptor = -1;
      message = system_error(output.name);
      return false;
    }
    output.descriptor = -1;
    return true;
  }
  output.replacing = false;
  output.descriptor = -1;
  const int error = commit_replacement(output.replacement);
  if (error != 0) {
    message = replacement_failure(output.name, error);
    return false;
  }
  return true;
}

void drop_replaced_file_cache(const DataFileOutput& output) {
  const FileTarget& target = output.replacement.target;
  if (!output.replacing || !target.exists || target.kind != S_IFREG) return;
  const int descriptor = ::openat(target.directory, target.base,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return;  // not readable: its cache stays
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && status.st_dev == target.device &&
      status.st_ino == target.inode) {
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
  }
  ::close(descriptor);
}

void abandon_data_file(DataFileOutput& output) {
  if (output.replacing) {
    abandon_replacement(output.replacement);
  } else if (output.descriptor > STDERR_FILENO) {
    ::close(output.descriptor);
  }
  output.replacing = false;
  output.descriptor = -1;
}

}  // namespace specx
