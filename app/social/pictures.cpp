// Tellers' pictures: the one beside the shown joke (with one retry) and those of the
// leaderboard rows in view. Anonymous tellers get the server's anonymous picture.
#include <algorithm>
#include <memory>

#include "app/browse/leaderboard_window.h"
#include "app/core/grentu.h"

namespace jr::app {

namespace {
constexpr double kPictureTimeoutMs = 3000;

// A picture load gives up after 3 s without data.
platform::HttpRequest picture_request(const std::string& url) {
  platform::HttpRequest req;
  req.method = platform::HttpMethod::Get;
  req.url = url;
  req.idle_timeout_ms = kPictureTimeoutMs;
  req.is_picture = true;
  return req;
}
}  // namespace

std::string grentu::picture_address(const std::string& teller) const {
  if (teller.find("anonym") != std::string::npos)
    return P.config.edition("EN").web + "png/anonym.jpg";
  return P.facebook.picture_url(teller);
}

void grentu::load_user_profile() {
  // A joke a link asked for is still being sought.
  if (banc_invoke_id != 0) return;
  // Stop a load in progress and clear the shown picture.
  if (picLoader != 0) P.http.cancel(picLoader);
  picLoader = 0;
  auto& pic = c("picture_author");
  pic.image_data.reset();
  pic.image.clear();
  // The teller's picture is asked for.
  platform::HttpRequest req = picture_request(picture_address(user_id));
  const std::string url = req.url;
  platform::HttpHandlers h;
  h.on_complete = lifetime.guard([this, url](const platform::HttpResponse& r) {
    picLoader = 0;
    auto& p = c("picture_author");
    p.image = url;
    p.image_data = std::make_shared<const std::vector<uint8_t>>(r.body);
    flag_reload_profile = 0;
  });
  h.on_failure = lifetime.guard([this](const std::string&) {
    picLoader = 0;
    if (flag_reload_profile == 0) {
      load_user_profile();
      flag_reload_profile = 1;
    }
  });
  picLoader = P.http.send(std::move(req), std::move(h));
}

void grentu::forget_users_pictures() {
  users_pictures.clear();
}

void grentu::dress_user_picture(platform::Control& holder, int row) const {
  auto it = users_pictures.find(row);
  if (it == users_pictures.end()) {
    holder.image.clear();
    holder.image_data.reset();
    holder.corner_radius = 0;
    return;
  }
  holder.image = it->second.url;  // the address names a picture on the way too
  holder.image_data = it->second.data;
  holder.corner_radius = it->second.data ? holder.width / 2 : 0;  // a disc 30 px across
}

void grentu::load_users_pictures() {
  // Only the rows of the window last placed can be visible.
  const int last = std::min(total_users, leaderboard_rows_shown + kWindowRows);
  for (int j = leaderboard_rows_shown + 1; j <= last; ++j) {
    auto* holder = P.stage.find("container_main_user_picture_" + std::to_string(j));
    // A row with a picture, or with one on the way, waits.
    if (!holder || !holder->visible || users_pictures.count(j) != 0) continue;
    if (static_cast<size_t>(j) >= main_user_id_list.size()) continue;
    const std::string teller(main_user_id_list[static_cast<size_t>(j)]);
    platform::HttpRequest req = picture_request(picture_address(teller));
    const std::string url = req.url;
    users_pictures[j].url = url;
    dress_user_picture(*holder, j);
    platform::HttpHandlers h;
    h.on_complete = lifetime.guard([this, j, teller, url](const platform::HttpResponse& r) {
      // A picture that arrives after the rows were rebuilt shows only on the same teller's row.
      if (static_cast<size_t>(j) >= main_user_id_list.size() ||
          main_user_id_list[static_cast<size_t>(j)] != teller)
        return;
      auto& pic = users_pictures[j];
      pic.url = url;
      pic.data = std::make_shared<const std::vector<uint8_t>>(r.body);
      // The row's holder, while the pool holds the row.
      if (auto* e = P.stage.find("container_main_user_picture_" + std::to_string(j)))
        dress_user_picture(*e, j);
    });
    h.on_failure = lifetime.guard([this, j, url](const std::string&) {
      // The row stays without picture; the next window change that shows it tries again.
      auto it = users_pictures.find(j);
      if (it == users_pictures.end() || it->second.url != url || it->second.data) return;
      users_pictures.erase(it);
      if (auto* e = P.stage.find("container_main_user_picture_" + std::to_string(j)))
        dress_user_picture(*e, j);
    });
    P.http.send(std::move(req), std::move(h));
  }
}

}  // namespace jr::app
