// The kept app's reset is complete: an input played after other inputs on the one app a fuzz
// process keeps ends exactly as it ends on an app started just for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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
  for (const auto& call : sim.facebook().calls()) o << "facebook " << call << "\n";
  o << "mic " << sim.mic().capturing() << " focus " << sim.pointer().focused() << "\n";
  for (const auto& p : s.app->params_received) o << p << "|";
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
std::vector<Bytes> inputs(const std::string& corpus) {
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

std::string alone(Play play, const Bytes& in) {
  StartedApp s;
  play(s, in.data(), in.size());
  return outcome(s);
}

struct Harness {
  const char* name;
  Play play;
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
  for (const auto& in : table) expected.push_back(alone(h.play, in));

  KeptApp kept;
  std::vector<size_t> order;
  for (size_t i = 0; i < table.size(); ++i) order.push_back(i);
  for (size_t i = table.size(); i-- > 0;) order.push_back(i);
  for (size_t i : order) {
    std::string got;
    kept.run([&](StartedApp& s) {
      h.play(s, table[i].data(), table[i].size());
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
    h.play(s, table[i].data(), table[i].size());
    if (i > 0 && outcome(s) != alone(h.play, table[i])) ++differ;
  }
  EXPECT_GE(differ, 3) << h.name;
}

INSTANTIATE_TEST_SUITE_P(Harnesses, KeptAppReset,
                         ::testing::Values(Harness{"app_events", jr::fuzz::play_app_events},
                                           Harness{"reply_dispatch", jr::fuzz::play_replies}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// One kept app takes the two harnesses' inputs in turn: neither kind leaves anything the other
// sees.
TEST(KeptApp, InputsOfBothHarnessesInTurn) {
  const auto events = inputs("app_events");
  const auto replies = inputs("reply_dispatch");
  KeptApp kept;
  for (size_t i = 0; i < std::min(events.size(), replies.size()); ++i) {
    std::string got;
    kept.run([&](StartedApp& s) {
      jr::fuzz::play_replies(s, replies[i].data(), replies[i].size());
      got = outcome(s);
    });
    EXPECT_EQ(got, alone(jr::fuzz::play_replies, replies[i])) << "replies " << i;
    kept.run([&](StartedApp& s) {
      jr::fuzz::play_app_events(s, events[i].data(), events[i].size());
      got = outcome(s);
    });
    EXPECT_EQ(got, alone(jr::fuzz::play_app_events, events[i])) << "events " << i;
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
