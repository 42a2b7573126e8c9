// The web app's files at /app/: which file of the web app folder a path names, its MIME type,
// its cache rule and its compression; and the answer to one GET, independent of the HTTP layer.
#pragma once

#include <sys/stat.h>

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
// for compressible files brotli or gzip when the client accepts it: the build's packed twins
// NAME.br and NAME.gz where they are newer than NAME (and smaller), else gzip made here; each
// read or made once per file version and kept.
// A file reached through a symbolic link that leads out of the folder is not served.
class WebAppFiles {
 public:
  explicit WebAppFiles(std::filesystem::path root) : root_(std::move(root)) {}
  // path: the request path after "/app"; accept_encoding and if_none_match: the request's
  // headers ("" when absent).
  WebAppReply get(std::string_view path, std::string_view accept_encoding, std::string_view if_none_match);

 private:
  struct Cached {
    std::string etag, br_signature, gzip_signature;
    std::shared_ptr<const std::string> plain, gzip, br;
  };
  struct Twin {
    std::filesystem::path path;
    std::string signature;  // size and time of a usable twin; empty: none
  };
  bool inside_root(const std::filesystem::path& file);
  Twin twin(const std::filesystem::path& file, const struct stat& of, const char* suffix);
  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::string, Cached> cache_;
};

// Whether an Accept-Encoding header lets us answer in a content coding ("gzip", "br"): its own
// entry without q=0, or else "*" without q=0.
bool accepts_coding(std::string_view accept_encoding, std::string_view coding);
bool accepts_gzip(std::string_view accept_encoding);

}  // namespace jr::server
