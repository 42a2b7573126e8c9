// The desk's pages as HTML text, made for a phone's screen and without any script: the sign-in
// form, and the queue of held uploads and report-hidden jokes with their players and buttons.
// Pure functions of what they show; every outside text is escaped.
#pragma once

#include <string>
#include <vector>

#include "server/storage/storage.h"

namespace jr::server {

struct DeskView {
  std::string moderator;
  std::string csrf;
  std::vector<JokeRecord> held, hidden;  // any order: shown newest first, per edition
  std::vector<AuditEntry> audit;         // newest first
  std::string charts;                    // inline SVG, may be empty
};

std::string html_escape(const std::string& text);
// "0:42", "12:05"
std::string clock_length(int64_t seconds);
std::string sign_in_page(const std::string& message);
std::string desk_page(const DeskView& view);
// The page's Content-Security-Policy: no script, media and forms from this origin only.
const char* desk_content_policy();

}  // namespace jr::server
