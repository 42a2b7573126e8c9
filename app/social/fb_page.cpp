// The numeric id and the hashtag of a Facebook page slug (see fb_page.h).
#include "app/social/fb_page.h"

#include <cctype>

namespace jr::app {

namespace {
constexpr size_t kIdHyphenFrom = 9;
constexpr size_t kIdEnd = 50;
}  // namespace

std::string page_numeric_id(std::string_view slug) {
  const size_t hyphen = slug.find('-', kIdHyphenFrom);
  if (hyphen == std::string_view::npos) return std::string(slug.substr(0, kIdEnd));
  const size_t from = hyphen + 1;
  if (from >= kIdEnd) return "";
  return std::string(slug.substr(from, kIdEnd - from));
}

std::string page_hashtag(std::string_view slug) {
  size_t hyphen = slug.find('-', kIdHyphenFrom);
  if (hyphen == std::string_view::npos) hyphen = slug.rfind('-');
  std::string name(slug.substr(0, hyphen));  // npos: the whole slug
  if (const size_t first = name.find('-'); first != std::string::npos) name.erase(first, 1);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return "#" + name;
}

}  // namespace jr::app
