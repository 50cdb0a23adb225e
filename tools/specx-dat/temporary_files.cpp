#include "specx-dat/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace specx {
namespace {

constexpr int LIST_PLACES = 8;

// Read by the signal handler: a place is in use once its path is complete.
char listed_paths[LIST_PLACES][PATH_MAX];
volatile sig_atomic_t place_in_use[LIST_PLACES];

void remove_listed_and_end(int signal_number) {
  for (int place = 0; place < LIST_PLACES; ++place) {
    if (place_in_use[place]) unlink(listed_paths[place]);
  }
  _exit(128 + signal_number);
}

// The kernel sends SIGXFSZ to the tool itself for a write beyond the file size limit:
// that write then fails like one on a full disk. From anyone else it ends the tool.
void on_file_size_signal(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  remove_listed_and_end(signal_number);
}

}  // namespace

int list_temporary_file(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  for (int place = 0; place < LIST_PLACES; ++place) {
    if (place_in_use[place]) continue;
    std::strcpy(listed_paths[place], path);
    place_in_use[place] = 1;
    return place;
  }
  return -1;
}

void unlist_temporary_file(int place, bool remove) {
  if (place < 0 || place >= LIST_PLACES || !place_in_use[place]) return;
  if (remove) unlink(listed_paths[place]);
  place_in_use[place] = 0;
}

void install_exit_handlers() {
  struct sigaction file_size {};
  file_size.sa_sigaction = on_file_size_signal;
  file_size.sa_flags = SA_SIGINFO;
  sigfillset(&file_size.sa_mask);
  sigaction(SIGXFSZ, &file_size, nullptr);
  static const int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE,
                                       SIGALRM, SIGUSR1,   SIGUSR2, SIGXCPU, SIGVTALRM,
                                       SIGPROF, SIGSTKFLT, SIGPWR,  SIGIO};
  struct sigaction action {};
  action.sa_handler = remove_listed_and_end;
  sigfillset(&action.sa_mask);   // one handler at a time
  for (int signal_number : ENDING_SIGNALS) {
    struct sigaction previous {};
    // A signal ignored by whoever started the tool stays ignored (nohup).
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace specx
