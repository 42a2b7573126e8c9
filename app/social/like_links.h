// Where a like sends the user: the Facebook app's link and the web page that opens 200 ms
// later when the app link did not take the phone away, per platform, for a joke's post and
// for the edition's page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jr::app {

struct LikeLinks {
  std::string app_link;      // fb://...
  std::string web_fallback;  // Facebook's web site
};

// `web_base` is Facebook's web address ("https://host/" or without the final "/").
// A path below it: the base without its final "/" followed by `path` ("/...").
std::string facebook_web(std::string_view web_base, std::string_view path);

// A joke's post "owner_post": Android opens the post's web address inside the Facebook app,
// iOS the story by its id. nullopt when the post id is not two runs of digits joined by "_"
// (the default "0", or a value that would change what the link does).
std::optional<LikeLinks> post_like_links(std::string_view platform, std::string_view web_base,
                                         std::string_view fb_post_id);

// The edition's page: Android falls back to the whole slug's page, iOS to the numeric id's.
LikeLinks page_like_links(std::string_view platform, std::string_view web_base,
                          std::string_view slug);

}  // namespace jr::app
