// /app/: the web app folder served with MIME types, cache rules, ETags and gzip (see
// web_app_files.h).
#include "server/http/web_app_files.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <vector>

namespace jr::server {
namespace {

struct Type {
  const char* ext;
  const char* mime;
  const char* cache;
  bool compressible;
};

constexpr const char* kRevalidate = "no-cache";
constexpr const char* kDay = "public, max-age=86400";

constexpr std::array<Type, 14> kTypes = {{
    {".html", "text/html; charset=utf-8", kRevalidate, true},
    {".js", "text/javascript; charset=utf-8", kRevalidate, true},
    {".wasm", "application/wasm", kRevalidate, true},
    {".data", "application/octet-stream", kRevalidate, true},
    {".webmanifest", "application/manifest+json", kRevalidate, true},
    {".json", "application/json", kRevalidate, true},
    {".script", "text/plain; charset=utf-8", kRevalidate, true},
    {".svg", "image/svg+xml", kDay, true},
    {".png", "image/png", kDay, false},
    {".jpg", "image/jpeg", kDay, false},
    {".ttf", "font/ttf", kDay, true},
    {".otf", "font/otf", kDay, true},
    {".css", "text/css; charset=utf-8", kRevalidate, true},
    {".mp3", "audio/mpeg", kRevalidate, false},  // the background loops, fetched after the start
}};

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::optional<std::string> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string gzip(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return r == Z_STREAM_END ? out : std::string();
}

}  // namespace

std::optional<WebAppFile> web_app_file(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (path == "/") path = "/index.html";
  std::string_view rest = path.substr(1);
  if (rest.find('\\') != std::string_view::npos || rest.find('\0') != std::string_view::npos ||
      rest.find('%') != std::string_view::npos)
    return std::nullopt;
  // Every segment a plain name: no "", ".", ".." or hidden file.
  size_t start = 0;
  while (start <= rest.size()) {
    size_t slash = rest.find('/', start);
    std::string_view seg = rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg.front() == '.') return std::nullopt;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (const Type& t : kTypes) {
    if (ends_with(rest, t.ext)) return WebAppFile{std::string(rest), t.mime, t.cache, t.compressible};
  }
  return std::nullopt;
}

bool accepts_gzip(std::string_view accept_encoding) {
  size_t start = 0;
  while (start < accept_encoding.size()) {
    size_t comma = accept_encoding.find(',', start);
    std::string_view item =
        accept_encoding.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    std::string_view name = item.substr(0, item.find(';'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name == "gzip" || name == "*") {
      size_t q = item.find("q=");
      if (q == std::string_view::npos) return true;
      std::string_view value = item.substr(q + 2);
      return !(value.substr(0, 1) == "0" && value.find_first_not_of("0.", 0) == std::string_view::npos);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

bool WebAppFiles::inside_root(const std::filesystem::path& file) {
  std::error_code ec;
  const auto root = std::filesystem::canonical(root_, ec);
  if (ec) return false;
  const auto real = std::filesystem::canonical(file, ec);
  if (ec) return false;
  auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return r == root.end() && f != real.end();
}

WebAppReply WebAppFiles::get(std::string_view path, std::string_view accept_encoding, std::string_view if_none_match) {
  WebAppReply r;
  auto file = web_app_file(path);
  if (!file) return r;
  const std::filesystem::path p = root_ / file->relative;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !inside_root(p)) return r;
  std::ostringstream tag;
  tag << '"' << std::hex << st.st_size << '-' << st.st_mtim.tv_sec << '-' << st.st_mtim.tv_nsec << '"';
  const std::string etag = tag.str();
  const bool zip = file->compressible && accepts_gzip(accept_encoding);
  r.headers["Cache-Control"] = file->cache_control;
  r.headers["ETag"] = etag;
  r.headers["Content-Type"] = file->mime;
  r.headers["X-Content-Type-Options"] = "nosniff";
  if (file->compressible) r.headers["Vary"] = "Accept-Encoding";
  if (!if_none_match.empty() && if_none_match.find(etag) != std::string_view::npos) {
    r.status = 304;
    return r;
  }
  std::shared_ptr<const std::string> plain, packed;
  {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(file->relative);
    if (it != cache_.end() && it->second.etag == etag) {
      plain = it->second.plain;
      packed = it->second.gzip;
    }
  }
  if (!plain) {
    auto bytes = read_file(p);
    if (!bytes) return r;
    plain = std::make_shared<const std::string>(std::move(*bytes));
    if (file->compressible) {
      std::string z = gzip(*plain);
      if (!z.empty() && z.size() < plain->size()) packed = std::make_shared<const std::string>(std::move(z));
    }
    std::lock_guard lock(mutex_);
    cache_[file->relative] = Cached{etag, plain, packed};
  }
  r.status = 200;
  if (zip && packed) {
    r.body = packed;
    r.headers["Content-Encoding"] = "gzip";
  } else {
    r.body = plain;
  }
  return r;
}

}  // namespace jr::server
