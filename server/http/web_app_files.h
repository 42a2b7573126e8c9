// The web app's files at /app/: which file of the web app folder a path names, its MIME type,
// its cache rule and its compression; and the answer to one GET, independent of the HTTP layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace jr::server {

struct WebAppFile {
  std::string relative;       // the file inside the web app folder, "index.html" for "/"
  std::string mime;           // Content-Type
  std::string cache_control;  // Cache-Control
  bool compressible = false;  // worth gzip on the wire
};

// The file a path after "/app" names ("/", "/index.html", "/fonts/DejaVuSans.ttf"), nullopt for
// what is no file of the app: an empty or relative path, "..", ".", a hidden name, a backslash,
// a NUL or %-escape, or a type the app does not ship. The page, its script, the service worker
// and the manifest are revalidated on every load ("no-cache", so an update shows at once); the
// code and data are revalidated too (their names do not change between versions); pictures,
// fonts and icons are kept a day.
std::optional<WebAppFile> web_app_file(std::string_view path);

struct WebAppReply {
  int status = 404;
  std::shared_ptr<const std::string> body;  // the cached bytes themselves, shared by every reply; null but for 200
  std::string_view text() const { return body ? std::string_view(*body) : std::string_view(); }
  std::map<std::string, std::string> headers;  // Content-Type comes in here too
};

// Serves the web app folder: ETag from size and modification time (If-None-Match answers 304),
// gzip for compressible files when the client accepts it (made once per file version and kept).
// A file reached through a symbolic link that leads out of the folder is not served.
class WebAppFiles {
 public:
  explicit WebAppFiles(std::filesystem::path root) : root_(std::move(root)) {}
  // path: the request path after "/app"; accept_encoding and if_none_match: the request's
  // headers ("" when absent).
  WebAppReply get(std::string_view path, std::string_view accept_encoding, std::string_view if_none_match);

 private:
  struct Cached {
    std::string etag;
    std::shared_ptr<const std::string> plain, gzip;
  };
  bool inside_root(const std::filesystem::path& file);
  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::string, Cached> cache_;
};

// Whether an Accept-Encoding header lets us answer gzip ("gzip" listed without q=0).
bool accepts_gzip(std::string_view accept_encoding);

}  // namespace jr::server
