// The media cache: least recently used out first within the limit, a restart finds what was
// kept, damaged or foreign entries are forgotten, and pruning keeps only the listed keys.
#include "platform/media_cache.h"

#include <gtest/gtest.h>

#include "platform/sim/blob_store.h"

namespace jr::platform {
namespace {

std::vector<uint8_t> bytes(size_t n, uint8_t v = 7) {
  return std::vector<uint8_t>(n, v);
}

TEST(LruEvictions, DropsTheLeastRecentlyUsedUntilTheNewOneFits) {
  const std::map<std::string, CacheEntry> index = {
      {"a", {40, 3}}, {"b", {30, 1}}, {"c", {20, 2}}};  // 90 bytes, b oldest, then c
  struct Case {
    uint64_t incoming, limit;
    std::vector<std::string> out;
  };
  const Case cases[] = {{10, 100, {}},
                        {11, 100, {"b"}},
                        {40, 100, {"b"}},
                        {41, 100, {"b", "c"}},
                        {100, 100, {"b", "c", "a"}},
                        {0, 90, {}}};
  for (const auto& c : cases)
    EXPECT_EQ(lru_evictions(index, c.incoming, c.limit), c.out) << c.incoming;
}

TEST(MediaCache, KeepsWithinTheLimitAndARestartFindsTheSameEntries) {
  sim::SimBlobStore disk;
  {
    MediaCache cache(disk, 100);
    cache.put("EN_1", bytes(40, 1));
    cache.put("EN_2", bytes(40, 2));
    ASSERT_TRUE(cache.get("EN_1"));   // 1 is now the more recent
    cache.put("EN_3", bytes(40, 3));  // 2 goes
    EXPECT_TRUE(cache.has("EN_1"));
    EXPECT_FALSE(cache.has("EN_2"));
    EXPECT_EQ(cache.size_bytes(), 80u);
    cache.put("EN_big", bytes(101));  // larger than the whole cache: not kept, nothing lost
    EXPECT_FALSE(cache.has("EN_big"));
    EXPECT_EQ(cache.size_bytes(), 80u);
  }
  MediaCache again(disk, 100);
  EXPECT_EQ(again.get("EN_3"), bytes(40, 3));
  EXPECT_EQ(again.get("EN_1"), bytes(40, 1));
  EXPECT_FALSE(again.get("EN_2"));
  // Every blob on the disk is named by the cache alone: no key can reach outside its folder.
  for (const auto& [name, b] : disk.blobs())
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos)
        << name;
}

TEST(MediaCache, PruningAndDamage) {
  sim::SimBlobStore disk;
  MediaCache cache(disk, 1000);
  for (const char* k : {"EN_1", "EN_2", "FR_1", "../x"}) cache.put(k, bytes(10));
  cache.keep_only("EN_", {"EN_2"});
  EXPECT_FALSE(cache.has("EN_1"));
  EXPECT_TRUE(cache.has("EN_2"));
  EXPECT_TRUE(cache.has("FR_1")) << "another edition's entries stay";
  // A blob cut short underneath the cache is forgotten, not served.
  for (auto& [name, b] : disk.blobs())
    if (name != "index") b.resize(3);
  EXPECT_FALSE(cache.get("FR_1"));
  EXPECT_FALSE(cache.has("FR_1"));
  // Keys that would break the index are refused.
  cache.put("EN has blanks", bytes(5));
  EXPECT_FALSE(cache.has("EN has blanks"));
}

}  // namespace
}  // namespace jr::platform
