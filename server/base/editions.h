// The eight editions the server hosts: code, web path, language and the texts it answers with.
// Editions that share a web path (RO/RO_KZ, PT_BR/PT_PT) are still separate communities.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jr::server {

struct Edition {
  std::string_view code;      // "RO", "RO_KZ", ... as the app sends it in `country`
  std::string_view path;      // web path segment: "ro", "en", ...
  std::string_view language;  // "ro", "en", "fr", "it", "pt", "es"
  std::string_view voice;     // espeak-ng voice name for sample jokes
  std::string_view fb_page;   // numeric id of the edition's Facebook page (for post ids)
};

// All editions in the order the counts field lists them.
const std::vector<Edition>& all_editions();
const Edition* find_edition(std::string_view code);
// True when `path` is one of the editions' web path segments.
bool is_edition_path(std::string_view path);

// Why an upload was refused; each has a text in every language.
enum class UploadRefusal { bad_body, bad_audio, bad_length, no_title, bad_fields, server_error, quota };

std::string refusal_text(UploadRefusal why, std::string_view language);
std::string approval_text(std::string_view language);

}  // namespace jr::server
