// The texts made on a few threads come out whole and in order, whatever the number of
// threads and chunks, stop at the first failure in order, and are held a few chunks at a
// time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "specx-dat/files/ordered_chunks.h"

namespace specx {
namespace {

std::string item_text(size_t k) { return "item " + std::to_string(k) + ";"; }

std::string items_text(size_t first, size_t last) {
  std::string text;
  for (size_t k = first; k < last; ++k) text += item_text(k);
  return text;
}

struct Shape {
  size_t count, per_chunk, makers;
};

const Shape SHAPES[] = {{0, 1, 4},   {1, 1, 1},   {1, 5, 8},    {10, 1, 1},  {10, 3, 2},
                        {101, 1, 3}, {101, 7, 8}, {1000, 4, 8}, {1000, 13, 5}};

TEST(OrderedChunks, EveryChunkIsWrittenWholeAndInOrder) {
  for (const Shape& shape : SHAPES) {
    SCOPED_TRACE(std::to_string(shape.count) + " items, " + std::to_string(shape.per_chunk) +
                 " a chunk, " + std::to_string(shape.makers) + " makers");
    std::vector<std::string> writes;
    std::string message;
    const bool made = make_pages_in_order(
        shape.count, shape.per_chunk,
        [](size_t k, std::string& text, std::string&) {
          text += item_text(k);
          return true;
        },
        [&](std::string& text, std::string&) {
          writes.push_back(text);
          return true;
        },
        message, shape.makers);
    ASSERT_TRUE(made) << message;
    ASSERT_EQ(writes.size(), (shape.count + shape.per_chunk - 1) / shape.per_chunk);
    for (size_t w = 0; w < writes.size(); ++w) {
      const size_t first = w * shape.per_chunk;
      EXPECT_EQ(writes[w], items_text(first, std::min(shape.count, first + shape.per_chunk)));
    }
  }
}

// Makers started before their work serve one run after another, and threads that never
// get any work end with their object.
TEST(OrderedChunks, MakersStartedBeforeServeEveryRunGiven) {
  for (const size_t makers : {1, 2, 5, 12}) {
    SCOPED_TRACE(std::to_string(makers) + " makers");
    ChunkMakers started(makers);
    EXPECT_EQ(started.makers(), makers);
    for (const size_t count : {300, 1, 0, 57}) {
      std::string written;
      std::string message;
      const bool made = make_pages_in_order(
          count, 2,
          [&](size_t k, std::string& text, std::string&) {
            text += item_text(k);
            return true;
          },
          [&](std::string& text, std::string&) {
            written += text;
            return true;
          },
          message, started);
      ASSERT_TRUE(made) << message;
      EXPECT_EQ(written, items_text(0, count));
    }
  }
  ChunkMakers never_used(6);  // ends without work
}

// Item 37 fails (by its result, or by an exception); the writer fails at its third write.
TEST(OrderedChunks, StopsAtTheFirstFailureInOrder) {
  enum class Fault { made, thrown, written };
  for (const Fault fault : {Fault::made, Fault::thrown, Fault::written}) {
    for (const size_t makers : {1, 2, 8}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(fault)) + ", " + std::to_string(makers) +
                   " makers");
      std::vector<std::string> writes;
      std::string message;
      auto make = [&](size_t k, std::string& text, std::string& error) {
        if (k == 37 && fault == Fault::made) {
          error = "item 37 cannot be made";
          return false;
        }
        if (k == 37 && fault == Fault::thrown) throw std::runtime_error("item 37 threw");
        text += item_text(k);
        return true;
      };
      auto write = [&](std::string& text, std::string& error) {
        if (fault == Fault::written && writes.size() == 2) {
          error = "the disk is full";
          return false;
        }
        writes.push_back(text);
        return true;
      };
      bool made = true;
      if (fault == Fault::thrown) {
        EXPECT_THROW(make_pages_in_order(200, 5, make, write, message, makers), std::runtime_error);
      } else {
        made = make_pages_in_order(200, 5, make, write, message, makers);
        EXPECT_FALSE(made);
        EXPECT_EQ(message, fault == Fault::made ? "item 37 cannot be made" : "the disk is full");
      }
      // Items 0 to 34 are the seven chunks before item 37's; the writer took two.
      ASSERT_EQ(writes.size(), fault == Fault::written ? 2u : 7u);
      for (size_t w = 0; w < writes.size(); ++w) EXPECT_EQ(writes[w], items_text(5 * w, 5 * w + 5));
    }
  }
}

// With a slow writer the makers run ahead, but never by more than the chunks they may hold.
TEST(OrderedChunks, HoldsAFewChunksAtATime) {
  for (const size_t makers : {2, 4, 8}) {
    SCOPED_TRACE(std::to_string(makers) + " makers");
    std::atomic<size_t> begun{0}, written{0}, most_ahead{0};
    std::string message;
    const bool made = make_pages_in_order(
        400, 2,
        [&](size_t k, std::string& text, std::string&) {
          if (k % 2 == 0) {
            const size_t ahead = ++begun - written;
            size_t most = most_ahead;
            while (ahead > most && !most_ahead.compare_exchange_weak(most, ahead)) {
            }
          }
          text += item_text(k);
          return true;
        },
        [&](std::string&, std::string&) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          ++written;
          return true;
        },
        message, makers);
    ASSERT_TRUE(made) << message;
    EXPECT_EQ(written, 200u);
    // (+1: a chunk's place is free again while it is being written)
    EXPECT_LE(most_ahead, CHUNKS_HELD_PER_MAKER * makers + 1);
    EXPECT_GT(most_ahead, 1u);  // they did run ahead
  }
}

TEST(OrderedChunks, MakersAreThoseTheProcessMayRunOnAtMostTwelve) {
  const size_t makers = maker_count();
  EXPECT_GE(makers, 1u);
  EXPECT_LE(makers, MOST_MAKERS);
  EXPECT_LE(makers, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace specx
