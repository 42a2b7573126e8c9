// Uploads against a running server: a generated take published by a verified user and shown
// last, anonymous and unverified uploads held for moderation, and every refusal.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "support/server_fixture.h"
#include "support/takes.h"

namespace jr::server::test {
namespace {

// Sends generated takes through the whole upload path of a running server and compares the reply
// with what storage holds afterwards. A test first obtains a session and an installation, from
// verified_user or access, then puts them into the command and posts it with a zlib-compressed WAV
// as the body. Three replies are told apart: the joke list for a verified teller, trimite_approval
// for a joke held back, and trimite_failed with a text in the edition's language. The joke counts
// and the media addresses then confirm that the reply matches what was really stored.
class ServerUpload : public ServerFixture {
 protected:
  // Adds up the published jokes of the two editions used here and the pending ones, so that a
  // refused upload shows up whether it slipped into a list or into the moderation queue.
  size_t stored_jokes() {
    auto& s = server_->storage();
    return s.published("EN").size() + s.published("FR").size() + s.by_status(JokeStatus::pending).size();
  }
};

TEST_F(ServerUpload, VerifiedTellerIsPublishedAndShownLast) {
  add_joke("EN", "Older joke");
  TestUser u = verified_user("Ula Upload");
  // The take lasts 4.2 s while the command announces 5. The length field may differ from the audio
  // by such a rounding up, and the list repeats the announced 5.
  std::string body = zlib_compress(wav_of(tone_take(4.2)));
  auto res = upload(trimite_command(u.session, "My new joke", "EN", 5, u.installation, u.normal()), body);
  ASSERT_TRUE(res);
  ListReply r = parse_list_reply(res->body);
  ASSERT_TRUE(r.ok) << res->body.substr(0, 200);
  EXPECT_EQ(r.name, "trimite");
  EXPECT_EQ(r.session, u.session);
  ASSERT_EQ(r.jokes.size(), 2u);
  const auto& j = r.jokes.back();
  EXPECT_EQ(j[1], "My new joke");
  EXPECT_EQ(j[2], "Ula Upload");
  EXPECT_EQ(j[3], "1.2");
  EXPECT_EQ(j[4], "backgr_2");
  EXPECT_EQ(j[7], "5");
  EXPECT_EQ(j[10], u.user_id);
  EXPECT_EQ(j[13], "37");
  // The first column has the form rank.id: "12.7" would mean rank 12 and id 7. Ranks are compared
  // as numbers because as text "10" sorts before "9".
  auto rank_of = [](const std::string& col0) { return std::stoll(col0.substr(0, col0.find('.'))); };
  EXPECT_GT(rank_of(j[0]), rank_of(r.jokes[0][0]));
  ASSERT_EQ(r.tellers.size(), 2u);

  // The part after the dot is the joke's id, which also names its file under the lower-case
  // edition folder.
  std::string id = j[0].substr(j[0].find('.') + 1);
  auto mp3 = http_->Get(("/en/data/" + id + ".mp3").c_str());
  ASSERT_TRUE(mp3);
  EXPECT_EQ(mp3->status, 200);
  EXPECT_EQ(mp3->get_header_value("Content-Type"), "audio/mpeg");
  ASSERT_GT(mp3->body.size(), 1000u);
  // The cast is needed where char is signed: the byte would then read as -1 and never equal 0xFF.
  EXPECT_EQ(static_cast<unsigned char>(mp3->body[0]), 0xFF);  // an MPEG frame header
}

// Six tellers upload three jokes each at the same time. Each reply must end with the sender's own
// title, even when another teller's joke is published between storing this one and building its
// list.
TEST_F(ServerUpload, EachTellerSeesTheirOwnJokeLastWhileOthersPublishAtOnce) {
  std::vector<TestUser> users;
  for (int i = 0; i < 6; ++i) users.push_back(verified_user("Teller " + std::to_string(i)));
  const std::string body = zlib_compress(wav_of(tone_take(1.5)));
  // Guards wrong and answered, which the threads change. The users and the body are complete
  // before the first thread starts and are only read from then on.
  std::mutex m;
  std::vector<std::string> wrong;
  int answered = 0;
  std::vector<std::thread> threads;
  for (size_t t = 0; t < users.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own client, so the requests really overlap instead of sharing one
      // connection.
      httplib::Client c(server_->base_url());
      c.set_read_timeout(60, 0);
      for (int k = 0; k < 3; ++k) {
        const TestUser& u = users[t];
        std::string title = "Mine " + std::to_string(t) + "-" + std::to_string(k);
        auto res = c.Post(
            ("/en/req.php?params=" + url_encode(trimite_command(u.session, title, "EN", 2, u.installation, u.normal())))
                .c_str(),
            body, "application/octet-stream");
        ListReply r = res ? parse_list_reply(res->body) : ListReply{};
        std::lock_guard lock(m);
        // Skips a failed request before back() could touch an empty list. The loss is still
        // noticed, because answered then stays below 18.
        if (!r.ok || r.jokes.empty()) continue;
        ++answered;
        if (r.jokes.back()[1] != title) wrong.push_back(title + " got " + r.jokes.back()[1]);
      }
    });
  }
  // After the joins no thread can touch the counters, so they are read below without the lock.
  for (auto& th : threads) th.join();
  EXPECT_EQ(answered, 18);
  EXPECT_EQ(wrong, std::vector<std::string>{});
  EXPECT_EQ(server_->storage().published("EN").size(), 18u);
}

TEST_F(ServerUpload, AnonymousAndUnverifiedTellersWaitForModeration) {
  std::string inst, session;
  access("FR", inst, session);
  std::string body = zlib_compress(wav_of(tone_take(3)));
  // One identity is the plain word Anonym, the other has the form of a real user's but was never
  // verified here. Both must end the same way, stored under the teller id "anonym".
  struct Case {
    std::string identity;
  } cases[] = {{"Anonym"}, {"100001000000555|0|0|0|0|0|FB"}};
  for (const auto& c : cases) {
    auto res = upload(trimite_command(session, "Ma blague", "FR", 3, inst, c.identity), body);
    ASSERT_TRUE(res);
    auto f = split_fields(res->body);
    ASSERT_EQ(f.size(), 3u) << res->body;
    EXPECT_EQ(f[0], "trimite_approval");
    EXPECT_EQ(f[1], session);
    EXPECT_EQ(f[2], approval_text("fr"));
  }
  auto pending = server_->storage().by_status(JokeStatus::pending);
  ASSERT_EQ(pending.size(), 2u);
  for (const auto& p : pending) EXPECT_EQ(p.teller_id, "anonym");
  std::string path = "/fr/data/" + std::to_string(pending[0].id) + ".mp3";
  EXPECT_EQ(http_->Get(path.c_str())->status, 404);  // not reachable before approval
  // A pending joke stays out of the list even for the installation that sent it.
  EXPECT_TRUE(access("FR", inst, session, inst).jokes.empty());

  // Approval publishes it at the end of the list.
  add_joke("FR", "Déjà là");
  // Approval takes both steps, the media under the lower-case edition and the status in storage.
  // In this order the media call has succeeded before the joke can appear in a list.
  ASSERT_TRUE(server_->media().publish("fr", pending[0].id));
  ASSERT_TRUE(server_->storage().set_status(pending[0].id, JokeStatus::published));
  ListReply r = access("FR", inst, session, inst);
  ASSERT_EQ(r.jokes.size(), 2u);
  // The approved joke was uploaded before "Déjà là" was added, yet it comes second: its place
  // follows the approval, not the upload.
  EXPECT_EQ(r.jokes[1][1], "Ma blague");
  EXPECT_EQ(r.jokes[1][2], "Anonym");
  EXPECT_EQ(http_->Get(path.c_str())->status, 200);
}

TEST_F(ServerUpload, BadBodiesHeadersLengthsAndFieldsAreRefusedInTheEditionsLanguage) {
  TestUser u = verified_user("Rita Refused", "FR");
  std::string good_wav = wav_of(tone_take(2));
  std::string stereo = good_wav;
  // Byte 22 is the low byte of the header's channel count, so the file claims two channels while
  // its samples stay as they were.
  stereo[22] = 2;
  // 8,000,000 samples of 2 bytes plus the 44-byte header. Silence compresses well, so the posted
  // body is small and the refusal has to come from the inflated size.
  std::string over_cap = wav_of(std::vector<float>(8'000'000, 0.0f));  // 16,000,044 bytes inflated
  struct Case {
    const char* what;
    std::string title, body;
    int64_t length;
    UploadRefusal why;
  } cases[] = {
      {"not zlib", "Titre", good_wav, 2, UploadRefusal::bad_body},
      {"truncated zlib", "Titre", zlib_compress(good_wav).substr(0, 1000), 2, UploadRefusal::bad_body},
      {"inflated over the cap", "Titre", zlib_compress(over_cap), 180, UploadRefusal::bad_body},
      {"stereo header", "Titre", zlib_compress(stereo), 2, UploadRefusal::bad_audio},
      {"not a WAV", "Titre", zlib_compress(std::string(5000, 'a')), 2, UploadRefusal::bad_audio},
      {"too short a take", "Titre", zlib_compress(wav_of(tone_take(0.5))), 1, UploadRefusal::bad_length},
      {"length field disagrees", "Titre", zlib_compress(good_wav), 9, UploadRefusal::bad_fields},
      {"empty title", "", zlib_compress(good_wav), 2, UploadRefusal::no_title},
      {"blank title", "  ", zlib_compress(good_wav), 2, UploadRefusal::no_title},
      {"empty body", "Titre", "", 2, UploadRefusal::bad_body},
  };
  size_t before = stored_jokes();
  for (const auto& c : cases) {
    // Session, installation and identity belong to a verified user in every case, so a refusal can
    // only come from the title, the length or the body. A 2 s take announced as 9 gives
    // bad_fields, while a take of 0.5 s announced as 1 gives bad_length.
    auto res = upload(trimite_command(u.session, c.title, "FR", c.length, u.installation, u.normal()), c.body);
    ASSERT_TRUE(res) << c.what;
    auto f = split_fields(res->body);
    // A refusal has two fields, the name and the text, without the session that an approval reply
    // carries.
    ASSERT_EQ(f.size(), 2u) << c.what << ": " << res->body.substr(0, 100);
    EXPECT_EQ(f[0], "trimite_failed") << c.what;
    EXPECT_EQ(f[1], refusal_text(c.why, "fr")) << c.what;
  }
  EXPECT_EQ(stored_jokes(), before);
}

TEST_F(ServerUpload, ABodyOverThePayloadLimitIsRejectedBeforeReading) {
  std::string inst, session;
  access("EN", inst, session);
  auto res = upload(trimite_command(session, "Huge", "EN", 10, inst, "Anonym"), std::string(18 * 1024 * 1024, 'z'));
  // The server answers 413 or closes the connection; either way nothing is stored.
  if (res) {
    EXPECT_EQ(res->status, 413);
  }
  // An anonymous upload would have landed among the pending jokes, so looking there is enough.
  EXPECT_TRUE(server_->storage().by_status(JokeStatus::pending).empty());
}

}  // namespace
}  // namespace jr::server::test
