// The stores' text form in localStorage: values come back as they went in, and any text that is
// not one of ours reads as corrupt (the backend then keeps it aside and starts empty).
#include "platform/web/store_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
