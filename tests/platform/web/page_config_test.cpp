// The configuration moved onto the page's origin, the stream's address, the browser's language.
#include "platform/web/page_config.h"

#include <gtest/gtest.h>

namespace jr::platform::web {
namespace {

TEST(PageConfig, ServerAddressesMoveToThePagesOrigin) {
  struct Case {
    const char* url;
    const char* origin;
    const char* want;
  } cases[] = {
      {"http://127.0.0.1:8080/en/", "http://127.0.0.1:41234", "http://127.0.0.1:41234/en/"},
      {"http://127.0.0.1:8080/en/", "https://192.168.1.20:8443", "https://192.168.1.20:8443/en/"},
      {"http://jokes.example/graph/", "https://jokes.example", "https://jokes.example/graph/"},
      {"http://127.0.0.1:8080", "http://localhost:9000", "http://localhost:9000/"},
      {"not an address", "http://127.0.0.1:1", "not an address"},
      {"ftp://127.0.0.1/x", "http://127.0.0.1:1", "ftp://127.0.0.1/x"},
      {"http://127.0.0.1:8080/en/", "", "http://127.0.0.1:8080/en/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rebase_url(c.url, c.origin), c.want) << c.url << " on " << c.origin;
}

TEST(PageConfig, TheSecureEndpointNeverFallsBackToPlainHttp) {
  EXPECT_EQ(rebase_secure_url("https://127.0.0.1:8443/en.php", "https://192.168.1.20:8443"),
            "https://192.168.1.20:8443/en.php");
  // On an http page it stays https on its own port, on the page's host.
  EXPECT_EQ(rebase_secure_url("https://127.0.0.1:8443/en.php", "http://192.168.1.20:8080"),
            "https://192.168.1.20:8443/en.php");
}

TEST(PageConfig, TheWholeConfigurationFollowsThePage) {
  Config c;
  c.editions["EN"] = {"http://127.0.0.1:8080/en/", "Page-1"};
  c.radio_stream = "http://127.0.0.1:8080/radio/live.mp3";
  c.graph_base = "http://127.0.0.1:8080/graph/";
  c.fb_web_base = "http://127.0.0.1:8080/fb/";
  c.secure_endpoint = "https://127.0.0.1:8443/en.php";
  // Filled in so that the last check shows config_for_page clearing it, not a field that was empty
  // all along.
  c.ca_file = "run/tls/ca.pem";
  Config p = config_for_page(c, "https://10.0.0.5:9443");
  EXPECT_EQ(p.editions["EN"].web, "https://10.0.0.5:9443/en/");
  // A page name is no address, so it must pass through untouched while the web address beside it
  // moves.
  EXPECT_EQ(p.editions["EN"].fb_page, "Page-1");
  EXPECT_EQ(p.radio_stream, "https://10.0.0.5:9443/radio/live.mp3");
  EXPECT_EQ(p.graph_base, "https://10.0.0.5:9443/graph/");
  EXPECT_EQ(p.fb_web_base, "https://10.0.0.5:9443/fb/");
  // The page is https here, so its port 9443 replaces the endpoint's own 8443; on an http page
  // 8443 would stay.
  EXPECT_EQ(p.secure_endpoint, "https://10.0.0.5:9443/en.php");
  EXPECT_TRUE(p.ca_file.empty());
}

TEST(PageConfig, TheServersStreamAddressMovesOnlyWhenItIsTheServerItself) {
  struct Case {
    const char* url;
    const char* want;
  } cases[] = {
      {"http://127.0.0.1:8080/radio/live.mp3", "https://10.0.0.5:8443/radio/live.mp3"},
      {"http://localhost:8080/radio/live.mp3", "https://10.0.0.5:8443/radio/live.mp3"},
      {"http://10.0.0.5:8080/radio/live.mp3", "https://10.0.0.5:8443/radio/live.mp3"},
      {"https://radio.example/stream.mp3", "https://radio.example/stream.mp3"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stream_url_for_page(c.url, "https://10.0.0.5:8443"), c.want) << c.url;
}

// The language goes to lower case, the region to upper case, and "_" joins them: "pt-br" gives
// "pt_BR". With a script in the middle, as in "zh-Hant-TW", only the language is kept.
TEST(PageConfig, BrowserLanguagesBecomeLocaleIdentifiers) {
  struct Case {
    const char* tag;
    const char* want;
  } cases[] = {{"en-US", "en_US"},
               {"ro", "ro"},
               {"pt-br", "pt_BR"},
               {"FR-fr", "fr_FR"},
               {"zh-Hant-TW", "zh"},
               {"es_ES", "es_ES"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(locale_from_language_tag(c.tag), c.want) << c.tag;
}

TEST(PageConfig, ThePlatformIsThePhoneTheBrowserRunsOn) {
  struct Case {
    const char* agent;
    // Safari on an iPad can send a Macintosh agent, so the touch points decide between the two
    // rows with the same text: 5 gives IOS, 0 gives ANDROID. ANDROID is also the answer for
    // desktop Linux and for an empty agent.
    int touch_points;
    const char* want;
  } cases[] = {
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148",
       5, "IOS"},
      {"Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15", 5, "IOS"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.4 Safari",
       5, "IOS"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.4 Safari",
       0, "ANDROID"},
      {"Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 Chrome/120.0 Mobile "
       "Safari/537.36",
       5, "ANDROID"},
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", 0, "ANDROID"},
      {"", 0, "ANDROID"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform_of_browser(c.agent, c.touch_points), c.want) << c.agent;
}

}  // namespace
}  // namespace jr::platform::web
