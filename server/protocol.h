// The request channel's commands: one form POST in, one "|"-separated reply line out.
// Also the secure request, which binds a session to the user whose token it proves.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/editions.h"
#include "server/joke_list_reply.h"
#include "server/media_store.h"
#include "server/storage.h"

namespace jr::server {

struct ServerSettings {
  std::string stream_url = "http://127.0.0.1:8080/radio/live.mp3";
  std::string message_kind = "none";
  std::string message_text;
  AdvertSettings ads;
  int64_t report_threshold = 5;  // distinct installations reporting a joke before it is hidden
  size_t max_tellers = 200;
};

struct RequestForm {
  std::string params, fb_response, main_session_id, platform, version, country;
};

class Protocol {
 public:
  Protocol(Storage& storage, MediaStore& media, ServerSettings settings);

  // A normal request. Malformed commands get a reply whose field 0 is "error".
  std::string handle(const RequestForm& form);
  // The secure request: "secure_completed" when the token belongs to the user id and the
  // session exists, which then counts as verified for that user; else "secure_failed".
  std::string handle_secure(const std::string& fb_response, const std::string& session_id);

  // The joke-list reply ("access" or "trimite") of an edition for one installation.
  std::string list_reply(const std::string& name, int64_t session, int64_t installation, const Edition& edition);

  const ServerSettings& settings() const { return settings_; }
  // Set once at start, before requests arrive, when the stream address depends on the port.
  void set_stream_url(std::string url) { settings_.stream_url = std::move(url); }

 private:
  std::string search(const Edition& edition, const std::vector<std::string>& f);
  std::string check_vote(const RequestForm& form, const std::vector<std::string>& f, int64_t installation);

  std::shared_ptr<const SharedListParts> shared_parts(const Edition& edition);

  Storage& storage_;
  MediaStore& media_;
  ServerSettings settings_;

  // Formatted lists per edition, valid while the storage's content version stays and for at most
  // a short while (changes made by another process, such as moderation, are not counted).
  struct CachedParts {
    uint64_t version = 0;
    std::chrono::steady_clock::time_point made;
    std::shared_ptr<const SharedListParts> parts;
  };
  std::mutex cache_mutex_;
  std::map<std::string, CachedParts> cache_;
};

// The installation number as the app sends it: a decimal number, or "NaN" before it has one.
std::optional<int64_t> read_installation(const std::string& text);

}  // namespace jr::server
