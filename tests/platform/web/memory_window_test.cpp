// The web blob store's memory window: bounded, least recently used out first.
#include "platform/web/memory_window.h"

#include <gtest/gtest.h>

namespace jr::platform::web {
namespace {

std::vector<uint8_t> blob(size_t n, uint8_t v = 7) {
  return std::vector<uint8_t>(n, v);
}

TEST(MemoryWindow, TheLeastRecentlyUsedLeavesToMakeRoom) {
  MemoryWindow w(10);
  w.put("a", blob(4, 1));
  w.put("b", blob(4, 2));
  ASSERT_TRUE(w.get("a"));  // a is now more recent than b
  w.put("c", blob(4, 3));
  EXPECT_FALSE(w.get("b"));
  EXPECT_EQ(*w.get("a"), blob(4, 1));
  EXPECT_EQ(*w.get("c"), blob(4, 3));
  EXPECT_EQ(w.size_bytes(), 8u);
}

TEST(MemoryWindow, ReplacingRemovingAndTooLargeBlobs) {
  MemoryWindow w(10);
  w.put("a", blob(6));
  w.put("a", blob(3, 9));  // replaced, counted once
  EXPECT_EQ(w.size_bytes(), 3u);
  EXPECT_EQ(*w.get("a"), blob(3, 9));
  w.put("big", blob(11));  // larger than the window: not kept, nothing else lost
  EXPECT_FALSE(w.get("big"));
  EXPECT_TRUE(w.get("a"));
  w.put("ten", blob(10));  // fills the window alone
  EXPECT_FALSE(w.get("a"));
  w.remove("ten");
  w.remove("never there");
  EXPECT_EQ(w.size_bytes(), 0u);
  EXPECT_FALSE(w.get("ten"));
}

}  // namespace
}  // namespace jr::platform::web
