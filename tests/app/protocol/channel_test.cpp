// The request channel: the form fields of a normal request, the secure variant and the resets
// after it, and the failure handler.
#include "support/app_fixture.h"

namespace jr::testing {
namespace {

class ChannelTest : public AppTest {};

TEST_F(ChannelTest, FirstLaunchWelcomeCarriesNaNAndNA) {
  make_app("MULTI");
  invoke();
  advance(100);
  const auto& r = pending_channel_request();
  EXPECT_EQ(r.method, platform::HttpMethod::PostForm);
  // With no edition chosen yet the request goes to the EN address, and NaN and NA stand in for the
  // missing installation number and country.
  EXPECT_EQ(r.url, sim().config().edition("EN").web + "req.php");
  EXPECT_EQ(r.field("params"), "welcome|");
  EXPECT_EQ(r.field("main_session_id"), "NaN");
  EXPECT_EQ(r.field("country"), "NA");
  EXPECT_EQ(r.field("platform"), "ANDROID");
  EXPECT_EQ(r.field("version"), "A_34");
  EXPECT_EQ(r.field("fb_response"), "0|0|0|0|0|0|0|0");
  EXPECT_TRUE(visible("white_cover"));
  EXPECT_TRUE(visible("button_english"));
}

TEST_F(ChannelTest, WelcomeReplyStoresTheInstallationNumberOnce) {
  make_app("MULTI");
  invoke();
  advance(100);
  reply("welcome|EN,120,FR,45,IT,30,PT_BR,20,PT_PT,10,RO,300,SP,15|4242");
  EXPECT_EQ(main_store().text("main_session_id").value_or(""), "4242");
  EXPECT_EQ(text("text_count_jokes_en"), "120 jokes");
  EXPECT_EQ(text("text_count_jokes_ro"), "300 bancuri");
  EXPECT_EQ(text("text_count_jokes_pt_pt"), "10 piadas");
  // The choice turns into an access command that carries the number just stored and the edition
  // just picked.
  tap("button_french");
  const auto& r = pending_channel_request();
  EXPECT_EQ(r.field("main_session_id"), "4242");
  EXPECT_EQ(r.field("country"), "FR");
  EXPECT_EQ(r.field("params"), "access|ORG|en_US");
  // A second welcome reply must not replace the number: 4242 is kept and 9999 ignored.
  reply("welcome|EN,1|9999");
  EXPECT_EQ(main_store().text("main_session_id").value_or(""), "4242");
}

TEST_F(ChannelTest, FormEncodingOfUtf8Fields) {
  make_app();
  app().send_command("search|Bulă l'ours & co");
  EXPECT_EQ(sim().http().last().field("params"), "search|Bulă l'ours & co");
  const std::string body = sim().http().last().body;
  // The body is form-encoded byte by byte: ă is two bytes in UTF-8, C4 83, a space becomes + and
  // the field separator | becomes %7C.
  EXPECT_NE(body.find("params=search%7CBul%C4%83+l%27ours+%26+co"), std::string::npos) << body;
}

TEST_F(ChannelTest, SecureRequestThenBackToNormal) {
  make_app();
  // Three different values show which one is sent and which remains: the secure one goes out, then
  // fb_response takes the normal one and login-form is gone.
  app().fb_response_secure = "555|TOKEN|FB";
  app().fb_response_normal = "555|0|0|0|0|0|FB";
  app().fb_response = "login-form";
  app().session_id = 31;
  app().params = "login|EN";
  app().send_secure();
  const auto& secure = sim().http().last();
  EXPECT_EQ(secure.url, sim().config().secure_endpoint);
  // Exactly two fields go to the secure address; the command and the other fields of a normal
  // request stay out.
  ASSERT_EQ(secure.form.size(), 2u);
  EXPECT_EQ(secure.field("fb_response"), "555|TOKEN|FB");
  EXPECT_EQ(secure.field("session_id"), "31");
  EXPECT_FALSE(secure.has_field("params"));
  EXPECT_EQ(app().request_type, "NORMAL");
  EXPECT_EQ(app().fb_response, "555|0|0|0|0|0|FB");
  EXPECT_EQ(app().params, "login|EN") << "the secure variant leaves params as it was";
  app().send_command("exit");
  const auto& normal = sim().http().last();
  EXPECT_NE(normal.url.find("req.php"), std::string::npos);
  EXPECT_EQ(normal.field("fb_response"), "555|0|0|0|0|0|FB");
}

TEST_F(ChannelTest, FailureShowsTheConnectionTextAndUnblocks) {
  launch_into("EN", jokes(2));
  // The blocked controls of a vote, an upload and an access are set by hand, because one failure
  // handler has to free them all.
  ctl("button_vote_plus").takes_touches = false;
  ctl("button_vote_minus").takes_touches = false;
  ctl("button_trimite").visible = false;
  ctl("text_button_trimite").visible = false;
  app().flag_access = 1;
  app().send_command("exit");
  fail();
  EXPECT_EQ(text("info"),
            "Hmm..\nYour internet connection is down or our server is not responding.\n"
            "Please come back later!");
  EXPECT_EQ(app().flag_access, 0);
  EXPECT_TRUE(ctl("button_vote_plus").takes_touches);
  EXPECT_TRUE(ctl("button_vote_minus").takes_touches);
  EXPECT_TRUE(visible("button_trimite"));
  EXPECT_TRUE(visible("text_button_trimite"));
  EXPECT_EQ(pending_count(), 0u) << "nothing is retried";
}

TEST_F(ChannelTest, FailedAccessLetsTheNextInvokeReload) {
  make_app("KZ");
  invoke();
  advance(100);
  fail();
  invoke();
  advance(100);
  // The count covers the failed access and the one after it, which the failure handler allowed by
  // clearing flag_access.
  EXPECT_EQ(commands_sent().size(), 2u);
}

// A build configured with plain HTTP to another machine says so at start, in its language,
// instead of the usual connection text (the desktop client refuses to send such a request).
TEST_F(ChannelTest, PlainHttpServerAddressIsNamedAtStartInTheEditionsLanguage) {
  struct Case {
    const char* edition;
    const char* head;
  } cases[] = {{"RO_KZ", "Adresa serverului"},
               {"FR", "L'adresse du serveur"},
               {"SP", "La dirección del servidor"}};
  for (const auto& c : cases) {
    // Called by hand to give each case a new fixture, since one test body runs all three.
    TearDown();
    SetUp();
    // Changed before the app is made. None of the cases runs EN, yet this one address is enough to
    // bring up the special text.
    sim().config().editions["EN"].web = "http://jokes.example.org/en/";
    if (std::string(c.edition) == "RO_KZ") {
      make_app("KZ");
    } else {
      sim().store_backend().seed("main_stored_data", "country", c.edition);
      make_app("MULTI");
    }
    invoke();
    advance(100);
    fail("plain HTTP is allowed to loopback only");
    // Searching with rfind at position 0 is a starts-with test, so the rest of the wording stays
    // free.
    EXPECT_EQ(text("info").rfind(c.head, 0), 0u) << c.edition << ": " << text("info");
  }
  // A loopback address in the clear is fine: the ordinary connection text.
  TearDown();
  SetUp();
  // The new fixture has its default addresses again, and Pff.. opens the ordinary connection text
  // of RO_KZ.
  make_app("KZ");
  invoke();
  advance(100);
  fail();
  EXPECT_EQ(text("info").rfind("Pff..", 0), 0u) << text("info");
}

}  // namespace
}  // namespace jr::testing
