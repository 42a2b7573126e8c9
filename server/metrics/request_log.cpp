// JSON request log lines (see request_log.h), escaped by nlohmann::json.
#include "server/metrics/request_log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>

#include "server/secrets.h"

namespace jr::server {

namespace {

// Turns request data and plain messages into single JSON lines, and supplies the ids that tie
// lines to requests. Text is shortened and stripped of control bytes before it enters the JSON
// object, and the finished line goes to stderr through one writer. The formatters share no state;
// the id counter and the writer's lock last for the whole process.
std::string iso_time(int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[40];
  size_t n = std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(out + n, sizeof out - n, ".%03dZ", static_cast<int>(ms % 1000));
  return out;
}

// Bytes a log reader should not get raw (controls; bad UTF-8 is replaced by the dump).
std::string clean(const std::string& s, size_t max) {
  // The cut counts bytes and may split a UTF-8 character; the dump then replaces the broken piece
  // instead of throwing.
  std::string out = s.substr(0, max);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return out;
}

}  // namespace

std::string json_log_line(const LogEntry& e) {
  nlohmann::ordered_json j;
  j["time"] = iso_time(e.time_ms);
  j["level"] = e.level;
  j["request_id"] = e.request_id;
  j["channel"] = e.channel;
  j["method"] = clean(e.method, 16);
  j["path"] = clean(e.path, 120);
  j["command"] = e.command;
  j["status"] = e.status;
  // Cuts to three decimals without rounding: 12.3456 becomes 12345, then 12.345.
  j["duration_ms"] = static_cast<double>(static_cast<int64_t>(e.duration_ms * 1000)) / 1000;
  j["client"] = clean(e.client, 64);
  if (!e.edition.empty()) j["edition"] = clean(e.edition, 8);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string json_event_line(int64_t time_ms, const std::string& level, const std::string& message) {
  nlohmann::ordered_json j;
  j["time"] = iso_time(time_ms);
  j["level"] = level;
  j["message"] = clean(message, 400);
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string request_id(const std::string& from_front) {
  bool plain = !from_front.empty() && from_front.size() <= 64;
  for (char c : from_front)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
      plain = false;
  if (plain) return from_front;
  // The random prefix is made once per process, so ids from a restarted server, whose counter
  // begins at 1 again, still differ from earlier ones.
  static const std::string prefix = random_token().substr(0, 8);
  static std::atomic<uint64_t> next{1};
  return prefix + "-" + std::to_string(next.fetch_add(1));
}

void write_log_line(const std::string& line) {
  static std::mutex m;
  std::lock_guard lock(m);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace jr::server
