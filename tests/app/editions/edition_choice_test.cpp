// Choosing the edition at invoke and from the welcome list, and what the switch sets.
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

class EditionChoiceTest : public AppTest {};

TEST_F(EditionChoiceTest, KzBuildAlwaysRunsRoKz) {
  make_app("KZ");
  // This scheme selects EN in the edition table, so the link competes with the build; the build
  // must win, and the id 55 must be dropped with it.
  invoke({"grentu://55"});
  advance(100);
  EXPECT_EQ(app().country, "RO_KZ");
  EXPECT_EQ(app().banc_invoke_id, 0) << "another edition's scheme does not parse as an id";
  EXPECT_TRUE(visible("welcome_screen_ro_kz"));
  EXPECT_EQ(pending_channel_request().field("params"), "access|WEB|en_US");
  EXPECT_EQ(main_store().text("country").value_or(""), "RO_KZ");
}

TEST_F(EditionChoiceTest, LinkSchemeWinsOverTheStoredEdition) {
  sim().store_backend().seed("main_stored_data", "country", std::string("FR"));
  make_app("MULTI");
  invoke({"grentu://55"});
  advance(100);
  EXPECT_EQ(app().country, "EN");
  EXPECT_EQ(app().banc_invoke_id, 55);
  EXPECT_EQ(app().mainDomain, sim().config().edition("EN").web);
}

// RO_KZ belongs to the KZ build. The stored value is therefore no usable choice here, and the app
// asks for the welcome list instead of sending an access command.
TEST_F(EditionChoiceTest, StoredRoKzInTheMultiEditionAppOpensTheWelcomeList) {
  sim().store_backend().seed("main_stored_data", "country", std::string("RO_KZ"));
  make_app("MULTI");
  invoke();
  advance(100);
  EXPECT_TRUE(visible("white_cover"));
  EXPECT_EQ(pending_channel_request().field("params"), "welcome|");
  EXPECT_EQ(app().flag_delay_welcome, 0);
  EXPECT_EQ(app().flag_vertical_stop, 0);
}

TEST_F(EditionChoiceTest, IosLinkFormWithExtras) {
  sim().store_backend().seed("main_stored_data", "country", std::string("EN"));
  make_app("MULTI", "IOS");
  // The %22%2C%22extras%22 tail is the encoded text of a JSON quote, a comma and the next key. The
  // IOS form cuts it off and leaves 321; on ANDROID it stays behind the digits, the number does
  // not parse, and the id is 0.
  invoke({"{\"url\":\"grentu://open?id%3D321%22%2C%22extras%22:{}}"});
  advance(100);
  EXPECT_EQ(app().banc_invoke_id, 321);
  make_app("MULTI", "ANDROID");
  invoke({"{\"url\":\"grentu://open?id%3D321%22%2C%22extras%22:{}}"});
  advance(100);
  EXPECT_EQ(app().banc_invoke_id, 0);
}

TEST_F(EditionChoiceTest, InvokeSourceOfTheAccessCommand) {
  sim().store_backend().seed("main_stored_data", "country", std::string("SP"));
  make_app("MULTI");
  invoke();
  advance(100);
  EXPECT_EQ(pending_channel_request().field("params"), "access|ORG|en_US");
  // The reply completes the first access and brings flag_access back to 0, so the next invoke can
  // send a request of its own.
  reply(access_reply(jokes(1)));
  invoke({"fb://x?target_url=olvento://"});
  advance(100);
  EXPECT_EQ(pending_channel_request().field("params"), "access|FB|en_US");
}

TEST_F(EditionChoiceTest, SwitchSetsLabelsMenuPlacesAndStore) {
  launch_into("IT", jokes(2));
  EXPECT_EQ(app().shortURL, "tefluna://");
  EXPECT_EQ(ctl("button_score_menu").x, 242);
  EXPECT_EQ(ctl("button_ear_menu").x, 162);
  EXPECT_EQ(ctl("text_stii_banc").font_size, 20);
  EXPECT_EQ(text("text_stii_banc"), "Sai una buona barzelletta?");
  EXPECT_EQ(text("button_country_menu"), "\n" + std::string(45, ' ') + "IT");
  EXPECT_EQ(text("text_search"), "Cerca barzelletta");
  EXPECT_FALSE(text("text_filter_menu").empty());
  // Compared with the English label rather than a fixed Italian one: the test asks for a
  // translation without pinning its wording.
  EXPECT_NE(text("text_filter_menu"), "Filter jokes");
  EXPECT_EQ(ctl("background_radio_it").y, 35);
  EXPECT_EQ(ctl("text_like_page_menu").y, 219);
  EXPECT_EQ(app().ear, "off");
}

TEST_F(EditionChoiceTest, SwitchTurnsTheFiltersOff) {
  sim().store_backend().seed("main_stored_data", "country", std::string("EN"));
  make_app("MULTI");
  // Both filters and the pressed look of the ear button are set by hand before the invoke, so the
  // off state afterwards must come from the edition switch.
  app().ear = "on";
  app().score = "on";
  ctl("button_ear").visible = false;
  ctl("button_ear_click").visible = true;
  invoke();
  advance(100);
  EXPECT_EQ(app().ear, "off");
  EXPECT_EQ(app().score, "off");
  EXPECT_TRUE(visible("button_ear"));
  EXPECT_FALSE(visible("button_ear_click"));
  EXPECT_TRUE(visible("button_score"));
  EXPECT_FALSE(visible("button_score_click"));
}

TEST_F(EditionChoiceTest, StoredDescSortGivesGoToFirstUntilTheAccessReply) {
  sim().store_backend().seed("en_stored_data", "sort_option", std::string("desc"));
  sim().store_backend().seed("main_stored_data", "country", std::string("EN"));
  make_app("MULTI");
  invoke();
  advance(100);
  // Read before the reply, because the access reply stores asc and the effect of the stored desc
  // could then no longer be checked.
  EXPECT_EQ(text("text_sort"), "go to first");
  reply(access_reply(jokes(4)));
  EXPECT_EQ(edition_store("en_stored_data").text("sort_option").value_or(""), "asc");
}

TEST_F(EditionChoiceTest, WelcomeDelayShowsHomeWhenTheReplyCameFirst) {
  make_app("MULTI");
  invoke();
  advance(100);
  reply("welcome|EN,1|5");
  tap("button_english");
  // The reply arrives 1000 ms after the tap and already hides the splash; the further 1100 ms take
  // the clock past the welcome delay, which sets flag_delay_welcome.
  advance(1000);
  reply(access_reply(jokes(2)));
  EXPECT_FALSE(visible("welcome_screen_en"));
  advance(1100);
  EXPECT_EQ(app().flag_delay_welcome, 1);
  EXPECT_EQ(app().banc_temp_id, 0);
}

TEST_F(EditionChoiceTest, WelcomeDelayKeepsTheSplashWhileTheReplyIsLate) {
  make_app("MULTI");
  invoke();
  advance(100);
  reply("welcome|EN,1|5");
  tap("button_english");
  // At 2100 ms the delay is over but no list has come, so the splash stays as cover, and the reply
  // at 3000 ms takes it away.
  advance(2100);
  EXPECT_TRUE(visible("welcome_screen_en"));
  EXPECT_EQ(app().flag_delay_welcome, 1);
  advance(900);
  reply(access_reply(jokes(2)));
  EXPECT_FALSE(visible("welcome_screen_en"));
}

TEST_F(EditionChoiceTest, MenuEntryReopensTheWelcomeList) {
  launch_into("EN", jokes(2));
  open_menu();
  tap("button_country_menu");
  EXPECT_TRUE(visible("white_cover"));
  EXPECT_EQ(app().flag_access, 1);
  EXPECT_EQ(app().flag_vertical_stop, 0);
  tap("button_spanish");
  EXPECT_EQ(app().country, "SP");
  EXPECT_FALSE(visible("white_cover"));
  EXPECT_EQ(pending_channel_request().field("params"), "access|ORG|en_US");
}

TEST_F(EditionChoiceTest, MenuChangeAfterAnOpenedLinkSendsWeb) {
  sim().store_backend().seed("main_stored_data", "country", std::string("EN"));
  make_app("MULTI");
  invoke({"grentu://102"});
  advance(100);
  reply(access_reply(jokes(3)));
  EXPECT_EQ(app().invokeArg, "");
  open_menu();
  tap("button_country_menu");
  tap("button_french");
  // The handled link left invokeArg empty, and an empty argument counts as WEB, not as ORG.
  EXPECT_EQ(pending_channel_request().field("params"), "access|WEB|en_US");
}

}  // namespace
}  // namespace jr::testing
