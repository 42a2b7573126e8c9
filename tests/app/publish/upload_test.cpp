// The upload on the simulator: round trips and probes before the upload, the upload request
// itself, the countdown, the three answers of the server, and failures that give the app back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "app/publish/compress.h"
#include "app/publish/wav_writer.h"
#include "platform/worker.h"
#include "publish_fixture.h"

namespace jr::testing {
namespace {

constexpr uint32_t kRed = 0xFF0000;
// The address is written out in full, so a change in the edition's web root fails the first test's
// ASSERT_EQ and is not carried silently into the expected upload addresses.
const char* const kReqPhp = "http://127.0.0.1:8080/en/req.php";

// Unpacks a request body for comparison with the WAV it should hold. The 16 spare bytes let a
// stream slightly longer than expected still unpack, so the caller's comparison shows the
// difference; a much longer one fails here, because uncompress reports a full buffer instead of
// Z_OK. The variable n goes in as the capacity and comes back as the real length, to which the
// result is cut.
std::vector<uint8_t> inflate_body(const std::string& z, size_t expected) {
  std::vector<uint8_t> out(expected + 16);
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(z.data()),
                       static_cast<uLong>(z.size())),
            Z_OK);
  out.resize(n);
  return out;
}

TEST_F(PublishTest, RoundTripsAndProbesComeBeforeTheUpload) {
  launch();
  const std::string web = sim().platform().config.edition("EN").web;
  ASSERT_EQ(web + "req.php", kReqPhp);
  record_take(3 * 44100);
  set_title("My joke");
  // Stands for a rewarded video already watched, so that Send goes straight to the requests
  // instead of starting an advert.
  app().flag_adwatch = 1;
  // Logged out, the first press only asks for confirmation and the second one publishes.
  press_send();
  press_send();

  // Side by side: the first round trip and the first probe.
  ASSERT_EQ(plain_checks().size(), 1u);
  ASSERT_EQ(probes().size(), 1u);
  EXPECT_EQ(plain_checks()[0]->url, kReqPhp);
  EXPECT_TRUE(plain_checks()[0]->body.empty());
  const auto* p1 = probes()[0];
  EXPECT_EQ(p1->url, kReqPhp);
  EXPECT_EQ(p1->content_type, "application/octet-stream");
  EXPECT_EQ(p1->idle_timeout_ms, 300000);
  // A probe carries at most the first 50000 bytes of the body, and this take packs to more than
  // that.
  EXPECT_EQ(p1->body.size(), 50000u);

  // The clock gives the measured times: the first round trip takes 100 ms, the first probe is
  // answered at 600 ms, and the second, sent at that moment, takes 500 ms.
  advance(100);
  answer(plain_checks()[0]);
  ASSERT_EQ(plain_checks().size(), 2u) << "the second round trip follows the first";
  // The answered round trip starts only the next round trip. The two chains run independently, and
  // a second probe needs the first probe's answer.
  EXPECT_EQ(probes().size(), 1u);
  advance(500);
  answer(probes()[0]);
  ASSERT_EQ(probes().size(), 2u);
  EXPECT_EQ(probes()[1]->body, probes()[0]->body);
  // One answered probe is not enough: the upload starts on the answer to the second.
  EXPECT_EQ(upload(), nullptr);
  advance(500);
  answer(probes()[1]);
  // The second round trip is still out: the upload does not wait for it.
  EXPECT_TRUE(plain_checks()[1]->pending());
  const auto* up = upload();
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->content_type, "application/octet-stream");
  EXPECT_EQ(up->idle_timeout_ms, 200000);
  EXPECT_TRUE(countdown_running());
  // The body is the take's WAV as one zlib stream; the probes carried its first bytes.
  const auto wav = publish::encode_wav(take_);
  EXPECT_EQ(inflate_body(up->body, wav.size()), wav);
  // Comparing the packed bytes shows that the probes are cut from the very stream that is
  // uploaded, not from a separately compressed piece of the take.
  EXPECT_EQ(up->body.substr(0, 50000), probes()[0]->body);
}

TEST_F(PublishTest, UploadAddressCarriesThePercentEncodedCommand) {
  launch();
  publish_to_upload();  // a take of exactly 3 s
  // Decoded, the command is trimite|77|My joke|[object
  // backgr_1]|1|3|locale|EN|40|ANDROID|77|Anonym. The separators are encoded as %7C along with the
  // spaces and brackets, so the whole command travels as the single value of params.
  EXPECT_EQ(upload()->url,
            std::string(kReqPhp) +
                "?params=trimite%7C77%7CMy%20joke%7C%5Bobject%20backgr_1%5D%7C1%7C3%7C" +
                app().locale + "%7CEN%7C40%7CANDROID%7C77%7CAnonym");
}

TEST_F(PublishTest, CommandFieldsFollowTheTakeTheVoiceTheLoopAndTheUser) {
  launch();
  log_in();
  // One sample beyond 3 s makes the length field 4, while exactly 3 * 44100 samples give 3:
  // seconds are rounded up.
  record_take(3 * 44100 + 1);
  set_title("Bancul \xC4\x83sta");  // an accented letter and a space
  // The voice field is twice this rate, so 0.51 is sent as 1.02.
  app().playbackRate = 0.51;
  app().onNotaClick(3);
  app().activity_avg = 27;
  app().flag_adwatch = 1;
  // A logged-in user publishes with one press, as there is no anonymous confirmation to pass
  // first.
  press_send();
  probe_through(100, 600, 500);
  ASSERT_NE(upload(), nullptr);
  // The title is encoded byte by byte, so the two UTF-8 bytes of the accented letter become
  // %C4%83. The user's id, five zeros and FB stand where a logged-out upload has only Anonym.
  EXPECT_EQ(upload()->url, std::string(kReqPhp) +
                               "?params=trimite%7C77%7CBancul%20%C4%83sta%7C%5Bobject%20backgr_3%5D"
                               "%7C1.02%7C4%7C" +
                               app().locale +
                               "%7CEN%7C27%7CANDROID%7C77%7C1000042%7C0%7C0%7C0%7C0%7C0%7CFB");
}

TEST_F(PublishTest, CountdownShowsTheSecondsLeftThenAlmostReady) {
  launch();
  record_take(3 * 44100);
  set_title("My joke");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  // Slow probes are chosen to make the estimate long enough for several ticks to be seen.
  probe_through(100, 2600, 2500);
  ASSERT_NE(upload(), nullptr);
  const double w = static_cast<double>(upload()->body.size());
  // The expected time is the second probe's 2500 ms less the 100 ms round trip, scaled from 50000
  // bytes to the whole body. A body of 200000 bytes would take 200000 * 2400 / 50000 = 9600 ms,
  // rounded up to 10 s. The first text appears one second into the upload, so it would say 9.
  const long first = static_cast<long>(std::ceil(w * (2500 - 100) / 50000.0 / 1000.0)) - 1;
  // Guards the test itself: with a smaller estimate the loop below would check fewer than two
  // ticks, or none.
  ASSERT_GE(first, 3);
  for (long n = first; n >= 2; --n) {
    advance(1000);
    EXPECT_EQ(text("info"), "Sending...\nPlease wait " + std::to_string(n) +
                                " seconds to finish and that's it.\nPatience...");
  }
  // The number 1 is never shown: the tick after "2 seconds" switches to the closing text and stops
  // the timer, although the upload is still unanswered.
  advance(1000);
  EXPECT_EQ(text("info"), "Almost ready...");
  EXPECT_FALSE(countdown_running());
}

TEST_F(PublishTest, ProbesFasterThanTheRoundTripsShowAlmostReadyAtTheFirstTick) {
  launch();
  record_take(3 * 44100);
  set_title("My joke");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  advance(300);
  answer(probes().at(0));  // T1 = 300
  advance(100);
  answer(plain_checks().at(0));  // G1 = 400
  advance(50);
  // With probes of 300 and 150 ms against a round trip of 400 ms, the time left for the data is
  // negative (300 - 400 = -100). The upload must start all the same, and the countdown must not
  // show zero or negative seconds.
  answer(probes().at(1));  // T2 = 150; G2 not there yet
  ASSERT_NE(upload(), nullptr);
  advance(1000);
  EXPECT_EQ(text("info"), "Almost ready...");
  EXPECT_FALSE(countdown_running());
}

TEST_F(PublishTest, SmallBodyIsItsOwnProbe) {
  launch();
  record_take(3 * 44100);
  // The recorded samples are swapped for silence of the same length, so only the packed size
  // changes and the length in seconds stays 3.
  app().recordedBytes.clear();
  app().recordedBytes.append(std::vector<float>(3 * 44100, 0.0f));  // silence packs small
  set_title("Silence");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  probe_through(100, 600, 500);
  ASSERT_NE(upload(), nullptr);
  // A precondition for the next check: only a body under the probe's 50000 bytes can equal its
  // probe in full.
  ASSERT_LT(upload()->body.size(), 50000u);
  EXPECT_EQ(probes()[0]->body, upload()->body);
}

TEST_F(PublishTest, PublishedReplyLandsOnTheNewLastJokeWithTheListAndLeaderboardRebuilt) {
  TestTrailer three;
  three.tellers = {{"Ana", "anonym1", "80", "30", "12"},
                   {"Bob", "2", "", "1", "1"},
                   {"Cy", "3", "40", "4", "2"}};
  launch(three);
  // Opens the record panel and lets its movement finish, so that its closing after the reply can
  // be observed.
  app().moveUp();
  advance(2000);
  ASSERT_EQ(app().flag_footer, 1);
  // Puts the ear control in its switched-on state by hand; otherwise the "off" checks after the
  // reply would pass without anything being reset.
  app().ear = "on";
  ctl("button_ear_click").visible = true;
  ctl("button_ear").visible = false;
  publish_to_upload();

  // The reply lists four jokes where the app held three, with the new one last. Landing on "Joke 4
  // of 4" therefore shows that the position follows the new list.
  auto list = jokes(4);
  list[3].title = "My joke";
  // Two tellers replace three, with a different second name. This catches both a row that was not
  // rewritten and a third row left over from the old leaderboard.
  TestTrailer two;
  two.tellers = {{"Ana", "anonym1", "80", "30", "13"}, {"Dan", "5", "90", "3", "1"}};
  answer(upload(), joke_list_reply("trimite", "88", list, two));

  EXPECT_FALSE(countdown_running());
  EXPECT_EQ(app().session_id, 88);
  EXPECT_EQ(app().total_bancuri, 4);
  EXPECT_EQ(app().jokes.size(), 4u);
  EXPECT_EQ(app().banc_temp_id, 4);
  EXPECT_EQ(text("txt_banc_id"), "Joke 4 of 4");
  EXPECT_EQ(text("text_banc_title"), "My joke");
  EXPECT_EQ(app().ear, "off");
  EXPECT_EQ(app().score, "off");
  EXPECT_TRUE(visible("button_ear"));
  EXPECT_FALSE(visible("button_ear_click"));
  EXPECT_EQ(app().flag_anonym, 0);
  EXPECT_EQ(app().banc_recorded, 0);
  EXPECT_EQ(text("text_input_title"), "");
  EXPECT_FALSE(visible("welcome_screen_en"));
  EXPECT_EQ(app().flag_footer, 0) << "the record panel closes";
  EXPECT_EQ(app().flag_admob, 1);
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_EQ(text("info"), "Joke ready! Share and make your friends laugh!");
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_EQ(ctl("text_button_listen_one").text_color, 0x444444u);
  // The leaderboard of the reply replaces the old one.
  EXPECT_EQ(app().total_users, 2);
  ASSERT_NE(sim().stage().find("container_main_users_title"), nullptr);
  EXPECT_EQ(sim().stage().find("container_main_users_title")->text, "Jokers (2)");
  ASSERT_NE(sim().stage().find("container_main_author_2"), nullptr);
  EXPECT_EQ(sim().stage().find("container_main_author_2")->text, "2. Dan");
  EXPECT_EQ(sim().stage().find("container_main_author_3"), nullptr);
  // Logged out: no secure request.
  EXPECT_EQ(find_secure(), nullptr);
}

TEST_F(PublishTest, PublishedWhileLoggedInSendsTheSecureRequest) {
  launch();
  log_in();
  publish_to_upload();
  answer(upload(), joke_list_reply("trimite", "88", jokes(4), {}));
  // The session id in this request is the 88 from the upload's reply, not the 77 the upload was
  // sent with, so the reply has to be taken in before the request is built.
  const auto& last = secure_request();
  EXPECT_EQ(last.field("fb_response"), "1000042|token42|FB");
  EXPECT_EQ(last.field("session_id"), "88");
  EXPECT_FALSE(last.has_field("params"));
}

TEST_F(PublishTest, RefusalShowsTheServerTextAndKeepsTheTake) {
  launch();
  publish_to_upload();
  answer(upload(), "trimite_failed|Titlul nu e bun, whatever it says");
  // The text after the separator is shown as the server sent it, without being matched against
  // known messages.
  EXPECT_EQ(text("info"), "Titlul nu e bun, whatever it says");
  EXPECT_EQ(ctl("info").text_color, kRed);
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_FALSE(visible("welcome_screen_en"));
  EXPECT_FALSE(countdown_running());
  EXPECT_EQ(app().flag_anonym, 0);
  EXPECT_EQ(app().banc_recorded, 1);
  EXPECT_EQ(text("text_input_title"), "My joke");
  EXPECT_EQ(app().total_bancuri, 3) << "the list stays";
  // Send works again: confirmation (flag_anonym went back to 0), then a new publish.
  const size_t probes_before = probes().size();
  // Two presses yield exactly one new probe, so the first was the confirmation again and did not
  // publish by itself.
  press_send();
  press_send();
  EXPECT_EQ(probes().size(), probes_before + 1);
}

TEST_F(PublishTest, ApprovalReplyShowsItsNoteAndEndsTheTake) {
  launch();
  log_in();
  publish_to_upload();
  answer(upload(), "trimite_approval|91|Your joke waits for approval");
  // Unlike a refusal, this reply brings a new session id, which is stored and then used in the
  // secure request, and it clears the take and the title. The red text and its position are the
  // same in both cases.
  EXPECT_EQ(app().session_id, 91);
  EXPECT_EQ(text("info"), "Your joke waits for approval");
  EXPECT_EQ(ctl("info").text_color, kRed);
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_FALSE(visible("welcome_screen_en"));
  EXPECT_EQ(app().banc_recorded, 0);
  EXPECT_EQ(text("text_input_title"), "");
  EXPECT_EQ(app().flag_anonym, 0);
  const auto& last = secure_request();
  EXPECT_EQ(last.field("session_id"), "91");
}

TEST_F(PublishTest, FailedUploadGivesTheSendButtonBack) {
  launch();
  publish_to_upload();
  advance(1000);
  sim().http().fail(upload()->id, "connection reset");
  EXPECT_EQ(text("info"), "Oops! There was an error.. Please try again..");
  EXPECT_FALSE(visible("welcome_screen_en"));
  EXPECT_FALSE(countdown_running());
  EXPECT_EQ(app().flag_vertical_stop, 1);
  EXPECT_EQ(app().banc_recorded, 1);
  EXPECT_EQ(text("text_input_title"), "My joke");
  // The next press publishes again.
  const size_t probes_before = probes().size();
  // A single press is enough here, whereas after a refusal two are needed because flag_anonym was
  // put back to 0.
  press_send();
  EXPECT_EQ(probes().size(), probes_before + 1);
  EXPECT_TRUE(visible("welcome_screen_en"));
}

TEST_F(PublishTest, FailedProbeEndsThePublishInsteadOfLeavingTheCoverUp) {
  launch();
  record_take(3 * 44100);
  set_title("My joke");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  // The probe fails while the first round trip is still out, leaving an answer that will arrive
  // after the publish has ended.
  sim().http().fail(probes().at(0)->id, "HTTP 500");
  EXPECT_EQ(text("info"), "Oops! There was an error.. Please try again..");
  EXPECT_FALSE(visible("welcome_screen_en"));
  EXPECT_EQ(app().flag_vertical_stop, 1);
  // The round trip still out changes nothing when it comes back.
  answer(plain_checks().at(0));
  // The count stays at 1: the late answer must not start the second round trip of a publish that
  // is already over.
  EXPECT_EQ(plain_checks().size(), 1u);
  EXPECT_EQ(upload(), nullptr);
  // And a new press starts afresh.
  press_send();
  // One is the failed probe and the other belongs to the new attempt, which starts again from the
  // first probe.
  EXPECT_EQ(probes().size(), 2u);
}

TEST_F(PublishTest, FailedRoundTripOnlyCountsAsNothingInTheEstimate) {
  launch();
  record_take(3 * 44100);
  set_title("My joke");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  // A round trip only refines the estimate, so losing it must not end the publish the way a lost
  // probe does. The message and the cover stay, and the two probes below still lead to the upload.
  sim().http().fail(plain_checks().at(0)->id, "timeout");
  EXPECT_EQ(text("info"), "Sending...");
  EXPECT_TRUE(visible("welcome_screen_en"));
  advance(600);
  answer(probes().at(0));
  advance(500);
  answer(probes().at(1));
  EXPECT_NE(upload(), nullptr);
}

TEST_F(PublishTest, ServerErrorOrCutReplyLiftsTheCoverAndKeepsTheTake) {
  for (const char* reply : {"db_error", "error|bad command", "trimite_failed", "something"}) {
    SCOPED_TRACE(reply);
    // The app is destroyed before the simulator it runs on is replaced. Each reply then meets a
    // fresh app, with no flags or text left from the previous one.
    app_.reset();
    sim_ = std::make_unique<sim::SimPlatform>();
    launch();
    publish_to_upload();
    // A trimite_failed without its text counts as an error like the unknown replies, since there
    // is no server message to show.
    answer(upload(), reply);
    EXPECT_FALSE(visible("welcome_screen_en"));
    EXPECT_EQ(text("info"), "Oops! There was an error.. Please try again..");
    EXPECT_EQ(app().banc_recorded, 1);
    EXPECT_EQ(app().flag_vertical_stop, 1);
    EXPECT_FALSE(countdown_running());
  }
}

// A listing cut short still listed the joke: the cover lifts, but no error is shown.
TEST_F(PublishTest, CutListingLiftsTheCoverWithoutAnError) {
  launch();
  publish_to_upload();
  // The reply has the session id but stops before the list of jokes.
  answer(upload(), "trimite|88");
  EXPECT_FALSE(visible("welcome_screen_en"));
  EXPECT_NE(text("info"), "Oops! There was an error.. Please try again..");
  EXPECT_FALSE(countdown_running());
}

// The upload's handling returns what the reply did.
TEST_F(PublishTest, TheUploadReplyReturnsWhatItDid) {
  using app::UploadOutcome;
  launch();
  const std::pair<std::string, UploadOutcome> cases[] = {
      {joke_list_reply("trimite", "88", jokes(4), {}), UploadOutcome::Listed},
      {"trimite_failed|Titlul nu e bun", UploadOutcome::Refused},
      {"trimite_approval|91|Your joke waits for approval", UploadOutcome::AwaitsApproval},
      {"trimite|88", UploadOutcome::ListedCutShort},
      {"trimite_failed", UploadOutcome::NoUploadAnswer},
      {"trimite_approval|91", UploadOutcome::NoUploadAnswer},
      {"db_error", UploadOutcome::NoUploadAnswer},
  };
  // The handler is called directly, with no upload out, and on one app for all the replies, so the
  // result has to come from the reply alone and not from what an earlier case left behind. A
  // missing field matters differently by kind: a short trimite still counts as listed, while a
  // short trimite_failed or trimite_approval counts as no answer.
  for (const auto& [reply, outcome] : cases) {
    SCOPED_TRACE(reply);
    EXPECT_EQ(app().on_upload_reply(reply), outcome);
  }
}

// With a worker the body is made as soon as the take ends, off the app thread: Send then sends
// that body (the same stream as one made at Send); a Send before it is ready waits for it and
// goes on when it comes; a new take makes the old encoding void.
TEST_F(PublishTest, TheBodyMadeAheadOnTheWorkerIsTheOneSent) {
  // Jobs given to this worker wait until drain() runs them, so the test decides when the encoding
  // finishes.
  platform::InlineWorker worker;
  sim().platform().work = &worker;
  launch();
  record_take(3 * 44100);
  app().encode_take();  // as at the take's end
  EXPECT_EQ(worker.pending(), 1);
  EXPECT_FALSE(app().take_encoded) << "the job runs on the worker, not in encode_take";
  worker.drain();
  EXPECT_TRUE(app().take_encoded);
  set_title("Ahead");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  probe_through(100, 600, 500);
  const auto* up = upload();
  ASSERT_NE(up, nullptr);
  const auto wav = publish::encode_wav(take_);
  EXPECT_EQ(inflate_body(up->body, wav.size()), wav);
  const auto made_here = publish::compressed_wav(take_);
  // Equal bytes, not just equal sound after unpacking: encoding ahead must give exactly the stream
  // that encoding at Send would.
  EXPECT_EQ(up->body, std::string(made_here.begin(), made_here.end()));
  // The platform outlives this local worker, so its pointer is cleared while the worker still
  // exists.
  sim().platform().work = nullptr;
}

TEST_F(PublishTest, ASendBeforeTheBodyIsReadyGoesOnWhenItIs) {
  platform::InlineWorker worker;
  sim().platform().work = &worker;
  launch();
  record_take(44100);  // a take that is replaced: its encoding must not be sent
  app().encode_take();
  record_take(3 * 44100);
  // Two encodings are now queued, one for each take, and neither has run when Send is pressed.
  app().encode_take();
  set_title("Waiting");
  app().flag_adwatch = 1;
  press_send();
  press_send();
  EXPECT_TRUE(probes().empty()) << "nothing is sent before the body exists";
  worker.drain();
  // The drain runs both jobs, yet just one probe goes out: the outdated encoding starts nothing,
  // and the current one resumes the waiting publish without another press.
  ASSERT_EQ(probes().size(), 1u) << "the publish went on with the body";
  probe_through(100, 600, 500);
  const auto* up = upload();
  ASSERT_NE(up, nullptr);
  const auto wav = publish::encode_wav(take_);
  // The replaced take was 1 s long, so its body would unpack to a much shorter WAV and fail this
  // comparison.
  EXPECT_EQ(inflate_body(up->body, wav.size()), wav);
  sim().platform().work = nullptr;
}

}  // namespace
}  // namespace jr::testing
