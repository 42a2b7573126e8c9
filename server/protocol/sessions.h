// What a command handler beside the request channel (the upload) asks of the live sessions: the
// clock and settings, the session and installation a request names, and the list to answer with.
// Protocol keeps the sessions and implements this; a handler holds only this, not the Protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/base/editions.h"
#include "server/protocol/identity_rules.h"
#include "server/protocol/joke_list_reply.h"
#include "server/storage/storage.h"

namespace jr::server {

struct ServerSettings {
  std::string stream_url = "http://127.0.0.1:8080/radio/live.mp3";
  std::string message_kind = "none";
  std::string message_text;
  AdvertSettings ads;
  size_t max_tellers = 200;
  IdentityRules identity;
  ReportRules reports;
  UploadQuotas uploads;
  std::function<int64_t()> clock;  // Unix seconds; empty: the system clock (tests move it)
};

// Every call may come from any worker thread at once.
class Sessions {
 public:
  virtual ~Sessions() = default;
  // Unix seconds by the settings' clock.
  virtual int64_t now() const = 0;
  virtual const ServerSettings& settings() const = 0;
  // The installation a request names, when the server issued it and it is alive. A number it
  // does not know counts as a guess of the peer; past the guess limit nothing is looked up.
  virtual std::optional<Installation> known_installation(std::optional<int64_t> claimed, const std::string& peer) = 0;
  // The session of that number when it is alive; unknown numbers count as guesses too.
  virtual std::optional<Session> live_session(int64_t id, const std::string& peer) = 0;
  // The upload's reply: the edition's list as it is now, with the uploader's joke last (the app
  // shows the last joke as the one just published), whatever others published meanwhile.
  virtual std::string upload_reply(int64_t session, int64_t installation, const Edition& edition, int64_t joke) = 0;
};

}  // namespace jr::server
