// The media cache: least recently used out first within the limit, a restart finds what was
// kept, damaged or foreign entries are forgotten, and pruning keeps only the listed keys.
#include "platform/media_cache.h"

#include <gtest/gtest.h>

#include <set>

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

TEST(MediaCache, AtStartAdoptsBlobsTheIndexMissedAndRemovesWhatAKillLeft) {
  sim::SimBlobStore disk;
  std::string kept_name, lost_name;
  {
    MediaCache cache(disk, 100);
    cache.put("EN_1", bytes(30, 1));
    cache.put("EN_2", bytes(30, 2));
  }
  for (const auto& [name, b] : disk.blobs())
    if (name != "index") (kept_name.empty() ? kept_name : lost_name) = name;
  // As a kill leaves the store: the index written before EN_2 came, a temporary file of each
  // kind, a foreign file, and an indexed blob gone.
  const auto index_without_2 = [&] {
    std::string text = "EN_1 30 1\nEN_3 30 2\n";
    return std::vector<uint8_t>(text.begin(), text.end());
  }();
  disk.blobs()["index"] = index_without_2;
  disk.blobs()[lost_name + ".tmp4242"] = bytes(50);
  disk.blobs()["index.tmp4242"] = bytes(8);
  disk.blobs()["notes.txt"] = bytes(4);
  MediaCache again(disk, 100);
  EXPECT_TRUE(again.has("EN_1"));
  EXPECT_TRUE(again.has("EN_2")) << "the blob the index missed is adopted";
  EXPECT_FALSE(again.has("EN_3")) << "an entry without its blob is forgotten";
  EXPECT_EQ(again.size_bytes(), 60u);
  EXPECT_EQ(again.get("EN_2"), bytes(30, 2));
  std::set<std::string> names;
  for (const auto& [name, b] : disk.blobs()) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"index", kept_name, lost_name}));
  // Adopted blobs are the first to go, and the limit holds for them too.
  MediaCache smaller(disk, 40);
  EXPECT_EQ(smaller.size_bytes(), 30u);
}

}  // namespace
}  // namespace jr::platform
