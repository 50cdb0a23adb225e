/* Counts the heap allocations a program makes once it has started, for bench/memory.sh:
 *
 *   SPECX_ALLOC_REPORT=FILE LD_PRELOAD=.../liballoc_count.so specx < keys
 *
 * "Started" is the first read from standard input, which the headless front end makes
 * at the program's first wait for a key. From then on every malloc, calloc, realloc
 * and aligned allocation is counted (operator new comes through malloc), and the call
 * stacks of the first few are kept. At exit the count goes to FILE (standard error
 * without it): one line "allocations after start-up: N, raising the end: E", where E
 * counts the C++ runtime's exception objects (the run ends by unwinding), then each
 * other kept stack, one frame a line as "object+0xOFFSET symbol". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
void* __libc_memalign(size_t alignment, size_t size);
ssize_t __read(int descriptor, void* buffer, size_t length);

enum { KEPT_STACKS = 16, STACK_DEPTH = 32 };

struct site {
  size_t size;
  int depth;
  void* frames[STACK_DEPTH];
};

static int started;
static int inside_hook;
static long total;
static int kept;
static struct site sites[KEPT_STACKS];

static void note_allocation(size_t size) {
  if (!started || inside_hook) return;
  inside_hook = 1;
  if (kept < KEPT_STACKS) {
    sites[kept].size = size;
    sites[kept].depth = backtrace(sites[kept].frames, STACK_DEPTH);
    ++kept;
  }
  ++total;
  inside_hook = 0;
}

static int raised_an_exception(const struct site* site) {
  for (int k = 0; k < site->depth; ++k) {
    Dl_info info;
    if (dladdr(site->frames[k], &info) != 0 && info.dli_sname != NULL &&
        strcmp(info.dli_sname, "__cxa_allocate_exception") == 0) {
      return 1;
    }
  }
  return 0;
}

__attribute__((constructor)) static void warm_up(void) {
  void* frames[4];
  backtrace(frames, 4); /* loads the unwinder now rather than while counting */
}

__attribute__((destructor)) static void report(void) {
  started = 0;
  const char* path = getenv("SPECX_ALLOC_REPORT");
  int out = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  if (out < 0) out = STDERR_FILENO;
  long exceptions = 0;
  for (int k = 0; k < kept; ++k) exceptions += raised_an_exception(&sites[k]);
  dprintf(out, "allocations after start-up: %ld, raising the end: %ld\n", total, exceptions);
  for (int k = 0; k < kept; ++k) {
    if (raised_an_exception(&sites[k])) continue;
    dprintf(out, "allocation of %zu bytes:\n", sites[k].size);
    for (int f = 0; f < sites[k].depth; ++f) {
      Dl_info info;
      if (dladdr(sites[k].frames[f], &info) == 0 || info.dli_fname == NULL) {
        dprintf(out, "  %p\n", sites[k].frames[f]);
        continue;
      }
      /* A return address points after the call; one byte back is inside it. */
      dprintf(out, "  %s+0x%lx %s\n", info.dli_fname,
              (unsigned long)((char*)sites[k].frames[f] - (char*)info.dli_fbase - 1),
              info.dli_sname != NULL ? info.dli_sname : "?");
    }
  }
  if (out != STDERR_FILENO) close(out);
}

ssize_t read(int descriptor, void* buffer, size_t length) {
  if (descriptor == STDIN_FILENO) started = 1;
  return __read(descriptor, buffer, length);
}

void* malloc(size_t size) {
  note_allocation(size);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  note_allocation(count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  note_allocation(size);
  return __libc_realloc(pointer, size);
}

void free(void* pointer) { __libc_free(pointer); }

void* memalign(size_t alignment, size_t size) {
  note_allocation(size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  note_allocation(size);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  note_allocation(size);
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == NULL) return ENOMEM;
  *result = pointer;
  return 0;
}

void* valloc(size_t size) {
  note_allocation(size);
  return __libc_memalign((size_t)sysconf(_SC_PAGESIZE), size);
}
