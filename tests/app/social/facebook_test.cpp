// The Facebook login on the simulator: the SDK and the profile query, the identity strings on
// the wire (the token only on the secure channel), the stored login, logout, the secure
// replies, likes with their 200 ms web fallback, and shares.
#include "social_fixture.h"

namespace jr::testing {
namespace {

// The same user appears in three forms. The full profile goes with the login command, ordinary
// requests put 0 in place of the personal fields, and the secure request carries the token instead
// of a profile.
constexpr const char* kLoginString = "1234|Ana Pop|Ana|Pop|ana@example.org|female|FB";
constexpr const char* kNormalString = "1234|0|0|0|0|0|FB";
constexpr const char* kSecureString = "1234|EAAsecret99|FB";
// The digits after the last dash are the page's number. App links use that number alone, while the
// Android web address uses the whole slug.
constexpr const char* kSlug = "Grentu-Radio-100000000000002";

class FacebookTest : public SocialTest {
 protected:
  // The base set-up has to come first because it creates the simulator whose settings are changed
  // here; home() builds the app afterwards.
  void SetUp() override {
    SocialTest::SetUp();
    sim().config().editions["EN"].fb_page = kSlug;
    sim().config().fb_web_base = "https://fb.test/";
  }
  // Campaign 0 switches interstitials off, so steps through the list in these tests can't bring up
  // an advert and add its reports to the log.
  void home(const std::string& platform = "ANDROID", const std::vector<TestJoke>& list = jokes(3)) {
    sim().store_backend().seed("main_stored_data", "country", "EN");
    make_app("MULTI", platform);
    TestTrailer t;
    t.campaign = "0";
    launch_into("EN", list, t);
  }
  // A key that was never written reads as <absent>, which keeps it apart from a stored OFF.
  std::string stored_login() {
    auto v = main_store().get("login");
    return v ? platform::store_value_text(*v) : "<absent>";
  }
};

TEST_F(FacebookTest, ALoginByHandSendsTheProfileOnceThenTheSecureRequest) {
  home();
  // The flag suppresses the exit report while something covers the app. The login has to clear it
  // again, or later exits would go unreported.
  app().flag_exit = 1;  // an advert was on screen
  const size_t before = log_size();
  log_in();
  EXPECT_EQ(fb().calls().at(1), "login public_profile,email");
  EXPECT_EQ(fb().calls().at(2),
            "graph /v2.11/me?metadata=0 name,first_name,last_name,gender,email");

  auto sent = channel_since(before);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0]->url.find("req.php"), std::string::npos);
  EXPECT_EQ(sent[0]->field("params"), "login|EN");
  EXPECT_EQ(sent[0]->field("fb_response"), kLoginString);
  EXPECT_EQ(sent[1]->url, sim().config().secure_endpoint);
  EXPECT_FALSE(sent[1]->has_field("params"));
  EXPECT_EQ(sent[1]->field("fb_response"), kSecureString);
  EXPECT_EQ(sent[1]->field("session_id"), "77");
  // Exactly two fields: the secure request has nothing beyond the identity string and the session.
  EXPECT_EQ(sent[1]->form.size(), 2u);

  EXPECT_EQ(app().flag_login, 1);
  EXPECT_EQ(app().flag_exit, 0);
  EXPECT_EQ(stored_login(), "ON");
  EXPECT_EQ(app().fb_response, kNormalString);
  EXPECT_EQ(app().fb_response_normal, kNormalString);
  EXPECT_EQ(app().request_type, "NORMAL");
  for (const char* n : {"button_fblogin", "button_fblogin_vot", "button_fblogin_menu"})
    EXPECT_FALSE(visible(n)) << n;
  EXPECT_FALSE(visible("button_fblogout_menu"));  // the menu is closed

  // Ordinary requests carry the normal string; the token goes nowhere but the secure endpoint.
  tap("button_like_radio");
  EXPECT_EQ(sim().http().last().field("fb_response"), kNormalString);
  // The whole request log is searched, not just the part since the login, so a token leaking into
  // any ordinary request fails the test.
  for (const auto& r : sim().http().sent()) {
    if (r.url.find("req.php") != std::string::npos) {
      EXPECT_EQ(r.body.find("EAAsecret99"), std::string::npos) << r.body;
    }
  }
}

TEST_F(FacebookTest, TheStoredLoginLogsInAgainWithOnlyTheSecureRequest) {
  sim().store_backend().seed("main_stored_data", "login", "ON");
  // Both SDK answers are queued before the app starts, because the access reply triggers the login
  // without any tap.
  fb().next_login(sim::SimFacebookSdk::success(kUserId, kToken));
  fb().next_graph(true, kProfile);
  const size_t before = log_size();
  home();  // the access reply starts the login
  // Advancing by zero lets the SDK callbacks already due run without moving the clock.
  advance(0);
  std::vector<std::string> secure;
  for (const auto* r : channel_since(before))
    if (r->url.find("en.php") != std::string::npos) secure.push_back(r->field("fb_response"));
  EXPECT_EQ(secure, std::vector<std::string>{kSecureString});
  // With ON already stored the server has had the profile, so no login command is expected. rfind
  // with position 0 tests only the start of the command.
  for (const auto& c : commands_since(before))
    EXPECT_EQ(c.rfind("login", 0), std::string::npos) << c;
  EXPECT_EQ(app().flag_login, 1);

  // The next access reply finds the token held: no SDK login, the strings rebuilt and the
  // secure request sent again.
  const size_t again = log_size();
  invoke();
  advance(100);
  reply(access_reply(jokes(3)));
  // The count covers the whole test, so 1 means the second access reply added no SDK login.
  EXPECT_EQ(sdk_calls_starting("login"), 1);
  auto sent = channel_since(again);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()->url, sim().config().secure_endpoint);
  EXPECT_EQ(sent.back()->field("fb_response"), kSecureString);
}

TEST_F(FacebookTest, ACancelledLoginStoresOffAndAnErrorLeavesTheKey) {
  struct Case {
    platform::FbLoginResult result;
    std::string stored_after;
  };
  // A cancel is the user's choice and replaces the stored ON. An error keeps ON, so the next start
  // tries to log in again.
  const Case cases[] = {{sim::SimFacebookSdk::cancelled(), "OFF"},
                        {sim::SimFacebookSdk::error("network"), "ON"}};
  for (const auto& c : cases) {
    // Each case needs a new simulator, since the stored key and the logs would otherwise carry
    // over from the case before.
    TearDown();
    SetUp();
    sim().store_backend().seed("main_stored_data", "login", "ON");
    fb().next_login(c.result);
    home();
    // The flag is set while the login's answer is still pending, so its clearing below must come
    // from that answer.
    app().flag_exit = 1;
    const size_t before = log_size();
    advance(0);
    EXPECT_EQ(stored_login(), c.stored_after);
    EXPECT_EQ(app().flag_exit, 0);
    EXPECT_EQ(app().flag_login, 0);
    EXPECT_TRUE(channel_since(before).empty());
    EXPECT_TRUE(visible("button_fblogin"));
    EXPECT_EQ(text("info"), "");  // no message
  }
}

TEST_F(FacebookTest, AProfileQueryThatFailsLeavesTheUserLoggedOut) {
  // The three answers fail at different depths: the query itself, a body that is not JSON, and
  // valid JSON that holds an error in place of a profile.
  const std::pair<bool, std::string> answers[] = {
      {false, "HTTP 500"}, {true, "<html>oops</html>"}, {true, R"({"error":{"code":190}})"}};
  for (const auto& [ok, text_] : answers) {
    TearDown();
    SetUp();
    home();
    app().flag_exit = 1;
    const size_t before = log_size();
    fb().next_login(sim::SimFacebookSdk::success(kUserId, kToken));
    fb().next_graph(ok, text_);
    open_panel();
    tap("button_fblogin");
    advance(0);
    EXPECT_EQ(app().flag_login, 0) << text_;
    // The token must be dropped along with the failed profile. If it stayed, the next try would
    // take the user for logged in and skip the SDK.
    EXPECT_FALSE(app().accessToken) << text_;
    EXPECT_EQ(app().flag_exit, 0) << text_;
    EXPECT_TRUE(channel_since(before).empty()) << text_;
    // ON is stored only once the profile has been read, so a failure here leaves the key
    // unwritten.
    EXPECT_EQ(stored_login(), "<absent>") << text_;
    // The next try goes through the SDK and the profile again.
    log_in("button_fblogin");
    EXPECT_EQ(sdk_calls_starting("graph"), 2) << text_;
    EXPECT_EQ(app().flag_login, 1) << text_;
  }
}

TEST_F(FacebookTest, LoggingInWithTheMenuOpenOffersTheLogout) {
  home();
  tap("button_menu");
  log_in();
  // The logout button belongs to the open menu; a login with the menu closed leaves it hidden.
  EXPECT_TRUE(visible("button_fblogout_menu"));
  EXPECT_FALSE(visible("button_fblogin_menu"));
}

TEST_F(FacebookTest, LogoutKeepsTheNormalString) {
  home();
  log_in();
  tap("button_menu");
  const size_t before = log_size();
  tap("button_fblogout_menu");
  EXPECT_EQ(fb().calls().back(), "logout");
  EXPECT_FALSE(app().accessToken);
  EXPECT_TRUE(visible("button_fblogin"));
  EXPECT_TRUE(visible("button_fblogin_menu"));
  EXPECT_FALSE(visible("button_fblogout_menu"));
  EXPECT_EQ(stored_login(), "OFF");
  EXPECT_EQ(app().flag_login, 0);
  auto sent = channel_since(before);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->field("params"), "logout");
  // The logout command still names the user, so the identity string has to outlive the token.
  EXPECT_EQ(sent[0]->field("fb_response"), kNormalString);
  close_menu();
  tap("button_like_radio");
  EXPECT_EQ(sim().http().last().field("fb_response"), kNormalString);

  // Logging in again goes through the SDK (the token was dropped) and, the key being OFF,
  // tells the server the profile again.
  const size_t again = log_size();
  log_in("button_fblogin_menu");
  EXPECT_EQ(sdk_calls_starting("login"), 2);
  EXPECT_EQ(commands_since(again), std::vector<std::string>{"login|EN"});
}

TEST_F(FacebookTest, SecureReplies) {
  home();
  // The replies are handed straight to the app, so no login or request is needed to reach this
  // branch.
  app().on_reply("secure_failed");
  EXPECT_EQ(text("info"), msg(editions::Msg::ThereIsAnIssueWithYourLogin));
  app().on_reply("secure_completed");
  EXPECT_EQ(text("info"), "");

  // The login-issue text of any edition is recognised; anything else stays.
  ctl("info").text = msg(editions::Msg::ThereIsAnIssueWithYourLogin, "FR");
  app().on_reply("secure_completed");
  EXPECT_EQ(text("info"), "");
  const std::string search_message = *editions::only_jokes_with("EN", "cat");
  ctl("info").text = search_message;
  app().on_reply("secure_completed");
  EXPECT_EQ(text("info"), search_message);
}

TEST_F(FacebookTest, LikingAJokeOpensTheAppLinkThenTheWebPageAfter200ms) {
  auto list = jokes(3);
  // The post's id is the page's part and the post's part joined by an underscore. The web address
  // splits it: 111_222 becomes 111/posts/222.
  list[0].fb_post = "111_222";
  home("ANDROID", list);
  tap_right_arrow();
  const size_t before = log_size();
  const size_t links = opened().size();
  tap("button_like");
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"click_like|101"});
  EXPECT_EQ(text("info"), msg(editions::Msg::YouWillBeRedirectedToFacebook));
  ASSERT_EQ(opened().size(), links + 1);
  EXPECT_EQ(opened().back(), "fb://facewebmodal/f?href=https://fb.test/111/posts/222");
  // The flag keeps the return from Facebook from reloading the list and losing the user's place.
  EXPECT_EQ(app().flag_skip, 1);
  // The two steps of 199 ms and 1 ms pin the delay exactly, showing the page opens neither early
  // nor late.
  advance(199);
  EXPECT_EQ(opened().size(), links + 1);
  advance(1);
  ASSERT_EQ(opened().size(), links + 2);
  EXPECT_EQ(opened().back(), "https://fb.test/111/posts/222");
  advance(1000);
  EXPECT_EQ(opened().size(), links + 2);  // once
}

TEST_F(FacebookTest, TheFacebookAppTakingOverCancelsTheFallback) {
  auto list = jokes(3);
  list[0].fb_post = "111_222";
  home("ANDROID", list);
  tap_right_arrow();
  tap("button_like");
  // The app link is already counted here, so an unchanged size means the web page was held back.
  const size_t links = opened().size();
  advance(50);
  // Losing the foreground is the sign that the Facebook app took the link, and it cancels the
  // pending web page.
  deactivate();
  advance(1000);
  EXPECT_EQ(opened().size(), links);

  // Back within the skip window: no reload. After it, an invoke reloads the list.
  const size_t before = log_size();
  // This invoke comes 1,050 ms after the like and the second one 11,250 ms after it, one on each
  // side of the skip window.
  invoke();
  advance(200);
  for (const auto& c : commands_since(before)) EXPECT_EQ(c.rfind("access", 0), std::string::npos);
  advance(10000);
  invoke();
  advance(200);
  bool reloaded = false;
  for (const auto& c : commands_since(before)) reloaded |= c.rfind("access", 0) == 0;
  EXPECT_TRUE(reloaded);
}

TEST_F(FacebookTest, LikingAJokeOnIos) {
  auto list = jokes(3);
  list[0].fb_post = "111_222";
  home("IOS", list);
  tap_right_arrow();
  tap("button_like");
  // The iOS link takes the post's id whole, unlike the Android one, which wraps the web address.
  EXPECT_EQ(opened().back(), "fb://story?id=111_222");
  advance(200);
  EXPECT_EQ(opened().back(), "https://fb.test/111/posts/222");
}

TEST_F(FacebookTest, AJokeWithoutAPostIsLikedThroughThePage) {
  auto list = jokes(3);
  // A post of 0 means there is none. The page is opened in its place, but the command still
  // reports joke 101.
  list[0].fb_post = "0";
  home("ANDROID", list);
  tap_right_arrow();
  const size_t before = log_size();
  tap("button_like");
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"click_like|101"});
  EXPECT_EQ(opened().back(), "fb://page/100000000000002");
  advance(200);
  EXPECT_EQ(opened().back(), std::string("https://fb.test/") + kSlug);
}

TEST_F(FacebookTest, LikingThePagePerPlatform) {
  struct Case {
    const char* platform;
    const char* button;
    const char* app_link;
    const char* web;
  };
  // On iOS the web address has only the page's number, while Android uses the full slug. The menu
  // row shows that both buttons lead to the same place.
  const Case cases[] = {
      {"ANDROID", "button_like_radio", "fb://page/100000000000002",
       "https://fb.test/Grentu-Radio-100000000000002"},
      {"IOS", "button_like_radio", "fb://page/?id=100000000000002",
       "https://fb.test/100000000000002"},
      {"ANDROID", "button_like_menu", "fb://page/100000000000002",
       "https://fb.test/Grentu-Radio-100000000000002"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    home(c.platform);
    if (std::string(c.button) == "button_like_menu") tap("button_menu");
    const size_t before = log_size();
    tap(c.button);
    // A like of the page reports the edition where a like of a joke reports the joke's id.
    EXPECT_EQ(commands_since(before), std::vector<std::string>{"click_like|EN"}) << c.platform;
    EXPECT_EQ(opened().back(), c.app_link) << c.platform;
    EXPECT_EQ(app().flag_skip, 1);
    advance(200);
    EXPECT_EQ(opened().back(), c.web) << c.platform;
  }
}

TEST_F(FacebookTest, ALaterLikeReplacesThePendingFallback) {
  auto list = jokes(3);
  list[0].fb_post = "111_222";
  home("ANDROID", list);
  tap_right_arrow();
  tap("button_like");
  // Half of the first like's 200 ms has passed, so its fallback is still pending when the second
  // like arrives.
  advance(100);
  tap("button_menu");
  tap("button_like_menu");
  // Both app links are counted by now, so what opens later can only be a fallback.
  const size_t links = opened().size();
  advance(1000);
  ASSERT_EQ(opened().size(), links + 1);  // one web page, the page's; never the post's
  EXPECT_EQ(opened().back(), std::string("https://fb.test/") + kSlug);
}

TEST_F(FacebookTest, SharingFromHomeAndFromAJoke) {
  home();
  // A leftover id would turn the home share into a share of that joke. The tap must reset it to 0,
  // which also keeps the id out of the shared address.
  app().banc_id = 55;  // whatever the last joke was
  size_t before = log_size();
  tap("button_share_radio");
  EXPECT_EQ(fb().calls().back(), "share http://127.0.0.1:8080/en/ #grenturadio");
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"click_share|0"});
  EXPECT_EQ(app().banc_id, 0);

  tap_right_arrow();
  before = log_size();
  tap("button_share");
  EXPECT_EQ(fb().calls().back(), "share http://127.0.0.1:8080/en/?id=101 #grenturadio");
  EXPECT_EQ(commands_since(before), std::vector<std::string>{"click_share|101"});
  // Neither outcome of the share dialog writes to the message line; the click was already reported
  // when the button was tapped.
  fb().answer_share(false);  // a cancelled share: no message
  fb().answer_share(true);
  EXPECT_EQ(text("info"), "");
}

}  // namespace
}  // namespace jr::testing
