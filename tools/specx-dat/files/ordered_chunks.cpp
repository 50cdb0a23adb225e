#include "specx-dat/files/ordered_chunks.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace specx {
namespace {

// A chunk made, waiting for its turn to be written.
struct MadeChunk {
  size_t number = 0;
  bool ready = false;
  bool made = false;
  std::string text;
  std::string message;
  std::exception_ptr thrown;
};

// The chunks under way: a ring of places, chunk n in place n % places. A chunk is taken
// only while its place is free, so at most `places` texts are held at once. A thread is
// woken only when it waits (a wake-up is a system call, and a slow one on a virtual
// machine), and the writer makes chunks itself rather than wait.
class ChunkRing {
 public:
  ChunkRing(size_t chunks, size_t places) : chunks_(chunks), ring_(places) {}

  // The next chunk to make, waiting for a free place; false when there is none left (or
  // the writing stopped).
  bool take(size_t& number) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++makers_waiting_;
    free_.wait(lock, [&] { return stopped_ || next_ >= chunks_ || place_free(); });
    --makers_waiting_;
    if (stopped_ || next_ >= chunks_) return false;
    number = next_++;
    // The makers waiting are woken one by another while places are free, so that the
    // writer wakes only one (each wake-up costs the thread that makes it).
    const bool wake_another = makers_waiting_ > 0 && next_ < chunks_ && place_free();
    lock.unlock();
    if (wake_another) free_.notify_one();
    return true;
  }

  // The next chunk to make if its place is free now.
  bool try_take(size_t& number) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || next_ >= chunks_ || !place_free()) return false;
    number = next_++;
    return true;
  }

  void put(MadeChunk&& chunk) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wake = writer_waits_for_ == chunk.number;
      chunk.ready = true;
      ring_[chunk.number % ring_.size()] = std::move(chunk);
    }
    if (wake) ready_.notify_one();
  }

  // Chunk `number` and those made after it in order into `chunks`, at most `most`
  // (waiting for the first when `wait`); false when it is not made. Their places stay
  // taken until they are given back.
  bool collect(size_t number, bool wait, size_t most, std::vector<MadeChunk>& chunks) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto made = [&](size_t n) {
      const MadeChunk& place = ring_[n % ring_.size()];
      return place.ready && place.number == n;
    };
    if (!made(number) && !wait) return false;
    writer_waits_for_ = number;
    ready_.wait(lock, [&] { return made(number); });
    writer_waits_for_ = NONE;
    for (size_t n = number; n < chunks_ && made(n) && chunks.size() < most; ++n) {
      MadeChunk& place = ring_[n % ring_.size()];
      chunks.push_back(std::move(place));
      place = MadeChunk();
    }
    return true;
  }

  // The places of the chunks before `number`, collected, are free again: one of the
  // makers waiting for a place is woken, and it wakes the next.
  void give_back(size_t number) {
    bool waiting = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      written_ = number;
      waiting = makers_waiting_ > 0;
    }
    if (waiting) free_.notify_one();
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    free_.notify_all();
  }

 private:
  bool place_free() const { return next_ < written_ + ring_.size(); }

  static constexpr size_t NONE = ~size_t{0};
  std::mutex mutex_;
  std::condition_variable free_, ready_;
  const size_t chunks_;
  size_t next_ = 0;
  size_t written_ = 0;
  bool stopped_ = false;
  size_t writer_waits_for_ = NONE;
  size_t makers_waiting_ = 0;
  std::vector<MadeChunk> ring_;
};

// `text`: the string to make it in (room kept from a chunk before).
MadeChunk make_chunk(size_t number, size_t first, size_t last, const PageMaker& make,
                     std::string&& text = std::string()) {
  MadeChunk chunk;
  chunk.number = number;
  chunk.text = std::move(text);
  chunk.text.clear();
  try {
    chunk.made = true;
    for (size_t k = first; k < last && chunk.made; ++k) {
      chunk.made = make(k, chunk.text, chunk.message);
    }
  } catch (...) {
    chunk.made = false;
    chunk.thrown = std::current_exception();
  }
  return chunk;
}

bool write_chunk(MadeChunk& chunk, const PageWriter& write, std::string& message) {
  if (chunk.thrown) std::rethrow_exception(chunk.thrown);
  if (!chunk.made) {
    message = chunk.message;
    return false;
  }
  return write(chunk.text, message);
}

}  // namespace

size_t maker_count() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cpus = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  return std::clamp<size_t>(static_cast<size_t>(cpus), 1, MOST_MAKERS);
}

struct ChunkMakers::State {
  std::mutex mutex;
  std::condition_variable work_given, work_done;
  const std::function<void()>* work = nullptr;
  size_t round = 0;    // of work given
  size_t running = 0;  // threads still at the round's work
  bool stopped = false;
  std::thread starter;
  std::vector<std::thread> threads;  // the starter's until it ends

  void serve() {
    for (size_t seen = 0;;) {
      const std::function<void()>* given = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex);
        work_given.wait(lock, [&] { return stopped || round != seen; });
        if (stopped) return;
        seen = round;
        given = work;
      }
      (*given)();
      std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) work_done.notify_all();
    }
  }
};

ChunkMakers::ChunkMakers(size_t makers) : state_(std::make_unique<State>()) {
  State& state = *state_;
  if (makers <= 1) return;
  // Where the system will start no more threads (or has no memory for them), those
  // started make the chunks (none: the calling thread alone).
  try {
    state.starter = std::thread([&state, makers] {
      try {
        state.threads.reserve(makers - 1);
        for (size_t m = 1; m < makers; ++m) state.threads.emplace_back([&state] { state.serve(); });
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
  }
}

ChunkMakers::~ChunkMakers() {
  State& state = *state_;
  if (state.starter.joinable()) state.starter.join();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.stopped = true;
  }
  state.work_given.notify_all();
  for (std::thread& thread : state.threads) thread.join();
}

size_t ChunkMakers::makers() {
  if (state_->starter.joinable()) state_->starter.join();
  return state_->threads.size() + 1;
}

void ChunkMakers::start_on_each(const std::function<void()>& work) {
  State& state = *state_;
  if (makers() == 1) return;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.work = &work;
    state.running = state.threads.size();
    ++state.round;
  }
  state.work_given.notify_all();
}

void ChunkMakers::wait_for_each() {
  State& state = *state_;
  std::unique_lock<std::mutex> lock(state.mutex);
  state.work_done.wait(lock, [&] { return state.running == 0; });
}

bool make_pages_in_order(size_t count, size_t per_chunk, const PageMaker& make,
                         const PageWriter& write, std::string& message, size_t makers) {
  ChunkMakers started(makers);
  return make_pages_in_order(count, per_chunk, make, write, message, started);
}

bool make_pages_in_order(size_t count, size_t per_chunk, const PageMaker& make,
                         const PageWriter& write, std::string& message, ChunkMakers& started) {
  per_chunk = std::max<size_t>(per_chunk, 1);
  const size_t chunks = (count + per_chunk - 1) / per_chunk;
  const size_t makers = std::clamp<size_t>(started.makers(), 1, std::max<size_t>(chunks, 1));
  auto bounds = [&](size_t number, size_t& first, size_t& last) {
    first = number * per_chunk;
    last = std::min(count, first + per_chunk);
  };
  size_t first = 0, last = 0;
  if (makers == 1) {
    // One string for every chunk, so that a large page does not take its room twice.
    std::string text;
    for (size_t number = 0; number < chunks; ++number) {
      bounds(number, first, last);
      MadeChunk chunk = make_chunk(number, first, last, make, std::move(text));
      if (!write_chunk(chunk, write, message)) return false;
      text = std::move(chunk.text);
    }
    return true;
  }
  // The places: the chunks being made and those made, waiting; a maker's last chunk is
  // the one being written, out of its place (the writer takes at most `makers` at once).
  ChunkRing ring(chunks, (CHUNKS_HELD_PER_MAKER - 1) * makers);
  auto make_into_ring = [&](size_t number) {
    size_t from = 0, to = 0;
    bounds(number, from, to);
    ring.put(make_chunk(number, from, to, make));
  };
  // The makers take chunks on their threads while this one writes them.
  const std::function<void()> take_chunks = [&] {
    for (size_t number = 0; ring.take(number);) make_into_ring(number);
  };
  started.start_on_each(take_chunks);
  bool whole = true;
  std::exception_ptr thrown;
  try {
    std::vector<MadeChunk> made;
    made.reserve(makers);
    for (size_t number = 0; number < chunks && whole;) {
      // Until the chunk is made, this thread makes the next one that has a place, where
      // the makers are few (with many, the writes are what the others wait for).
      for (size_t other = 0; !ring.collect(number, false, makers, made);) {
        if (makers > WRITER_MAKES_UP_TO || !ring.try_take(other)) {
          ring.collect(number, true, makers, made);
          break;
        }
        make_into_ring(other);
      }
      // Their places are free while they are written: the makers go on meanwhile.
      number += made.size();
      ring.give_back(number);
      for (MadeChunk& chunk : made) {
        whole = whole && write_chunk(chunk, write, message);
      }
      made.clear();
    }
  } catch (...) {
    thrown = std::current_exception();
  }
  ring.stop();
  started.wait_for_each();
  if (thrown) std::rethrow_exception(thrown);
  return whole;
}

}  // namespace specx
