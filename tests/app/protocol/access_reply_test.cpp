// The access reply: the joke list, marks, counts, messages, the linked joke and the landing on
// the home screen.
#include <cmath>

#include "app/core/id_set.h"
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

class AccessReplyTest : public AppTest {};

TEST_F(AccessReplyTest, FillsTheListAndLandsOnTheHomeScreen) {
  auto list = jokes(3);
  // The rank and id differ from the position in the list on purpose, so that a mix-up of the three
  // shows: the joke at position 1 has rank 17 and id 403.
  list[0].rank = 17;
  list[0].id = 403;
  list[2].rank = 40;
  launch_into("EN", list);
  EXPECT_EQ(app().total_bancuri, 3);
  EXPECT_EQ(app().banc_id_first, 17);
  EXPECT_EQ(app().banc_id_last, 40);
  // Position 0 is the home screen, yet banc_id and the joke texts below are already those of the
  // first joke.
  EXPECT_EQ(app().banc_temp_id, 0);
  EXPECT_DOUBLE_EQ(app().banc_id, 403);
  EXPECT_EQ(app().session_id, 77);
  EXPECT_EQ(app().jokes.size(), 3u);
  // The lists count from 1, so index 1 holds what the fixture put at list[0].
  EXPECT_EQ(app().jokes.banc_id_list[1], "403");
  EXPECT_EQ(app().jokes.banc_rank_list[1], "17");
  EXPECT_EQ(app().jokes.banc_title_list[3], "Joke number 3");
  EXPECT_EQ(app().flag_access, 0);
  // With 1 the vertical swipes are allowed; at 0 the record panel could be neither opened nor
  // closed by them.
  EXPECT_EQ(app().flag_vertical_stop, 1);
  for (const char* s : {"welcome_screen_en", "welcome_screen_ro", "welcome_screen_ro_kz"})
    EXPECT_FALSE(visible(s)) << s;
  EXPECT_TRUE(visible("button_sageata_right"));
  EXPECT_EQ(edition_store("en_stored_data").text("sort_option").value_or(""), "asc");
  EXPECT_EQ(main_store().text("main_session_id").value_or(""), "77");
  EXPECT_EQ(text("txt_banc_id"), "Joke 1 of 3");
  EXPECT_EQ(text("text_author"), "by Teller 1");
  // Landing on the home screen does not count as showing a joke, so no current joke is saved.
  EXPECT_FALSE(edition_store("en_stored_data").has("banc_id_actual"));
}

// The reply's bytes are held once: the list's texts view the fields' bytes; a later reply of
// another kind leaves the list reading its own texts; the list kept for offline use is the
// reply as it came.
TEST_F(AccessReplyTest, TheListViewsTheReplysOneCopyOfItsBytes) {
  auto list = jokes(4);
  list[1].title = "The second joke";
  launch_into("EN", list);
  const std::string& bytes = *app().params_received.bytes();
  // True only when the whole view lies within the reply's buffer. An equal text copied elsewhere
  // would fail, which comparing the characters could not show.
  auto inside = [&bytes](std::string_view v) {
    return v.data() >= bytes.data() && v.data() + v.size() <= bytes.data() + bytes.size();
  };
  for (size_t p = 1; p <= 4; ++p) {
    EXPECT_TRUE(inside(app().jokes.banc_title_list[p])) << p;
    EXPECT_TRUE(inside(app().jokes.banc_id_list[p])) << p;
  }
  EXPECT_EQ(app().jokes.banc_title_list[2], "The second joke");
  EXPECT_EQ(edition_store("en_stored_data_kept_list").text("offline_list").value_or(""),
            app().params_received.text());
  // From here params_received holds another reply of four fields, so the old buffer survives only
  // if the list itself keeps it. The address check is not used again, since its reference came
  // from the replaced reply.
  app().on_reply("check_vote|1|0|0");
  EXPECT_EQ(app().params_received.size(), 4u);
  EXPECT_EQ(app().jokes.banc_title_list[2], "The second joke") << "the list keeps its bytes";
  EXPECT_EQ(app().jokes.banc_id_list[4], "104");
}

TEST_F(AccessReplyTest, TrailerFieldsAtTheirPlaces) {
  TestTrailer t;
  t.stream = "http://radio.example/live";
  t.tellers = {TestTeller{}, TestTeller{}, TestTeller{}};
  t.campaign = "3";
  t.counter_ref = "4";
  t.counter_set = "9";
  launch_into("EN", jokes(2), t);
  // These positions are checked for a list of two jokes; recount them if the fixture's list
  // changes length.
  EXPECT_EQ(app().params_received[31], "none");
  EXPECT_EQ(app().params_received[36], "http://radio.example/live");
  EXPECT_EQ(app().params_received[37], "3");
  EXPECT_EQ(app().radio_link, "http://radio.example/live");
  // The count of users comes from the three tellers in the trailer.
  EXPECT_EQ(app().total_users, 3);
  EXPECT_EQ(app().admob_campaign, 3);
  EXPECT_EQ(app().admob_counter_ref, 4);
  EXPECT_EQ(app().admob_counter_set, 9);
}

TEST_F(AccessReplyTest, HeardAndVotedIdsWithTheFinalComma) {
  TestTrailer t;
  t.heard = "12,40,";
  // An id counts only when a comma follows it: "12,7" yields 12 and leaves out the unfinished 7,
  // while "12,40," yields both.
  t.voted = "12,7";
  launch_into("EN", jokes(2), t);
  const auto s = edition_store("en_stored_data");
  // Each id goes to the front of the set, so 12 and then 40 end as |40|12|.
  EXPECT_EQ(s.text("played").value_or(""), "|40|12|");
  EXPECT_EQ(s.text("voted").value_or(""), "|12|");
  // Both sets merged and committed together, in one save for the whole reply, and durable.
  size_t saves = 0;
  // Counts the saves that touched either set; committing played and voted separately would give 2.
  for (const auto& sv : sim().store_backend().saves())
    if (sv.store == "en_stored_data" && (sv.changes.count("played") || sv.changes.count("voted")))
      ++saves;
  EXPECT_EQ(saves, 1u);
  // Reads what the backend has saved, so a value merely set in the running app's store would not
  // pass.
  const auto durable = [this](const char* key) {
    auto v = sim().store_backend().saved_value("en_stored_data", key);
    return v ? platform::store_value_text(*v) : std::string();
  };
  EXPECT_EQ(durable("played"), "|40|12|");
  EXPECT_EQ(durable("voted"), "|12|");
  // A second access naming a heard id again leaves the set as it is.
  invoke();
  advance(100);
  reply(access_reply(jokes(2), t));
  EXPECT_EQ(s.text("played").value_or(""), "|40|12|");
}

TEST_F(AccessReplyTest, ManyHeardIdsCostOneCommit) {
  // A long-time listener's reply: 500 heard ids and 50 voted, some repeated, onto sets that
  // hold a few already.
  sim().store_backend().seed("en_stored_data", "played", std::string("|7|3|"));
  TestTrailer t;
  std::string expected_played = "|7|3|";
  for (int i = 1; i <= 500; ++i) {
    // For i = 250 and 500 the id is 3, already in the seeded set. The others run from 1000 to
    // 1399, and i = 401 to 499 repeats 1001 to 1099, so 399 of the 500 ids are new.
    const int id = i % 250 == 0 ? 3 : 1000 + i % 400;  // repeats, and one held already
    t.heard += std::to_string(id) + ",";
    if (i % 10 == 0) t.voted += std::to_string(id) + ",";
    // The expected set is built by adding one id at a time, so the merge must give the same order
    // and drop the same duplicates.
    jr::app::id_set::add(expected_played, std::to_string(id));
  }
  launch_into("EN", jokes(2), t);
  size_t saves = 0;
  for (const auto& sv : sim().store_backend().saves())
    if (sv.store == "en_stored_data" && (sv.changes.count("played") || sv.changes.count("voted")))
      ++saves;
  EXPECT_EQ(saves, 1u);
  auto v = sim().store_backend().saved_value("en_stored_data", "played");
  ASSERT_TRUE(v);
  EXPECT_EQ(platform::store_value_text(*v), expected_played);
}

TEST_F(AccessReplyTest, VoteControlsOfTheFirstJoke) {
  TestTrailer t;
  // 101 is the id the fixture gives the first joke, so that joke arrives already heard and voted
  // and its plus button is dimmed.
  t.heard = "101,";
  t.voted = "101,";
  launch_into("EN", jokes(2), t);
  // The home screen shows, but the first joke's vote controls were set by the reply.
  EXPECT_DOUBLE_EQ(ctl("button_vote_plus").alpha, 0.3);
}

TEST_F(AccessReplyTest, EmptyListStaysOnHomeAndReadsTrailerFromField3) {
  TestTrailer t;
  t.stream = "http://s/1";
  // With no jokes ahead of it the trailer starts much earlier in the reply, and the stream must
  // still be found.
  launch_into("EN", {}, t);
  EXPECT_EQ(app().total_bancuri, 0);
  EXPECT_EQ(app().banc_temp_id, 0);
  EXPECT_EQ(app().radio_link, "http://s/1");
}

TEST_F(AccessReplyTest, EditionCountsInEachButtonsOwnLanguage) {
  TestTrailer t;
  // Pairs of edition code and count, in an order unlike that of the checks: each count is found by
  // its code. The wording follows the button's language, not the open Italian edition.
  t.counts = "FR,45,EN,120,SP,15,IT,30,PT_BR,20,PT_PT,10,RO,300";
  launch_into("IT", jokes(1), t);
  EXPECT_EQ(text("text_count_jokes_en"), "120 jokes");
  EXPECT_EQ(text("text_count_jokes_fr"), "45 blagues");
  EXPECT_EQ(text("text_count_jokes_it"), "30 barzellette");
  EXPECT_EQ(text("text_count_jokes_sp"), "15 chistes");
}

TEST_F(AccessReplyTest, MaintenanceNoticeOnTheHomeScreenInRed) {
  TestTrailer t;
  t.message_kind = "mentenanta";
  t.message_text = "Back soon";
  launch_into("EN", jokes(2), t);
  EXPECT_EQ(text("info"), "Back soon");
  EXPECT_EQ(ctl("info").y, 400);
  EXPECT_EQ(ctl("info").text_color, 0xFF0000u);
  EXPECT_EQ(app().server_message, "mentenanta");
}

TEST_F(AccessReplyTest, MessageInRoKzPlacedByWhetherAJokeWasShown) {
  TestTrailer t;
  t.message_kind = "message";
  t.message_text = "Salut";
  launch_into("RO_KZ", jokes(2), t);
  EXPECT_EQ(ctl("info").y, 400);
  EXPECT_EQ(ctl("info").text_color, 0x0088B6u) << "the colour of step 1";
  EXPECT_EQ(text("info"), "Salut");
  // The saved current joke decides the place. Without one the message stood at 400 in blue; with
  // one the same reply puts it at 81 in red.
  live_store("kz_stored_data").set("banc_id_actual", 101.0);
  invoke();
  advance(100);
  reply(access_reply(jokes(2), t));
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_EQ(ctl("info").text_color, 0xFF0000u);
}

TEST_F(AccessReplyTest, RoKzCopiesItsOwnInstallationNumber) {
  sim().store_backend().seed("kz_stored_data", "main_session_id", std::string("555"));
  sim().store_backend().seed("main_stored_data", "main_session_id", std::string("1"));
  launch_into("RO_KZ", jokes(1));
  // The edition's own number replaces the 1 held in the main store, and the number carried by the
  // reply does not win over it.
  EXPECT_EQ(main_store().text("main_session_id").value_or(""), "555");
}

TEST_F(AccessReplyTest, LinkedJokeOpensAndUnknownIdStaysHome) {
  // With an edition already saved, the start goes straight to its access request instead of the
  // welcome list.
  sim().store_backend().seed("main_stored_data", "country", std::string("EN"));
  make_app("MULTI");
  invoke({"grentu://101"});  // the first joke of the list
  advance(100);
  reply(access_reply(jokes(3)));
  EXPECT_EQ(app().banc_temp_id, 1);
  // The link is used up once its joke opens, so a later access does not jump to it again.
  EXPECT_EQ(app().banc_invoke_id, 0);
  EXPECT_EQ(app().invokeArg, "");
  EXPECT_EQ(app().flag_invoke, 0);

  invoke({"grentu://999"});
  advance(100);
  reply(access_reply(jokes(3)));
  // Joke 1 was open before this access; an id not in the list leads back to the home screen, and
  // its link is cleared too.
  EXPECT_EQ(app().banc_temp_id, 0);
  EXPECT_EQ(app().invokeArg, "");
}

TEST_F(AccessReplyTest, StrongLanguageOfTheFirstJokeLeavesInfo) {
  auto list = jokes(2);
  list[0].porcusor = "1";
  make_app("KZ");
  invoke();
  advance(100);
  // Set between the request and its reply, so only the handling of the reply could overwrite it.
  app().set_info("kept");
  reply(access_reply(list));
  EXPECT_EQ(text("info"), "kept");
  EXPECT_EQ(app().flag_porcusor, 1);
}

TEST_F(AccessReplyTest, ErrorRepliesAndUnknownReplies) {
  launch_into("EN", jokes(2));
  // The button, the info line and the swipe flag are first put out of place, so the checks prove
  // that the error reply restores each of them.
  ctl("button_record").visible = false;
  ctl("info").y = 400;
  app().flag_vertical_stop = 0;
  // Leaves a request pending for the next reply to answer.
  app().send_command("exit");
  reply("db_error|x");
  EXPECT_EQ(text("info"), "Oops! There was an error.. Please try again..");
  EXPECT_TRUE(visible("button_record"));
  EXPECT_EQ(ctl("info").y, 81);
  EXPECT_EQ(app().flag_vertical_stop, 1);

  app().set_info("unchanged");
  app().send_command("exit");
  reply("ok");
  EXPECT_EQ(text("info"), "unchanged");
  // An unknown reply still replaces the received fields, though the info line stays as it was.
  EXPECT_EQ(app().params_received, (std::vector<std::string>{"ok"}));
  app().send_command("exit");
  // This word lacks the underscore of the check_vote reply used above, and it leaves the info line
  // alone just as "ok" does.
  reply("checkvote|PLUS|voted");
  EXPECT_EQ(text("info"), "unchanged");
}

}  // namespace
}  // namespace jr::testing
