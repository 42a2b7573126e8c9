// Scenarios of the social features on the simulator: the browsing fixture plus the scripted
// Facebook and ad SDKs, a login in the user's words and reads of the requests sent.
#pragma once

#include <string>
#include <vector>

#include "support/browse_fixture.h"

namespace jr::testing {

inline constexpr const char* kUserId = "1234";
inline constexpr const char* kToken = "EAAsecret99";
inline constexpr const char* kProfile =
    R"({"id":"1234","name":"Ana Pop","first_name":"Ana","last_name":"Pop","gender":"female",)"
    R"("email":"ana@example.org"})";

class SocialTest : public BrowseTest {
 protected:
  sim::SimFacebookSdk& fb() { return sim().facebook(); }
  sim::SimAdSdk& ads() { return sim().ads(); }
  const std::vector<std::string>& opened() { return sim().device().opened_urls(); }

  // The SDK grants the login and the Graph answers the profile; the user taps a login button.
  void log_in(const std::string& button = "button_fblogin_menu") {
    fb().next_login(sim::SimFacebookSdk::success(kUserId, kToken));
    fb().next_graph(true, kProfile);
    const bool from_menu = button.size() > 5 && button.compare(button.size() - 5, 5, "_menu") == 0;
    const bool opened_here = from_menu && !app().menu_open();
    if (from_menu) open_menu();
    if (button == "button_fblogin") open_panel();
    tap(button);
    advance(0);  // the SDK's completion, then the Graph's
    if (opened_here) close_menu();
  }

  // Every request of the channel (req.php and en.php) from index `from` of the log on.
  std::vector<const sim::SentRequest*> channel_since(size_t from) {
    std::vector<const sim::SentRequest*> out;
    const auto& log = sim().http().sent();
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].url.find("req.php") != std::string::npos ||
          log[i].url.find("en.php") != std::string::npos)
        out.push_back(&log[i]);
    return out;
  }
  size_t log_size() { return sim().http().sent().size(); }
  std::vector<std::string> commands_since(size_t from) {
    std::vector<std::string> out;
    for (const auto* r : channel_since(from))
      if (r->has_field("params")) out.push_back(r->field("params"));
    return out;
  }
  int sdk_calls_starting(const std::string& prefix) {
    int n = 0;
    for (const auto& c : fb().calls())
      if (c.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  std::string msg(editions::Msg m, const std::string& edition = "EN") {
    auto t = editions::text(m, edition);
    return t ? std::string(*t) : std::string("<none>");
  }
};

}  // namespace jr::testing
