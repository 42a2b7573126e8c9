// Listening without the network: the sound files of heard jokes kept on the device, the last
// joke list the server sent kept per edition, the start on that list when the access request
// fails, and asking again from the home screen until the network is back.
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "app/core/grentu.h"
#include "app/protocol/commands.h"
#include "app/protocol/reply.h"

namespace jr::app {

namespace {
constexpr double kRetryMs = 30000;
constexpr const char* kKeptList = "offline_list";

// The kept list has a store of its own beside the edition's (its name + this): it is written
// once per list the server sends, while the edition's store is saved at every joke shown. A
// browser writes a store whole at each save (and refuses one over its quota), so with the list
// inside, each save would carry the whole list, and a big list would leave the heard and voted
// jokes unsaved.
constexpr const char* kKeptListStore = "_kept_list";

}  // namespace

void grentu::say_offline(editions::Msg m) {
  set_msg("info", m);
  // Where it can be read: the top of the joke view; on the home screen the line's top place is
  // on the dark header, so it stands in the middle, like the radio's failure.
  info_line(banc_temp_id == 0 ? InfoLine::Middle : InfoLine::Top);
}

std::string grentu::media_key(double id) const {
  return country + "_" + number_text(id);
}

void grentu::keep_heard_joke(double id, const std::vector<uint8_t>& mp3) {
  if (P.media) P.media->put(media_key(id), mp3);
}

bool grentu::play_kept_joke() {
  if (!P.media) return false;
  auto bytes = P.media->get(media_key(banc_id));
  if (!bytes) return false;
  return play_kept_sound(std::move(*bytes));
}

void grentu::keep_joke_list(const ReplyReader& reply) {
  // The server answered: online again, and this list is the one to open on without it.
  offline = false;
  P.scheduler.stop(timer_offline);
  const std::string kept_name = stored_data_name_ + kKeptListStore;
  auto& kept = P.stores.open(kept_name);
  kept.set(kKeptList, reply.fields().text());  // the reply as it came
  // Read only by a start without the network: once durable, its copy leaves the memory.
  if (kept.save()) P.stores.close(kept_name);
  auto& store = stored_data();
  if (store.has(kKeptList)) {  // kept in the edition's store by an earlier version
    store.remove(kKeptList);
    store.save();
  }
  // Jokes the server no longer lists (hidden, removed) are not kept any more.
  if (P.media) {
    // The listed ids as numbers: a kept key is listed when its tail is the text media_key makes
    // of one of them (a set of 100,000 key texts would cost more than all the rest of a reply).
    std::unordered_set<double> listed;
    bool nan_listed = false;
    listed.reserve(jokes.banc_id_list.size());
    for (size_t p = 1; p < jokes.banc_id_list.size(); ++p) {
      const double id = read_real(jokes.banc_id_list[p]);
      if (std::isnan(id))
        nan_listed = true;
      else
        listed.insert(id);
    }
    const std::string prefix = country + "_";
    P.media->keep_only(prefix, [&](const std::string& key) {
      const std::string_view tail = std::string_view(key).substr(prefix.size());
      // Another edition's, whose code goes on from this one's ("RO_KZ_7" under "RO_").
      if (tail.find('_') != std::string_view::npos) return true;
      const double id = read_real(tail);
      if (number_text(id) != tail) return false;
      return std::isnan(id) ? nan_listed : listed.count(id) > 0;
    });
  }
}

bool grentu::open_offline() {
  const std::string kept_name = stored_data_name_ + kKeptListStore;
  std::string kept = stored_text(P.stores.open(kept_name), kKeptList);
  P.stores.close(kept_name);
  if (kept.empty()) kept = stored_text(stored_data(), kKeptList);  // kept by an earlier version
  if (kept.empty()) return false;
  replaying_kept_list = true;
  on_reply(std::move(kept));
  replaying_kept_list = false;
  offline = true;
  say_offline(editions::Msg::YouAreOffline);
  if (timer_offline == 0)
    timer_offline =
        P.scheduler.create_timer(kRetryMs, 0, lifetime.guard([this] { try_online_again(); }));
  P.scheduler.start(timer_offline);
  return true;
}

bool grentu::open_kept_list() {
  if (!offline || total_bancuri < 1) return false;
  if (banc_temp_id == 0 && flag_footer == 0) browse_step(+1);
  // The joke view keeps saying why this is the list (unless the joke has its own message).
  if (c("info").text.empty()) say_offline(editions::Msg::YouAreOffline);
  return true;
}

void grentu::note_offline_joke() {
  if (!offline || banc_temp_id < 1) return;
  if (!P.media || !P.media->has(media_key(banc_id)))
    say_offline(editions::Msg::OfflineJokeNeedsTheNetwork);
}

void grentu::try_online_again() {
  // Only from the home screen at rest: the access reply lands there, so nothing is lost.
  if (!offline || banc_temp_id != 0 || flag_footer != 0 || nowRecording || flag_access == 1) return;
  await_access();
  send_command(cmd::access(invokeSource, locale));
}

}  // namespace jr::app
