#include "specx-dat/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace specx {
namespace {

std::string system_error(const std::string& path) { return path + ": " + std::strerror(errno); }

bool write_all(int descriptor, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

bool output_differs_from_inputs(const std::string& output, const std::vector<std::string>& inputs,
                                std::string& message) {
  struct stat target {};
  if (::stat(output.c_str(), &target) != 0) return true;
  for (const std::string& input : inputs) {
    struct stat source {};
    if (::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino) {
      message = output + ": is the input " + input + "; nothing written";
      return false;
    }
  }
  return true;
}

bool write_text_file_safely(const std::string& path, const std::string& text,
                            std::string& message) {
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    message = path + ": is a directory";
    return false;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    int descriptor = ::open(path.c_str(), O_WRONLY);
    if (descriptor < 0) {
      message = system_error(path);
      return false;
    }
    bool written = write_all(descriptor, text);
    if (!written) message = system_error(path);
    if (::close(descriptor) != 0 && written) {
      message = system_error(path);
      written = false;
    }
    return written;
  }
  // Through a symbolic link the file it points to is replaced, not the link.
  std::string replaced = path;
  if (exists) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real != nullptr) {
      replaced = real;
      std::free(real);
    }
  }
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
  bool written = write_all(descriptor, text) && ::fsync(descriptor) == 0;
  if (!written) message = system_error(path);
  if (::close(descriptor) != 0 && written) {
    message = system_error(path);
    written = false;
  }
  if (written && std::rename(name.data(), replaced.c_str()) != 0) {
    message = system_error(path);
    written = false;
  }
  if (!written) std::remove(name.data());
  return written;
}

}  // namespace specx
