#include "specx-dat/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "recio/recio.h"

namespace specx {
namespace {

int no_keys(void*) { return END_OF_KEYS; }

std::string system_error(const std::string& path) { return path + ": " + std::strerror(errno); }

}  // namespace

void reset_machine() {
  the_pc.frontend = Frontend{};
  the_pc.frontend.next_key = no_keys;
  reset_pc(the_pc);
  reset_record_io();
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

bool input_file_readable(const std::string& path, std::string& message) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    message = system_error(path);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    message = path + ": is a directory";
    return false;
  }
  int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) {
    message = system_error(path);
    return false;
  }
  ::close(descriptor);
  return true;
}

DataFileContents read_data_file(const std::string& path) {
  DataFileContents contents;
  reset_machine();
  ReadStop stage = ReadStop::OpenFailed;
  char pending_name[NAME_LENGTH];
  std::memset(pending_name, ' ', NAME_LENGTH);
  try {
    open_data_file_at(path.c_str());
    for (;;) {
      SpeciesRecord species{};
      stage = ReadStop::InHeader;
      if (read_species_header(species.name, species.table_code, species.molecular_weight,
                              species.heat_of_formation) == IO_END) {
        break;
      }
      stage = ReadStop::InComposition;
      std::memcpy(pending_name, species.name, NAME_LENGTH);
      char symbols[MAX_ELEMENTS + 1][SYMBOL_LENGTH];
      float moles[MAX_ELEMENTS + 1];
      int16_t element_count = 0;
      read_species_composition(element_count, symbols, moles);
      species.element_count = element_count;
      for (int k = 0; k < MAX_ELEMENTS; ++k) {
        std::memset(species.symbols[k], ' ', SYMBOL_LENGTH);
        species.moles[k] = 0.0f;
      }
      for (int k = 1; k <= element_count && k <= MAX_ELEMENTS; ++k) {
        std::memcpy(species.symbols[k - 1], symbols[k], SYMBOL_LENGTH);
        species.moles[k - 1] = moles[k];
      }
      contents.species.push_back(species);
    }
  } catch (const ProgramEnd&) {
    contents.stop = stage;
    contents.report = machine_failure_report();
    if (stage == ReadStop::InComposition) {
      int length = NAME_LENGTH;
      while (length > 0 && pending_name[length - 1] == ' ') --length;
      contents.stopped_name.assign(pending_name, static_cast<size_t>(length));
    }
  }
  reset_machine();
  return contents;
}

bool write_data_file(const std::string& path, const std::vector<SpeciesRecord>& species,
                     std::string& message) {
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  // A device or pipe is written in place; a regular file is replaced by rename, so that a
  // failed write never leaves a damaged data file behind.
  std::string target = path;
  std::string replaced = path;   // through a symbolic link: the file it points to
  if (exists && S_ISREG(status.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real != nullptr) {
      replaced = real;
      std::free(real);
    }
  }
  if (!exists || S_ISREG(status.st_mode)) {
    std::string pattern = replaced + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
      message = system_error(path);
      return false;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, exists ? (status.st_mode & 07777) : (0666 & ~mask));
    ::close(descriptor);
    target = name.data();
  }
  DataFileStream stream;
  bool written = open_data_file_stream(stream, target);
  if (!written) {
    message = system_error(target);
  } else {
    for (const SpeciesRecord& one : species) {
      if (!write_species(stream, one)) {
        written = false;
        break;
      }
    }
    if (!close_data_file_stream(stream) || !written) {
      written = false;
      message = system_error(path);
    }
  }
  if (target != path) {
    if (written && std::rename(target.c_str(), replaced.c_str()) != 0) {
      written = false;
      message = system_error(path);
    }
    if (!written) std::remove(target.c_str());
  }
  return written;
}

bool read_text_file(const std::string& path, std::string& text, std::string& message) {
  if (!input_file_readable(path, message)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    message = system_error(path);
    return false;
  }
  text.clear();
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    message = path + ": read error";
    return false;
  }
  return true;
}

}  // namespace specx
