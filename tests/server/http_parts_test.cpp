// The pure parts of the HTTP layer: form and query fields, the gzip form of a
// reply assembled from pieces, the radio's frame cutting, the broadcast ring, and route
// patterns matched without the regex engine exactly as std::regex matches them.
#include <gtest/gtest.h>

#include <regex>

#include "server/http/broadcast.h"
#include "server/http/http_message.h"
#include "server/http/plain_route.h"
#include "server/http/reply_body.h"
#include "server/radio/radio_stream.h"
#include "support/gunzip.h"

namespace jr::server {
namespace {

using test::gunzip;

// Appends the views in order and checks that their total length agrees with the size the body
// announces. A mismatch is reported but the text is still returned, so the caller's own comparison
// also runs.
std::string joined(const WireBody& w) {
  std::string s;
  for (auto v : w.views) s.append(v);
  EXPECT_EQ(s.size(), w.size);
  return s;
}

// For every pattern, compile must either return a route or decline as listed. Each compiled route
// is then run against all the paths and compared with std::regex, result and captures alike. Order
// of alternatives matters: (a|ab)(c|bcd) on "abcd" captures "a" and "bcd", while on "abc" the
// first choice fails and it must go back to capture "ab" and "c".
TEST(HttpParts, PlainRoutesMatchAndCaptureAsTheRegexDoesAndTheRestAreLeftToIt) {
  const std::string ed = "/(ro|en|fr|it|pt|sp)";
  struct Case {
    std::string pattern;
    bool plain;  // matched by hand
  } patterns[] = {
      {ed + R"(/req\.php)", true},
      {ed + "/?", true},
      {"/health", true},
      {R"(/radio/live\.mp3)", true},
      {R"(/en\.php)", true},
      {"(a|ab)(c|bcd)(d*)", false},
      {"(a|ab)(c|bcd)", true},
      {"ab?c", true},
      {ed + R"(/data/([0-9]{1,18})\.mp3)", false},
      {R"(/fb/.*)", false},
      {R"(/graph/(v[0-9.]+/)?me)", false},
      {"/desk(/.*)?", false},
      {"(en)?", false},
      {R"(\d+)", false},
      {"a|b", false},
      {"(unclosed", false},
  };
  // Near misses matter as much as hits: "/en/reqXphp" fails only if the escaped dot is taken
  // literally, and "/en//" only if the optional slash is taken at most once.
  const char* paths[] = {"/en/req.php",
                         "/sp/req.php",
                         "/xx/req.php",
                         "/en/req.phpx",
                         "/en/reqXphp",
                         "/en",
                         "/en/",
                         "/en//",
                         "/health",
                         "/healthy",
                         "/radio/live.mp3",
                         "/en.php",
                         "abcd",
                         "abc",
                         "ac",
                         "abbc",
                         "",
                         "/en/data/12.mp3"};
  for (const auto& c : patterns) {
    auto plain = PlainRoute::compile(c.pattern);
    ASSERT_EQ(plain.has_value(), c.plain) << c.pattern;
    // Declined patterns must be skipped before std::regex sees them: "(unclosed" is not a valid
    // expression and its constructor would throw.
    if (!plain) continue;
    const std::regex re(c.pattern);
    for (const char* path : paths) {
      std::smatch m;
      // The smatch keeps iterators into the string it searched, so the path needs a named string
      // that outlives the reading of the captures.
      const std::string p = path;
      const bool by_regex = std::regex_match(p, m, re);
      // A marker value shows two things: a failed match leaves the caller's vector alone, and a
      // successful one replaces its contents instead of appending.
      std::vector<std::string> got = {"unchanged"};
      ASSERT_EQ(plain->match(p, got), by_regex) << c.pattern << " on " << p;
      if (!by_regex) {
        EXPECT_EQ(got, std::vector<std::string>{"unchanged"}) << c.pattern << " on " << p;
        continue;
      }
      std::vector<std::string> want;
      // Entry 0 is the whole match and the groups follow, so "/en/req.php" gives "/en/req.php" and
      // then "en".
      for (const auto& g : m) want.push_back(g.str());
      EXPECT_EQ(got, want) << c.pattern << " on " << p;
    }
  }
}

TEST(HttpParts, FormFieldsAreSplitAndDecoded) {
  // The edge cases: an empty piece between two ampersands yields no field, "=v" yields a field
  // with an empty name, and broken escapes such as %zz or a cut-off %4 stay as they were written.
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> fields;
  } cases[] = {
      {"a=1&b=x%20y+z", {{"a", "1"}, {"b", "x y z"}}},
      {"params=access%7CORG%7Cen_US", {{"params", "access|ORG|en_US"}}},
      {"flag&&=v&k=", {{"flag", ""}, {"", "v"}, {"k", ""}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    parse_form(c.text, got);
    EXPECT_EQ(got, c.fields) << c.text;
  }
  // With false a plus sign stays a plus, as a path needs; in form fields it becomes a space.
  EXPECT_EQ(percent_decode("/en/a+b%2e", false), "/en/a+b.");
}

TEST(HttpParts, GzipOfPiecesInflatesToTheSameText) {
  std::string long_list;
  // About 104,000 bytes, since each row has 31 characters besides its number.
  for (int i = 0; i < 3000; ++i) long_list += "|" + std::to_string(i) + "|A joke title|Ana Pop|backgr_1";
  auto shared = make_shared_text(long_list);
  std::vector<std::vector<std::string>> rows = {
      {"access|12|T"},
      {"access|12|T", "", "|none||1,2,|"},
      {"x", std::string(70000, 'y'), "z"},  // a piece past one stored block
      {std::string(5000, 'q')},
  };
  for (const auto& row : rows) {
    // The second pass puts the same shared text after every piece, so its ready-made deflated form
    // has to join up with different neighbours, and several times in one reply.
    for (bool with_shared : {false, true}) {
      ReplyBody body;
      std::string expected;
      for (const auto& piece : row) {
        body.add(piece);
        expected += piece;
        if (with_shared) {
          body.add(shared);
          expected += long_list;
        }
      }
      EXPECT_EQ(body.text(), expected);
      EXPECT_EQ(joined(body.plain()), expected);
      EXPECT_EQ(gunzip(joined(body.gzip())), expected);
    }
  }
  // The shared text really is held compressed, in under a quarter of its plain size.
  EXPECT_LT(shared->deflated.blocks.size(), long_list.size() / 4);
}

TEST(HttpParts, TheRadioLoopIsCutIntoWholeFrames) {
  RadioLoop loop = make_radio_loop();
  ASSERT_FALSE(loop.mp3.empty());
  auto sizes = mp3_frame_sizes(loop.mp3);
  ASSERT_FALSE(sizes.empty());
  size_t at = 0;
  for (size_t s : sizes) {
    EXPECT_EQ(static_cast<unsigned char>(loop.mp3[at]), 0xFF);
    // 144 * 64000 / 44100 is 208.98, so a frame has 208 bytes, or 209 with its padding byte.
    EXPECT_TRUE(s == 208 || s == 209) << s;  // 64 kbit/s at 44.1 kHz
    at += s;
  }
  EXPECT_EQ(at, loop.mp3.size());
  // One missing byte at the end voids the whole result: the cutter returns no sizes at all, not
  // the whole frames before the cut.
  EXPECT_TRUE(mp3_frame_sizes(loop.mp3.substr(0, loop.mp3.size() - 1)).empty());
  EXPECT_TRUE(mp3_frame_sizes("ID3\x03 not frames").empty());
  EXPECT_EQ(http_chunk("hello"), "5\r\nhello\r\n");
  // Chunk sizes are written in hexadecimal: 300 is 12c.
  EXPECT_EQ(http_chunk(std::string(300, 'a')).substr(0, 5), "12c\r\n");
}

// Counts its wake-ups; once gone is set, wake returns false, which is how a listener asks the
// broadcast to drop it.
class CountingListener : public BroadcastListener {
 public:
  bool wake() override {
    ++wakes;
    return !gone;
  }
  int wakes = 0;
  bool gone = false;
};

TEST(HttpParts, BroadcastFeedsEachListenerFromTheRingAndTellsTheOneLeftBehind) {
  // The ring holds four chunks and a new listener starts two chunks back. After c0 to c2 the next
  // position is 3, so both join at 1.
  Broadcast b(4, 2);
  auto fast = std::make_shared<CountingListener>(), slow = std::make_shared<CountingListener>();
  for (int i = 0; i < 3; ++i) b.publish("c" + std::to_string(i));
  uint64_t fast_at = b.join(fast), slow_at = b.join(slow);
  EXPECT_EQ(fast_at, 1u);  // a burst of two chunks
  std::vector<std::shared_ptr<const std::string>> got;
  ASSERT_EQ(b.read(fast_at, got, 10), Broadcast::Read::ok);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(*got[0], "c1");
  EXPECT_EQ(*got[1], "c2");
  // The read moved the listener's position from 1 to 3, so nothing is waiting until the next
  // publish.
  EXPECT_EQ(b.read(fast_at, got, 10), Broadcast::Read::nothing_new);
  for (int i = 3; i < 8; ++i) b.publish("c" + std::to_string(i));
  // One wake for each of c3 to c7; the three chunks published before joining do not count.
  EXPECT_EQ(fast->wakes, 5);
  got.clear();
  EXPECT_EQ(b.read(fast_at, got, 1), Broadcast::Read::overrun);  // c3 is gone: the ring holds c4..c7
  EXPECT_EQ(b.read(slow_at, got, 10), Broadcast::Read::overrun);
  // Position 4 is the oldest chunk still held, so a read from there gets the full ring, and the
  // size of 4 shows that the overrun reads added nothing.
  uint64_t fresh = 4;
  ASSERT_EQ(b.read(fresh, got, 10), Broadcast::Read::ok);
  EXPECT_EQ(got.size(), 4u);
  slow->gone = true;
  b.publish("c8");
  EXPECT_EQ(b.listeners(), 1u);  // the one that has gone is let go
}

}  // namespace
}  // namespace jr::server
