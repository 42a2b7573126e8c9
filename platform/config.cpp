// Reads assets/config.json into Config. Every address and id the app uses comes from here;
// a missing or mistyped entry throws with its path so a broken file is found at start-up.
#include "platform/config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace jr::platform {
namespace {

using nlohmann::json;

// Parses the configuration text into a Config and stops at the first fault with an exception that
// names the place in the document. from_file() reads the whole file and passes it to from_json(),
// which walks the sections; the typed helpers fetch required entries through member(), so a
// missing key is reported in one way. The path strings are built alongside the walk only for these
// messages. edition() and ad() then look things up in the filled maps.
[[noreturn]] void fault(const std::string& path, const std::string& what) {
  throw std::runtime_error("config: " + path + ": " + what);
}

// The reference points into the parsed document, so it is good only while that document lives.
const json& member(const json& obj, const std::string& path, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) fault(path + "." + key, "missing");
  return *it;
}

const json& object(const json& obj, const std::string& path, const char* key) {
  const json& v = member(obj, path, key);
  if (!v.is_object()) fault(path + "." + key, "must be an object");
  return v;
}

std::string text(const json& obj, const std::string& path, const char* key) {
  const json& v = member(obj, path, key);
  if (!v.is_string()) fault(path + "." + key, "must be a text");
  return v.get<std::string>();
}

std::string optional_text(const json& obj, const std::string& path, const char* key,
                          const std::string& fallback) {
  // Only an absent key gives the fallback: a key that is present with null or a number still
  // faults as "must be a text".
  return obj.contains(key) ? text(obj, path, key) : fallback;
}

// A whole number of megabytes from 0 to 100,000, or the fallback when the key is absent.
uint64_t optional_megabytes(const json& obj, const std::string& path, const char* key,
                            uint64_t fallback) {
  if (!obj.contains(key)) return fallback;
  const json& v = obj.at(key);
  // The type is tested first, because get<int64_t>() on a text would throw the JSON library's own
  // exception without the path. Both 2.5 and "50" are refused here.
  if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 100000)
    fault(path + "." + key, "must be a whole number of megabytes from 0 to 100000");
  // Widened to 64 bits before multiplying: 50 gives 52,428,800 bytes, while the largest value,
  // 100,000, gives 104,857,600,000, which 32 bits cannot hold.
  return static_cast<uint64_t>(v.get<int64_t>()) * 1024 * 1024;
}

}  // namespace

const EditionConfig& Config::edition(std::string_view code) const {
  auto it = editions.find(std::string(code));
  if (it == editions.end()) throw std::out_of_range("config: no edition " + std::string(code));
  return it->second;
}

std::string Config::ad(std::string_view kind, std::string_view edition,
                       std::string_view platform_name) const {
  // Every edition other than RO_KZ shares the OTHER group. Unlike edition(), an unknown kind,
  // group or platform does not throw here but yields an empty text.
  const std::string group = edition == "RO_KZ" ? "RO_KZ" : "OTHER";
  auto k = ads.find(std::string(kind));
  if (k == ads.end()) return "";
  auto g = k->second.find(group);
  if (g == k->second.end()) return "";
  auto p = g->second.find(std::string(platform_name));
  return p == g->second.end() ? "" : p->second;
}

Config Config::from_json(std::string_view json_text) {
  json doc;
  try {
    doc = json::parse(json_text);
  } catch (const json::exception& e) {
    // Every fault of the parser (syntax, bad UTF-8, a number out of range such as 1e999).
    throw std::runtime_error(std::string("config: not valid JSON: ") + e.what());
  }
  // Valid JSON may also be an array or a bare number, and the lookups by key below need an object.
  if (!doc.is_object()) fault("$", "must be an object");
  Config c;
  // The section and each key in it are optional; the defaults set in the struct are passed as
  // their own fallbacks.
  if (doc.contains("build")) {
    const json& b = object(doc, "$", "build");
    c.app = optional_text(b, "$.build", "app", c.app);
    c.platform = optional_text(b, "$.build", "platform", c.platform);
    c.version = optional_text(b, "$.build", "version", c.version);
  }
  const json& eds = object(doc, "$", "editions");
  for (const auto& [code, e] : eds.items()) {
    const std::string path = "$.editions." + code;
    if (!e.is_object()) fault(path, "must be an object");
    EditionConfig ed;
    ed.web = text(e, path, "web");
    // The empty text is tested first, since back() on an empty string is undefined.
    if (ed.web.empty() || ed.web.back() != '/') fault(path + ".web", "must end in \"/\"");
    ed.fb_page = optional_text(e, path, "fb_page", "");
    c.editions.emplace(code, std::move(ed));
  }
  c.secure_endpoint = text(doc, "$", "secure_endpoint");
  c.radio_stream = text(doc, "$", "radio_stream");
  c.ca_file = optional_text(doc, "$", "ca_file", "");
  c.media_cache_bytes = optional_megabytes(doc, "$", "media_cache_mb", c.media_cache_bytes);
  const json& fb = object(doc, "$", "facebook");
  c.fb_app_id_kz = text(fb, "$.facebook", "app_id_kz");
  c.fb_app_id_multi = text(fb, "$.facebook", "app_id_multi");
  c.graph_base = text(fb, "$.facebook", "graph_base");
  c.fb_web_base = text(fb, "$.facebook", "web_base");
  const json& ads = object(doc, "$", "ads");
  // Three levels deep: the text at $.ads.rewarded.OTHER.ANDROID ends up in
  // c.ads["rewarded"]["OTHER"]["ANDROID"]. An empty group creates no entry, so ad() returns "" for
  // it.
  for (const auto& [kind, groups] : ads.items()) {
    const std::string kpath = "$.ads." + kind;
    if (!groups.is_object()) fault(kpath, "must be an object");
    for (const auto& [group, platforms] : groups.items()) {
      const std::string gpath = kpath + "." + group;
      if (!platforms.is_object()) fault(gpath, "must be an object");
      for (const auto& [plat, id] : platforms.items()) {
        if (!id.is_string()) fault(gpath + "." + plat, "must be a text");
        c.ads[kind][group][plat] = id.get<std::string>();
      }
    }
  }
  return c;
}

Config Config::from_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("config: cannot read " + path);
  std::ostringstream buf;
  // An empty file leaves an empty text, which from_json() then rejects as not valid JSON.
  buf << in.rdbuf();
  return from_json(buf.str());
}

}  // namespace jr::platform
