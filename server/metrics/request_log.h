// The request log: one JSON object per line (time, level, request id, channel, method, path
// without its query, command, status, duration, the client's address as the front gave it).
// Only these fields are written: never a query, a form field, a header's value or a body, so no
// secret or token can reach the log. Formatting is pure; writing is one locked fprintf.
#pragma once

#include <cstdint>
#include <string>

namespace jr::server {

struct LogEntry {
  int64_t time_ms = 0;  // Unix milliseconds
  std::string level = "info";
  std::string request_id, channel, method, path, command, client, edition;
  int status = 0;
  double duration_ms = 0;
};

std::string json_log_line(const LogEntry& e);
// A message that belongs to no request ("request failed: ..."), as the same kind of line.
std::string json_event_line(int64_t time_ms, const std::string& level, const std::string& message);
// A request id: the front's X-Request-Id when it is a short plain token, else a new one.
std::string request_id(const std::string& from_front);
// Writes a line and its newline to stderr under one lock.
void write_log_line(const std::string& line);

}  // namespace jr::server
