// The upload's checks without a server: command fields, the WAV header and the capped inflate.
#include <gtest/gtest.h>

#include <variant>

#include "server/base/text_fields.h"
#include "server/http/zlib_inflate.h"
#include "server/protocol/upload_request.h"
#include "server/protocol/wav_header.h"
#include "support/takes.h"

namespace jr::server {
namespace {

using test::tone_take;
using test::wav_of;
using test::zlib_compress;

// Checks the three stages an upload's bytes pass, each by calling its function directly:
// parse_upload_fields on the command line, parse_wav on the audio header and inflate_capped on the
// compressed body. The field tests build their commands with cmd, whose defaults form one valid
// command, so a case that changes one argument shows which field caused the refusal. Field parsing
// answers with a variant, either UploadFields or an UploadFieldError carrying the reason, while
// the other two report a status beside their data. The tests share no state and can run in any
// order.
std::string cmd(const std::string& title, const std::string& loop = "[object backgr_2]",
                const std::string& rate = "1.2", const std::string& length = "10", const std::string& country = "FR") {
  return "trimite|123|" + title + "|" + loop + "|" + rate + "|" + length + "|fr_FR|" + country +
         "|37.6|IOS|555|111|0|0|0|0|0|FB";
}

// The values must match the literals in cmd. The activity "37.6" comes out as the whole number 38,
// and "[object backgr_2]" loses its wrapper. Everything after the installation 555 stays one
// string, so the separators inside the identity survive: "111|0|0|0|0|0|FB".
TEST(UploadFields, ReadsEveryFieldAndKeepsTheIdentityWhole) {
  auto r = parse_upload_fields(cmd("Le chat"));
  ASSERT_TRUE(std::holds_alternative<UploadFields>(r));
  const auto& u = std::get<UploadFields>(r);
  EXPECT_EQ(u.session, 123);
  EXPECT_EQ(u.title, "Le chat");
  EXPECT_EQ(u.background, "backgr_2");
  EXPECT_EQ(u.rate, "1.2");
  EXPECT_EQ(u.length_s, 10);
  EXPECT_EQ(u.edition->code, "FR");
  EXPECT_EQ(u.activity, 38);
  EXPECT_EQ(u.installation, 555);
  EXPECT_EQ(u.identity, "111|0|0|0|0|0|FB");
}

TEST(UploadFields, TitleIsRepairedToValidUtf8AtTheDoor) {
  // A lone \xE9 before a space and a cut-off \xC3 at the end are not valid UTF-8, so each becomes
  // U+FFFD, written as the three bytes EF BF BD. The complete pair C3 A9 between them must pass
  // unchanged.
  auto r = parse_upload_fields(cmd("Caf\xE9 \xC3\xA9t\xC3"));
  ASSERT_TRUE(std::holds_alternative<UploadFields>(r));
  EXPECT_EQ(std::get<UploadFields>(r).title, "Caf\xEF\xBF\xBD \xC3\xA9t\xEF\xBF\xBD");
  EXPECT_TRUE(is_valid_utf8(std::get<UploadFields>(r).title));
}

// The reasons differ within one field: a length of 0 or 181 is a number out of range and gives
// bad_length, while "ten" is no number and gives bad_fields. A title needs more than one
// character, since "x" fails where "Ok" passes in the next test, and 36 letters are too many.
TEST(UploadFields, RefusesWrongFieldsWithAReason) {
  struct Case {
    std::string command;
    UploadRefusal why;
  } cases[] = {
      {cmd(""), UploadRefusal::no_title},
      {cmd("   "), UploadRefusal::no_title},
      {cmd("x"), UploadRefusal::no_title},
      {cmd(std::string(36, 'a')), UploadRefusal::no_title},
      {cmd("Ok", "[object backgr_5]"), UploadRefusal::bad_fields},
      {cmd("Ok", "backgr_"), UploadRefusal::bad_fields},
      {cmd("Ok", "[object backgr_1]", "2"), UploadRefusal::bad_fields},
      {cmd("Ok", "[object backgr_1]", "abc"), UploadRefusal::bad_fields},
      {cmd("Ok", "[object backgr_1]", "1", "0"), UploadRefusal::bad_length},
      {cmd("Ok", "[object backgr_1]", "1", "181"), UploadRefusal::bad_length},
      {cmd("Ok", "[object backgr_1]", "1", "ten"), UploadRefusal::bad_fields},
      {cmd("Ok", "[object backgr_1]", "1", "10", "XX"), UploadRefusal::bad_fields},
      {"trimite|1|Ok", UploadRefusal::bad_fields},
      {"trimite|x|Ok|backgr_1|1|10|en|EN|1|A|1|Anonym", UploadRefusal::bad_fields},
  };
  for (const auto& c : cases) {
    auto r = parse_upload_fields(c.command);
    ASSERT_TRUE(std::holds_alternative<UploadFieldError>(r)) << c.command;
    EXPECT_EQ(std::get<UploadFieldError>(r).why, c.why) << c.command;
  }
}

TEST(UploadFields, BareLoopNameAndRateSpellingsAreAccepted) {
  for (const char* rate : {"1", "1.0", "1.3", "1.2999999999999998"}) {
    auto r = parse_upload_fields(cmd("Ok", "backgr_4", rate));
    ASSERT_TRUE(std::holds_alternative<UploadFields>(r)) << rate;
  }
  // 1.2999999999999998 is the double just below 1.3. The stored rate must be the short spelling
  // "1.3", not the text as it was sent.
  EXPECT_EQ(std::get<UploadFields>(parse_upload_fields(cmd("Ok", "backgr_4", "1.2999999999999998"))).rate, "1.3");
}

TEST(WavHeader, TheAppsTenSecondTakeIsAccepted) {
  std::string wav = wav_of(tone_take(10));
  // 10 s at 44,100 samples of 2 bytes each make 882,000 bytes, after a 44-byte header.
  ASSERT_EQ(wav.size(), 44u + 882000);
  WavView w = parse_wav(wav);
  EXPECT_EQ(w.error, WavError::none);
  EXPECT_EQ(w.sample_count(), 441000u);
}

TEST(WavHeader, EveryWrongFieldIsRefused) {
  std::string good = wav_of(tone_take(1));
  // Overwrites bytes in a fresh copy of the good file, so its length stays the same and one field
  // is wrong at a time. Values holding zero bytes are passed as std::string with an explicit
  // length, because a plain literal would end at the first zero. The numbers are little-endian: 80
  // BB 00 00 is 0xBB80, or 48,000.
  auto patched = [&](size_t at, std::string bytes) {
    std::string w = good;
    w.replace(at, bytes.size(), bytes);
    return w;
  };
  struct Case {
    std::string file;
    WavError error;
  } cases[] = {
      {good.substr(0, 43), WavError::too_short},
      {patched(0, "RIFX"), WavError::bad_riff},
      {patched(8, "AVI "), WavError::bad_riff},
      {patched(36, "junk"), WavError::bad_riff},
      {patched(20, std::string("\x03\x00", 2)), WavError::bad_format},          // float
      {patched(22, std::string("\x02\x00", 2)), WavError::bad_format},          // stereo
      {patched(24, std::string("\x80\xBB\x00\x00", 4)), WavError::bad_format},  // 48 kHz
      {patched(34, std::string("\x08\x00", 2)), WavError::bad_format},          // 8 bit
      {patched(4, std::string("\x00\x00\x00\x00", 4)), WavError::bad_sizes},
      {good.substr(0, good.size() - 2), WavError::bad_sizes},  // truncated samples
      {good + "xx", WavError::bad_sizes},
  };
  // Failures print the case's index, since the files themselves are binary.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(parse_wav(cases[i].file).error, cases[i].error) << i;
}

// The cap is inclusive: 100,000 bytes pass under a cap of 100,000 and fail under 99,999. The
// statuses also keep apart a stream that ends early, one with bytes after its end and one that was
// never zlib, which includes empty input.
TEST(Inflate, CapAndMalformedStreams) {
  std::string data(100000, 'x');
  std::string z = zlib_compress(data);
  EXPECT_EQ(inflate_capped(z, 100000).status, InflateStatus::ok);
  EXPECT_EQ(inflate_capped(z, 100000).data, data);
  EXPECT_EQ(inflate_capped(z, 99999).status, InflateStatus::too_large);
  EXPECT_EQ(inflate_capped("RIFF....WAVEfmt ", 1000).status, InflateStatus::not_zlib);
  EXPECT_EQ(inflate_capped("", 1000).status, InflateStatus::not_zlib);
  EXPECT_EQ(inflate_capped(z.substr(0, z.size() / 2), 100000).status, InflateStatus::truncated);
  EXPECT_EQ(inflate_capped(z + "extra", 100000).status, InflateStatus::trailing_data);
  std::string corrupt = z;
  // The deflate data stays intact and a single checksum byte changes, so only comparing the
  // Adler-32 at the very end can reveal the damage.
  corrupt[z.size() - 1] ^= 0x55;  // Adler-32
  EXPECT_EQ(inflate_capped(corrupt, 100000).status, InflateStatus::corrupt);
}

TEST(Inflate, AZipBombStopsAtTheCap) {
  std::string bomb = zlib_compress(std::string(64 * 1024 * 1024, '\0'));
  // Deflate shrinks at most about 1032 to 1, so 64 MiB of zeros still takes some 65 KB. This
  // confirms that the input is small before the cap is tested.
  ASSERT_LT(bomb.size(), 100000u);
  auto r = inflate_capped(bomb, kInflateCap);
  EXPECT_EQ(r.status, InflateStatus::too_large);
  // A refused stream must hand back no partial output.
  EXPECT_TRUE(r.data.empty());
}

}  // namespace
}  // namespace jr::server
