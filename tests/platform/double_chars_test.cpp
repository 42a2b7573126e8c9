// The portable double text functions against the standard library's own on many values: the
// same characters out, the same value, end and error back.
#include "platform/double_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace jr::platform {
namespace {

// Checks the portable conversions in both directions, with std::to_chars and std::from_chars as
// the reference. One set of sample doubles feeds both tests: the writing test compares the two
// texts of each value, and the reading test parses the library's text with both parsers. Because
// those texts come from the library, a mistake in portable writing cannot affect the reading test.
std::string std_text(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The shortest text of a double needs at most 24 characters, as in -2.2250738585072014e-308, so 64
// is ample. No terminating zero is written, hence the string is cut at r.ptr.
std::string portable_text(double v) {
  char buf[64];
  auto r = portable::double_to_chars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

std::vector<double> sample_values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1,
                           -1,
                           0.5,
                           0.1,
                           0.2,
                           0.3,
                           1.0 / 3,
                           2.0 / 3,
                           12,
                           100,
                           1e15,
                           1e16,
                           1e17,
                           1e21,
                           1e22,
                           1e23,
                           123456789012345680.0,
                           0.0001,
                           0.001,
                           1e-5,
                           1e-7,
                           5e-324,
                           2.2250738585072014e-308,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::lowest(),
                           std::numeric_limits<double>::epsilon(),
                           9007199254740993.0,
                           44100,
                           -273.15,
                           3.14159,
                           1e100,
                           1.5e-100};
  // Powers of ten cross the points where the shortest text changes form: 10000 stays fixed, while
  // 100000 becomes 1e+05.
  for (int e = -30; e <= 30; ++e) {
    v.push_back(std::pow(10.0, e));
    v.push_back(3 * std::pow(10.0, e));
    v.push_back(1.25 * std::pow(10.0, e));
  }
  // The fixed seed gives the same bit patterns on every run, so a mismatch can be reproduced.
  std::mt19937_64 rng(20261224);
  for (int i = 0; i < 100000; ++i) {  // any bit pattern
    double d = std::bit_cast<double>(rng());
    // Many NaN bit patterns share a text, so NaN is checked separately in the tests.
    if (!std::isnan(d)) v.push_back(d);
  }
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 50000; ++i) {  // the numbers the app really writes: scores, times, volumes
    // This gives at most three decimals: 0.1234567 becomes 123457 and then 123.457.
    v.push_back(std::round(unit(rng) * 1e6) / 1e3);
    v.push_back(unit(rng) * 1000);
    v.push_back(static_cast<double>(rng() % 100000000));
  }
  return v;
}

TEST(DoubleChars, PortableToCharsWritesWhatTheLibraryWrites) {
  int mismatches = 0;
  for (double d : sample_values()) {
    // The count goes up only on a mismatch, and only the first ten are printed, so a broad failure
    // does not flood the log.
    if (std_text(d) != portable_text(d) && ++mismatches <= 10)
      ADD_FAILURE() << "value " << std_text(d) << ": portable wrote " << portable_text(d);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(portable_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(portable_text(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(portable_text(std::nan("")), std_text(std::nan("")));
}

TEST(DoubleChars, PortableToCharsReportsAShortBuffer) {
  char buf[4];
  auto r = portable::double_to_chars(buf, buf + sizeof buf, 0.123456);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  // On overflow the end pointer must equal the end of the buffer, as std::to_chars promises.
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

void expect_same_reading(const std::string& text) {
  // Both start from the same odd value because from_chars leaves its output alone when nothing
  // matches: after "abc" both must still hold -42.
  double a = -42, b = -42;
  auto ra = std::from_chars(text.data(), text.data() + text.size(), a, std::chars_format::general);
  auto rb = portable::double_from_chars(text.data(), text.data() + text.size(), b);
  EXPECT_EQ(ra.ec, rb.ec) << '"' << text << '"';
  EXPECT_EQ(ra.ptr - text.data(), rb.ptr - text.data()) << '"' << text << '"';
  // NaN never equals itself, so it is tested apart; comparing bits for the rest also tells -0 from
  // 0.
  if (std::isnan(a))
    EXPECT_TRUE(std::isnan(b)) << '"' << text << '"';
  else
    EXPECT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << '"' << text << '"';
}

TEST(DoubleChars, PortableFromCharsReadsWhatTheLibraryReads) {
  // Many entries test where reading stops: "1e+" gives 1 with the end after one character, "0x10"
  // gives 0 and stops at the x, and "+1" and " 1" are refused outright.
  const char* table[] = {"0",           "-0",      "12",     "12.5",   "-12.5",
                         ".5",          "5.",      ".",      "-",      "",
                         "+1",          " 1",      "1e5",    "1E5",    "1e+5",
                         "1e-5",        "1e",      "1e+",    "1ex",    "1.5e3x",
                         "abc",         "12abc",   "inf",    "-inf",   "INF",
                         "Infinity",    "infinit", "nan",    "-nan",   "NaN",
                         "nan(1)",      "nan(",    "1e400",  "-1e400", "1e-400",
                         "0e-400",      "4e-324",  "2e-324", "0x10",   "00012",
                         "1..2",        "1.2.3",   "0.000",  "1e-320", "99999999999999999999999",
                         "3.14159|rest"};
  for (const char* t : table) expect_same_reading(t);
  for (double d : sample_values()) expect_same_reading(std_text(d));
}

}  // namespace
}  // namespace jr::platform
