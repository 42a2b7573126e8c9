// The stores' text form in localStorage: values come back as they went in, any text that is not
// one of ours reads as corrupt (the backend then keeps it aside and starts empty), and long texts
// go beside the entry.
#include "platform/web/store_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace jr::platform::web {
namespace {

TEST(StoreCodec, ValuesComeBackAsTheyWentIn) {
  std::map<std::string, StoreValue> v = {
      {"country", std::string("RO")},
      {"played", std::string("|12|7|")},
      {"empty", std::string()},
      {"utf8", std::string("Ştii un banc bun? \xe2\x9c\x93")},
      {"main_session_id", 123456.0},
      {"half", 0.5},
      {"negative", -3.25},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"inf", std::numeric_limits<double>::infinity()},
      {"text that looks like a number", std::string("12")},
  };
  auto back = decode_store(encode_store(v));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), v.size());
  for (const auto& [k, value] : v) {
    ASSERT_TRUE(back->count(k)) << k;
    EXPECT_EQ(back->at(k).index(), value.index()) << k;
    if (const auto* d = std::get_if<double>(&value)) {
      double got = std::get<double>(back->at(k));
      if (std::isnan(*d))
        EXPECT_TRUE(std::isnan(got)) << k;
      else
        EXPECT_EQ(got, *d) << k;
    } else {
      EXPECT_EQ(std::get<std::string>(back->at(k)), std::get<std::string>(value)) << k;
    }
  }
}

TEST(StoreCodec, TextsThatAreNotAStoreReadAsCorrupt) {
  const char* bad[] = {"",
                       "{",
                       "null",
                       "[]",
                       "\"RO\"",
                       "{\"a\":1}",
                       "{\"a\":[\"t\"]}",
                       "{\"a\":[\"x\",\"1\"]}",
                       "{\"a\":[\"n\",\"twelve\"]}",
                       "{\"a\":[\"n\",\"\"]}",
                       "{\"a\":[\"t\",5]}"};
  for (const char* t : bad) EXPECT_FALSE(decode_store(t)) << t;
  auto empty = decode_store("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace jr::platform::web

namespace jr::platform::web {
namespace {

// Texts over the threshold go beside the entry when the page has durable storage, and the
// entry then carries only their stamps; at or under it, or without durable storage, they stay in.
TEST(StoreCodec, LongTextsGoBesideTheEntry) {
  struct Case {
    const char* what;
    StoreValue value;
    bool durable;
    bool beside;
  };
  std::string s_umlauts;
  for (size_t i = 0; i < kBesideAbove / 2 + 1; ++i) s_umlauts += "\xc8\x99";  // "ș", 2 bytes
  const Case cases[] = {
      {"one under", std::string(kBesideAbove - 1, 'a'), true, false},
      {"at the threshold", std::string(kBesideAbove, 'a'), true, false},
      {"one over", std::string(kBesideAbove + 1, 'a'), true, true},
      {"a joke list", std::string(11 << 20, 'a'), true, true},
      {"over in bytes, under in characters", s_umlauts, true, true},
      {"a number", 1e300, true, false},
      {"over, without durable storage", std::string(kBesideAbove + 1, 'a'), false, false},
  };
  for (const auto& c : cases) {
    int stamps = 0;
    auto plan = plan_save({{"country", StoreValue(std::string("RO"))}}, {{"v", c.value}}, c.durable,
                          [&] { return "s" + std::to_string(++stamps); });
    EXPECT_EQ(plan.put.count("v"), c.beside ? 1u : 0u) << c.what;
    EXPECT_TRUE(plan.drop.empty()) << c.what;
    const std::string entry = encode_entry(plan.items);
    auto back = decode_entry(entry);
    ASSERT_TRUE(back) << c.what;
    ASSERT_EQ(back->size(), 2u) << c.what;
    EXPECT_EQ(std::get<StoreValue>(back->at("country")), StoreValue(std::string("RO"))) << c.what;
    if (c.beside) {
      EXPECT_EQ(std::get<Beside>(back->at("v")), Beside{plan.put.at("v")}) << c.what;
      EXPECT_LT(entry.size(), 100u) << c.what;  // the text itself is not in the entry
    } else {
      EXPECT_EQ(std::get<StoreValue>(back->at("v")), c.value) << c.what;
    }
  }
}

// A text kept beside that is replaced, removed or shortened leaves its old record to be removed;
// one left alone keeps its stamp; each new long text gets a stamp of its own.
TEST(StoreCodec, ASaveNamesTheRecordsItNoLongerNeeds) {
  const std::string long_text(kBesideAbove + 1, 'x');
  const std::map<std::string, StoreItem> saved = {{"kept", Beside{"a"}},
                                                  {"replaced", Beside{"b"}},
                                                  {"removed", Beside{"c"}},
                                                  {"shortened", Beside{"d"}},
                                                  {"small", StoreValue(2.0)}};
  int stamps = 0;
  auto plan = plan_save(saved,
                        {{"replaced", long_text},
                         {"removed", std::nullopt},
                         {"shortened", std::string("short")},
                         {"small", long_text},
                         {"new", long_text}},
                        true, [&] { return "n" + std::to_string(++stamps); });
  EXPECT_EQ(plan.drop, (std::map<std::string, std::string>{
                           {"replaced", "b"}, {"removed", "c"}, {"shortened", "d"}}));
  EXPECT_EQ(plan.put.size(), 3u);  // replaced, small, new
  EXPECT_EQ(plan.items.size(), 5u);
  EXPECT_EQ(std::get<Beside>(plan.items.at("kept")), Beside{"a"});
  EXPECT_EQ(std::get<StoreValue>(plan.items.at("shortened")), StoreValue(std::string("short")));
  EXPECT_FALSE(plan.items.count("removed"));
  std::set<std::string> stamps_used;
  for (const auto& [k, stamp] : plan.put) {
    EXPECT_EQ(std::get<Beside>(plan.items.at(k)).stamp, stamp) << k;
    stamps_used.insert(stamp);
  }
  EXPECT_EQ(stamps_used.size(), 3u);
}

// Entries written before long texts went beside: a long "t" value reads as it is (and stays in
// its entry until it changes). A "d" without a stamp is not one of ours.
TEST(StoreCodec, EntriesOfTheEarlierFormStillRead) {
  const std::string list(kBesideAbove * 3, 'j');
  const std::string old_entry = encode_store({{"offline_list", list}, {"n", 3.0}});
  auto items = decode_entry(old_entry);
  ASSERT_TRUE(items);
  EXPECT_EQ(std::get<StoreValue>(items->at("offline_list")), StoreValue(list));
  auto plan = plan_save(*items, {{"n", 4.0}}, true, [] { return std::string("s"); });
  EXPECT_TRUE(plan.put.empty());
  EXPECT_EQ(std::get<StoreValue>(plan.items.at("offline_list")), StoreValue(list));

  for (const char* t : {"{\"a\":[\"d\",\"\"]}", "{\"a\":[\"d\",7]}", "{\"a\":[\"d\"]}"})
    EXPECT_FALSE(decode_entry(t)) << t;
  // A store read as values only cannot stand for one with a value beside.
  EXPECT_FALSE(decode_store("{\"a\":[\"d\",\"1.2\"]}"));
}

}  // namespace
}  // namespace jr::platform::web
