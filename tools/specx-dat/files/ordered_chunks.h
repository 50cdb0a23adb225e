// Texts made by a few threads and written in order: the items 0 to count - 1 are cut into
// chunks of consecutive items, each chunk's text is made by one of the threads, and the
// calling thread writes the chunks one after another as they become ready. At most a few
// chunks are held at a time, so that the memory does not grow with the count.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace specx {

// Appends item k's text to `text`; false with a message where it cannot be made.
using PageMaker = std::function<bool(size_t k, std::string& text, std::string& message)>;
// Writes a chunk's text (it may take the string's contents); false with a message.
using PageWriter = std::function<bool(std::string& text, std::string& message)>;

// The threads that make the texts: those the process may run on, at most MOST_MAKERS.
constexpr size_t MOST_MAKERS = 12;
size_t maker_count();

// The chunks held at most, a maker: one being made, two made and waiting to be written,
// one being written.
constexpr size_t CHUNKS_HELD_PER_MAKER = 4;

// The writing thread makes chunks too while it waits, where there are at most this many
// makers in all.
constexpr size_t WRITER_MAKES_UP_TO = 4;

// Makes and writes every item, `per_chunk` items a chunk, on `makers` threads, the calling
// thread among them (alone when 1 or when there is one chunk; beyond WRITER_MAKES_UP_TO
// it only writes). Stops at the first chunk that fails, in order: the chunks before it
// are written, it and those after it not. An exception thrown in a maker is thrown again
// here, in order as a failure.
bool make_pages_in_order(size_t count, size_t per_chunk, const PageMaker& make,
                         const PageWriter& write, std::string& message,
                         size_t makers = maker_count());

// The threads that make the chunks, started before their work is known so that their
// start (a system call each, slow on a virtual machine) goes on while the input is read:
// makers - 1 threads, started by a thread of their own, waiting for work.
class ChunkMakers {
 public:
  explicit ChunkMakers(size_t makers = maker_count());
  ~ChunkMakers();
  ChunkMakers(const ChunkMakers&) = delete;
  ChunkMakers& operator=(const ChunkMakers&) = delete;

  // The makers, the calling thread included: fewer than asked where the system would
  // start no more threads.
  size_t makers();
  // Gives `work` to every thread started; then waits until all of them have run it
  // (`work` lives until then).
  void start_on_each(const std::function<void()>& work);
  void wait_for_each();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The same with makers started before.
bool make_pages_in_order(size_t count, size_t per_chunk, const PageMaker& make,
                         const PageWriter& write, std::string& message, ChunkMakers& makers);

}  // namespace specx
