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

void remove_listed_temporary_files() {
  for (int place = 0; place < LIST_PLACES; ++place) {
    if (place_in_use[place]) unlink(listed_paths[place]);
  }
}

}  // namespace specx
