// The request channel's commands: one form POST in, one "|"-separated reply line out.
// Also the secure request, which binds a session to the user whose token it proves.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/base/editions.h"
#include "server/http/rate_limit.h"
#include "server/media/media_store.h"
#include "server/protocol/identity_rules.h"
#include "server/protocol/joke_list_reply.h"
#include "server/protocol/sessions.h"
#include "server/protocol/upload_handler.h"
#include "server/storage/storage.h"

namespace jr::server {

struct RequestForm {
  std::string params, fb_response, main_session_id, platform, version, country;
  std::string peer;  // the client's address, for the limits kept per address
};

class Protocol : public Sessions {
 public:
  Protocol(Storage& storage, MediaStore& media, ServerSettings settings);

  // A request of the channel, every command: malformed ones get a reply whose field 0 is
  // "error"; the upload ("trimite") takes the request's body. The access reply comes in pieces
  // that share the edition's formatted list.
  ReplyBody handle(const RequestForm& form, std::string_view body = {});
  // The same reply as handle(), for the one request that may be answered on the calling thread
  // without waiting: a returning installation's access with everything it needs in memory or
  // read at once (storage_.access_state_at_once), and nothing to write (no new session, no
  // last-seen or network due, no purge due, no list to build). nullopt for anything else: then
  // handle() answers it, elsewhere.
  std::optional<ReplyBody> handle_at_once(const RequestForm& form);
  // The secure request: "secure_completed" when the token belongs to the user id and the
  // session is alive and not bound to another user; it then counts as verified for that user.
  // Else "secure_failed". Unknown session numbers count as guesses of the peer's address.
  std::string handle_secure(const std::string& fb_response, const std::string& session_id,
                            const std::string& peer = "");

  // Joke lists formatted since start (for the metrics).
  uint64_t cache_rebuilds() const { return cache_rebuilds_.load(std::memory_order_relaxed); }
  int64_t now() const override;
  std::optional<Installation> known_installation(std::optional<int64_t> claimed, const std::string& peer) override;
  std::optional<Session> live_session(int64_t id, const std::string& peer) override;
  // Writes last-seen times when they are a touch interval old; apart from that (and the hourly
  // removal of what expired) a read writes nothing.
  void seen(int64_t installation, int64_t installation_last_seen, const std::optional<Session>& session);

  // The joke-list reply ("access" or "trimite") of an edition for one installation.
  ReplyBody list_body(const std::string& name, int64_t session, int64_t installation, const Edition& edition);
  std::string list_reply(const std::string& name, int64_t session, int64_t installation, const Edition& edition) {
    return list_body(name, session, installation, edition).text();
  }
  std::string upload_reply(int64_t session, int64_t installation, const Edition& edition, int64_t joke) override;

  const ServerSettings& settings() const override { return settings_; }
  // Set once at start, before requests arrive, when the stream address depends on the port.
  void set_stream_url(std::string url) { settings_.stream_url = std::move(url); }

 private:
  ListTrailer listener_trailer(int64_t installation, const std::string& edition_code);
  ListTrailer listener_trailer(std::vector<int64_t> heard, std::vector<int64_t> voted) const;
  std::string search(const Edition& edition, const std::vector<std::string>& f);
  ReplyBody access(const RequestForm& form, const Edition& edition);
  std::string welcome(const RequestForm& form);
  std::string check_vote(const RequestForm& form, const std::vector<std::string>& f);
  std::string report(const RequestForm& form, int64_t joke);
  void purge_now_and_then(int64_t now);
  void count_guess(const std::string& peer, const std::string& number);
  // Whether the peer's numbers are still looked up: its address under its guess limit, and its
  // network and the whole server under theirs (or, past those, an address that has not guessed).
  bool may_look_up(const std::string& peer);
  // Counts a new installation against the address's, its network's and the server's limits.
  bool may_add_installation(const std::string& peer);
  // Whether the peer's network or the whole server is past its guess limit.
  bool guessing_wide(const std::string& peer);
  // may_look_up() and guessing_wide() from memory alone; nullopt when they would read the store.
  std::optional<bool> may_look_up_at_once(const std::string& peer);
  std::optional<bool> guessing_wide_at_once(const std::string& peer);
  // Whether the installation's network was noted today (so note_network() has nothing to do).
  bool network_noted_today(int64_t installation, const std::string& peer);
  // The cached shared parts when they are of this version; nullptr otherwise.
  std::optional<SharedListTexts> cached_texts(const Edition& edition, uint64_t version);
  // A live installation found by its number from peer: given to it (and the peer's network
  // noted), or, where gives_installation() says no, counted as a miss of the peer.
  bool gives(int64_t installation, const std::string& peer);
  // The networks each installation was seen on: kept in the storage, so every server and a
  // restart see them; remembered here once noted (a day) or found.
  void note_network(int64_t installation, const std::string& peer);
  bool seen_on_network(int64_t installation, const std::string& peer);

  SharedListTexts shared_texts(const Edition& edition);
  // The same, for versions the caller has just read (content_version and list_version).
  SharedListTexts shared_texts(const Edition& edition, uint64_t version, uint64_t list_version);

  Storage& storage_;
  MediaStore& media_;
  ServerSettings settings_;

  // The formatted shared parts per edition, valid while the edition's content version stays (kept in
  // the database, so writes by other server processes and by moderation count too).
  // When only the counters moved (the list version stayed), the kept records get the new counts
  // (one statement) and are formatted again; the list is not read again.
  struct Cached {
    uint64_t version = 0, list_version = 0;
    SharedListTexts texts;
    std::vector<JokeRecord> jokes;
    std::vector<std::pair<std::string, int64_t>> counts;
  };
  std::mutex cache_mutex_;
  std::map<std::string, Cached> cache_;
  std::atomic<uint64_t> cache_rebuilds_{0};
  std::mutex build_mutex_;  // one build at a time; the others wait and take it

  RateLimiter guesses_;  // distinct unknown numbers per address
  RateLimiter guesses_by_network_, guesses_overall_;
  RateLimiter has_guessed_;        // addresses with a guess this hour
  RateLimiter guessed_;            // address and number already counted this hour
  RateLimiter missed_today_;       // numbers already counted in the server's daily guesses
  RateLimiter new_installations_;  // per address
  RateLimiter new_by_network_, new_overall_;
  std::mutex networks_mutex_;
  std::unordered_map<std::string, int64_t> networks_noted_;  // "installation network" -> day, bounded
  RateLimiter reports_by_installation_, reports_by_address_;
  std::atomic<int64_t> next_purge_{0};
  UploadHandler uploads_;  // last: it asks this object's sessions
};

// The installation number as the app sends it: a decimal number, or "NaN" before it has one.
std::optional<int64_t> read_installation(const std::string& text);

}  // namespace jr::server
