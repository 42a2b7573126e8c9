// The app's configuration (assets/config.json): build settings, editions' web addresses, the
// secure endpoint, the stream, Facebook and ad identifiers, the CA file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace jr::platform {

struct EditionConfig {
  std::string web;      // the edition's web address, ending in "/"
  std::string fb_page;  // the Facebook page slug: name, hyphen, numeric id
};

struct Config {
  std::string app = "KZ";
  std::string platform = "ANDROID";
  std::string version = "A_34";
  std::map<std::string, EditionConfig> editions;  // by edition code
  std::string secure_endpoint;
  std::string radio_stream;
  std::string ca_file;
  uint64_t media_cache_bytes = 50ull * 1024 * 1024;  // the offline cache of heard jokes
  std::string fb_app_id_kz, fb_app_id_multi, graph_base, fb_web_base;
  // ads: [kind][group][platform] with kind "app_id" | "interstitial" | "rewarded",
  // group "RO_KZ" | "OTHER"
  std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> ads;

  const EditionConfig& edition(std::string_view code) const;  // throws for an unknown code
  std::string ad(std::string_view kind, std::string_view edition, std::string_view platform) const;

  // Throws std::runtime_error naming the fault.
  static Config from_json(std::string_view json_text);
  static Config from_file(const std::string& path);
};

}  // namespace jr::platform
