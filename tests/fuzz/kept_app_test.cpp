// The kept app's reset is complete: an input played after other inputs on the one app a fuzz
// process keeps ends exactly as it ends on an app started just for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_inputs.h"
#include "platform/script_runner.h"

namespace {

using jr::fuzz::KeptApp;
using jr::fuzz::StartedApp;
using Bytes = std::vector<uint8_t>;
using Play = void (*)(StartedApp&, const uint8_t*, size_t);

// Everything an input can leave behind that the next one could see: the stage, the clock and
// what is due, the sound, every request with its state, the saves, the streams, SDK calls and
// the controller's reply record.
std::string outcome(StartedApp& s) {
  std::ostringstream o;
  auto& sim = s.sim;
  o << jr::platform::dump_stage_json(sim.stage()) << "\nnow " << sim.now() << " next "
    << sim.scheduler().next_due_ms() << " channels " << sim.mixer().active_channels() << "\n";
  for (const auto& r : sim.http().sent())
    o << "request " << r.id << " " << r.url << " [" << r.body << "] " << static_cast<int>(r.state)
      << " at " << r.sent_at_ms << "\n";
  for (const auto& save : sim.store_backend().saves()) {
    o << "save " << save.store << (save.ok ? "" : " failed");
    for (const auto& [key, value] : save.changes)
      o << " " << key << "=" << (value ? jr::platform::store_value_text(*value) : "-");
    o << "\n";
  }
  for (const auto& url : sim.streams().opened()) o << "stream " << url << "\n";
  for (const auto& call : sim.ads().calls()) o << "ads " << call << "\n";
  auto& fb = sim.facebook();
  for (const auto& call : fb.calls()) o << "facebook " << call << "\n";
  o << "facebook waits " << fb.waiting_logins() << fb.waiting_graphs() << fb.waiting_shares()
    << " token " << fb.has_token() << "\n";
  auto& mic = sim.mic();
  o << "mic " << mic.capturing() << " asked " << mic.permission_requests() << " started "
    << mic.starts() << " waiting " << mic.waiting_requests() << " level " << mic.activity_level()
    << "\n";
  auto& device = sim.device();
  o << "device awake " << device.keep_awake() << "/" << device.keep_awake_calls() << " background "
    << device.run_in_background() << " " << device.render_quality() << "\n";
  for (const auto& url : device.opened_urls()) o << "opened " << url << "\n";
  o << "sound out " << sim.audio().frames_out() << " take "
    << std::hash<std::string>{}(sim.takes().bytes()) << "\n";
  for (const auto& [name, bytes] : sim.media_blobs().blobs())
    o << "blob " << name << " " << std::hash<std::string>{}(std::string(bytes.begin(), bytes.end()))
      << "\n";
  o << "focus " << sim.pointer().focused() << "\n";
  const auto& reply = s.app->params_received;
  for (size_t i = 0; i < reply.size(); ++i) o << reply[i] << "|";
  o << " session " << s.app->session_id << " joke " << s.app->banc_id << " of "
    << s.app->total_bancuri << " country " << s.app->country << "\n";
  return o.str();
}

Bytes file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The harness's seed corpus, a few inputs of pseudo-random bytes (fixed seeds) that go where the
// seeds do not, and for the replies a longer list with tellers, whose leaderboard adds controls
// to the stage.
std::vector<Bytes> corpus_inputs(const std::string& corpus) {
  std::vector<std::filesystem::path> files;
  for (const auto& e :
       std::filesystem::directory_iterator(JR_SOURCE_DIR "/tests/fuzz/corpus/" + corpus))
    files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<Bytes> all;
  for (const auto& f : files) all.push_back(file_bytes(f));
  for (uint32_t seed : {7u, 1234u, 99991u, 424242u}) {
    Bytes b(400);
    for (auto& byte : b) {
      seed = seed * 1103515245u + 12345u;
      byte = static_cast<uint8_t>(seed >> 16);
    }
    all.push_back(b);
  }
  if (corpus == "reply_dispatch") {
    jr::testing::TestTrailer trailer;
    trailer.tellers.resize(4);
    for (size_t i = 0; i < trailer.tellers.size(); ++i)
      trailer.tellers[i].user_id = "teller" + std::to_string(i);
    const std::string longer = jr::testing::access_reply(jr::testing::jokes(9), trailer);
    all.emplace_back(longer.begin(), longer.end());
  }
  return all;
}

using Input = std::function<void(StartedApp&)>;

// What reaches the devices, through the controller's own operations: the live radio (a stream
// and a sound still playing at the end, then the stream dropped), a take (the microphone and the
// take journal), a joke kept on the device (the media cache), a like (its fallback opens the
// web page) and a login (the SDK's call, answered).
std::vector<Input> device_inputs() {
  return {
      [](StartedApp& s) {
        s.app->play_radio();
        s.sim.advance(500);
      },
      [](StartedApp& s) {
        s.app->play_radio();
        s.sim.advance(200);
        s.sim.streams().drop_all("the stream went away");
        jr::fuzz::settle(s.sim, 3000);
      },
      [](StartedApp& s) {
        s.app->process_recording();
        s.sim.advance(100);
        for (int i = 0; i < 20; ++i) {
          s.sim.mic().feed(std::vector<float>(2048, 0.25f), 40);
          s.sim.advance(50);
        }
        s.app->process_recording();
        jr::fuzz::settle(s.sim, 3000);
      },
      [](StartedApp& s) {
        s.app->keep_heard_joke(102, std::vector<uint8_t>(5000, 0x55));
        s.sim.advance(100);
      },
      [](StartedApp& s) {
        s.app->onLikeClick();
        jr::fuzz::settle(s.sim, 3000);
      },
      [](StartedApp& s) {
        s.app->fb_login();
        s.sim.advance(100);
        if (s.sim.facebook().waiting_logins() > 0)
          s.sim.facebook().answer_login(jr::sim::SimFacebookSdk::success("1234", "token-1"));
        jr::fuzz::settle(s.sim, 3000);
      },
  };
}

// The inputs of one harness (or the device inputs), each a step on a started app.
std::vector<Input> inputs(const std::string& name) {
  if (name == "devices") return device_inputs();
  const Play play = name == "app_events" ? jr::fuzz::play_app_events : jr::fuzz::play_replies;
  std::vector<Input> all;
  for (auto& bytes : corpus_inputs(name))
    all.push_back([play, bytes](StartedApp& s) { play(s, bytes.data(), bytes.size()); });
  return all;
}

std::string alone(const Input& input) {
  StartedApp s;
  input(s);
  return outcome(s);
}

struct Harness {
  const char* name;
};
void PrintTo(const Harness& h, std::ostream* os) {
  *os << h.name;
}

class KeptAppReset : public ::testing::TestWithParam<Harness> {};

// Each input, played on the kept app after every other input of the table (the table in order,
// then in reverse order), ends as it ends alone.
TEST_P(KeptAppReset, AnInputAfterOthersEndsAsItEndsAlone) {
  const Harness h = GetParam();
  const auto table = inputs(h.name);
  ASSERT_GE(table.size(), 6u);
  std::vector<std::string> expected;
  for (const auto& in : table) expected.push_back(alone(in));

  KeptApp kept;
  std::vector<size_t> order;
  for (size_t i = 0; i < table.size(); ++i) order.push_back(i);
  for (size_t i = table.size(); i-- > 0;) order.push_back(i);
  for (size_t i : order) {
    std::string got;
    kept.run([&](StartedApp& s) {
      table[i](s);
      got = outcome(s);
    });
    EXPECT_EQ(got, expected[i]) << h.name << " input " << i;
  }
}

// The comparison sees what an input leaves behind: without the reset, the inputs of the table
// that change the app change how the next one ends.
TEST_P(KeptAppReset, WithoutTheResetTheNextInputSeesTheLastOnesState) {
  const Harness h = GetParam();
  const auto table = inputs(h.name);
  StartedApp s;
  int differ = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    table[i](s);
    if (i > 0 && outcome(s) != alone(table[i])) ++differ;
  }
  EXPECT_GE(differ, 3) << h.name;
}

INSTANTIATE_TEST_SUITE_P(Harnesses, KeptAppReset,
                         ::testing::Values(Harness{"app_events"}, Harness{"reply_dispatch"},
                                           Harness{"devices"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// One kept app takes the inputs of both harnesses and the device inputs in turn: no kind leaves
// anything another sees.
TEST(KeptApp, InputsOfEveryKindInTurn) {
  const std::vector<std::vector<Input>> kinds = {inputs("app_events"), inputs("reply_dispatch"),
                                                 inputs("devices")};
  KeptApp kept;
  for (size_t i = 0; i < 6; ++i)
    for (size_t k = 0; k < kinds.size(); ++k) {
      const Input& input = kinds[k][i % kinds[k].size()];
      std::string got;
      kept.run([&](StartedApp& s) {
        input(s);
        got = outcome(s);
      });
      EXPECT_EQ(got, alone(input)) << "kind " << k << " input " << i;
    }
}

// The saved state goes back only to the controller that saved it (its handlers call that one).
TEST(KeptApp, ASavedStateGoesBackToItsOwnControllerOnly) {
  StartedApp a, b;
  auto saved = a.app->save_state();
  EXPECT_THROW(b.app->restore_state(*saved), std::logic_error);
  EXPECT_NO_THROW(a.app->restore_state(*saved));
}

// A playing sound cannot be copied: saving the phone then is refused, not half done.
TEST(KeptApp, SavingWhileASoundPlaysIsRefused) {
  StartedApp s;
  auto sound =
      std::make_shared<const jr::platform::DecodedSound>(std::vector<float>(44100 * 2, 0.1f), 0);
  s.sim.mixer().play_sound(sound, 0, 1, {1, 0});
  EXPECT_THROW(s.sim.save(), std::logic_error);
}

}  // namespace
