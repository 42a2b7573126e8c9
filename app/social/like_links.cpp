// The like addresses of a joke's post and of the edition's page (see like_links.h).
#include "app/social/like_links.h"

#include <algorithm>
#include <cctype>

#include "app/social/fb_page.h"

namespace jr::app {

namespace {
bool digits(std::string_view s) {
  // The empty test is needed because all_of is true for an empty range, which would let "_5" or
  // "5_" pass as a post id.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
    return std::isdigit(static_cast<unsigned char>(ch));
  });
}
}  // namespace

std::string facebook_web(std::string_view web_base, std::string_view path) {
  std::string base(web_base);
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(path);
}

std::optional<LikeLinks> post_like_links(std::string_view platform, std::string_view web_base,
                                         std::string_view fb_post_id) {
  const size_t cut = fb_post_id.find('_');
  if (cut == std::string_view::npos) return std::nullopt;
  // The cut is at the first "_", so any later one stays in the second half and fails the digit
  // test: "12_34_5" leaves "34_5" and gives nullopt.
  const std::string_view owner = fb_post_id.substr(0, cut), post = fb_post_id.substr(cut + 1);
  if (!digits(owner) || !digits(post)) return std::nullopt;
  LikeLinks l;
  // The web address comes first because the Android link embeds it. For "12_34" the path is
  // /12/posts/34.
  l.web_fallback = facebook_web(web_base, "/" + std::string(owner) + "/posts/" + std::string(post));
  l.app_link = platform == "ANDROID" ? "fb://facewebmodal/f?href=" + l.web_fallback
                                     : "fb://story?id=" + std::string(fb_post_id);
  return l;
}

LikeLinks page_like_links(std::string_view platform, std::string_view web_base,
                          std::string_view slug) {
  const std::string id = page_numeric_id(slug);
  // Both app links need the numeric id; the full slug serves only in Android's web address. Any
  // platform string other than "ANDROID" takes the second form.
  if (platform == "ANDROID")
    return {"fb://page/" + id, facebook_web(web_base, "/" + std::string(slug))};
  return {"fb://page/?id=" + id, facebook_web(web_base, "/" + id)};
}

}  // namespace jr::app
