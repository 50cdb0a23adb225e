// The printer (through the system's spooler, `lp`) and the DOS clock.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "pc/pc_internal.h"

extern char** environ;

namespace specx {
namespace {

constexpr char SPOOLER_NAME[] = "lp";
constexpr char DEFAULT_SEARCH_PATH[] = "/usr/local/bin:/usr/bin:/bin";

// The printer job of bios_print_byte: open from its first byte until the machine
// resets or the run ends.
struct PrinterJob {
  int descriptor = -1;
  int process = -1;
};

PrinterJob printer_job;

// Finds the spooler on PATH, as a shell would. False when there is none.
bool find_spooler(char (&path)[DOS_PATH_LENGTH]) {
  const char* search = std::getenv("PATH");
  if (search == nullptr || search[0] == '\0') search = DEFAULT_SEARCH_PATH;
  const char* start = search;
  for (;;) {
    const char* end = std::strchr(start, ':');
    const size_t length = end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start);
    // An empty entry stands for the current directory.
    const char* directory = length == 0 ? "." : start;
    const size_t directory_length = length == 0 ? 1 : length;
    if (directory_length + 1 + sizeof SPOOLER_NAME <= sizeof path) {
      std::memcpy(path, directory, directory_length);
      path[directory_length] = '/';
      std::memcpy(path + directory_length + 1, SPOOLER_NAME, sizeof SPOOLER_NAME);
      if (access(path, X_OK) == 0) return true;
    }
    if (end == nullptr) return false;
    start = end + 1;
  }
}

}  // namespace

int start_printer_spooler(int& process) {
  process = -1;
  char spooler[DOS_PATH_LENGTH];
  if (!find_spooler(spooler)) return -1;
  // A spooler that dies must give a failed write, not end the program.
  signal(SIGPIPE, SIG_IGN);
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
  // The spooler's own messages ("request id is ...") must not land on the screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char name[] = "lp";
  char* arguments[] = {name, nullptr};
  pid_t child = -1;
  const int result = posix_spawn(&child, spooler, &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[0]);
  if (result != 0) {
    close(pipe_ends[1]);
    return -1;
  }
  process = child;
  return pipe_ends[1];
}

bool finish_printer_spooler(int descriptor, int process) {
  bool printed = true;
  if (descriptor >= 0 && close(descriptor) != 0 && errno != EINTR) printed = false;
  if (process > 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(process, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != process || !WIFEXITED(status) || WEXITSTATUS(status) != 0) printed = false;
  }
  return printed;
}

void end_printer_job() {
  if (printer_job.descriptor < 0) return;
  finish_printer_spooler(printer_job.descriptor, printer_job.process);
  printer_job = PrinterJob{};
}

void bios_print_byte(Pc&, uint8_t byte) {
  if (printer_job.descriptor < 0) {
    printer_job.descriptor = start_printer_spooler(printer_job.process);
    if (printer_job.descriptor < 0) return;   // no printer: the byte is lost, as offline
  }
  ssize_t written;
  do {
    written = write(printer_job.descriptor, &byte, 1);
  } while (written < 0 && errno == EINTR);
}

void dos_get_date(Pc&, int16_t& month, int16_t& day, int16_t& year) {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  month = static_cast<int16_t>(local.tm_mon + 1);
  day = static_cast<int16_t>(local.tm_mday);
  year = static_cast<int16_t>(local.tm_year + 1900);
}

void dos_get_time(Pc&, int16_t& hour, int16_t& minute, int16_t& second, int16_t& hundredths) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  hour = static_cast<int16_t>(local.tm_hour);
  minute = static_cast<int16_t>(local.tm_min);
  second = static_cast<int16_t>(local.tm_sec);
  hundredths = static_cast<int16_t>(now.tv_nsec / 10000000);
}

}  // namespace specx
