// /app/: the web app folder served with MIME types, cache rules, ETags, and brotli or gzip
// (precompressed at build time where the twin is there; see web_app_files.h).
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

// One served file kind. The compressible flag decides whether get() looks for packed twins, runs
// gzip and sends Vary.
struct Type {
  const char* ext;
  const char* mime;
  const char* cache;
  bool compressible;
};

constexpr const char* kRevalidate = "no-cache";
constexpr const char* kDay = "public, max-age=86400";

// This is also the list of what may be served: a name with no suffix from here gets no answer. The
// first matching row wins.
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

// An empty file gives an empty string; nullopt means that it could not be opened.
std::optional<std::string> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Adding 16 to the window bits makes zlib write a gzip header and trailer. The buffer is sized by
// deflateBound, so one call with Z_FINISH can complete the stream. An empty result means failure,
// and get() then goes without a gzip form.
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

// Judges the path by its text alone, without touching the disk, and yields the name relative to
// the folder with its type's headers. "/img/a.png" gives "img/a.png" and image/png. Links on disk
// are left to inside_root().
std::optional<WebAppFile> web_app_file(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (path == "/") path = "/index.html";
  std::string_view rest = path.substr(1);
  // No percent-decoding happens here, so a name with '%' is refused rather than looked up as
  // written.
  if (rest.find('\\') != std::string_view::npos || rest.find('\0') != std::string_view::npos ||
      rest.find('%') != std::string_view::npos)
    return std::nullopt;
  // Every segment a plain name: no "", ".", ".." or hidden file.
  size_t start = 0;
  // The bound includes the end of the text so that a trailing slash is seen as an empty last
  // segment: "a/" continues at 2, which equals its size, and is refused.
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

bool accepts_coding(std::string_view accept_encoding, std::string_view coding) {
  // The coding's own entry decides; without one, "*" does; q=0 (0, 0.0, 0.000) refuses.
  std::optional<bool> named, any;
  size_t start = 0;
  while (start < accept_encoding.size()) {
    size_t comma = accept_encoding.find(',', start);
    std::string_view item =
        accept_encoding.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    std::string_view name = item.substr(0, item.find(';'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    bool ok = true;
    size_t q = item.find("q=");
    if (q != std::string_view::npos) {
      std::string_view value = item.substr(q + 2);
      // A weight is zero when it starts with 0 and holds nothing but zeros and dots: "0.000"
      // refuses, "0.5" accepts. Weights are not ranked against each other.
      ok = !(value.substr(0, 1) == "0" && value.find_first_not_of("0.", 0) == std::string_view::npos);
    }
    // The first entry for a name counts and later repeats are ignored.
    if (name == coding && !named) named = ok;
    if (name == "*" && !any) any = ok;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // For "gzip;q=0, *" gzip is refused by its own entry while br is accepted through the star. An
  // empty header accepts neither.
  return named ? *named : any.value_or(false);
}

bool accepts_gzip(std::string_view accept_encoding) {
  return accepts_coding(accept_encoding, "gzip");
}

// Both paths are resolved through symbolic links and then compared component by component, so
// /srv/app2 does not pass as being inside /srv/app. The root itself does not count as inside, and
// a path that cannot be resolved is refused.
bool WebAppFiles::inside_root(const std::filesystem::path& file) {
  std::error_code ec;
  const auto root = std::filesystem::canonical(root_, ec);
  if (ec) return false;
  const auto real = std::filesystem::canonical(file, ec);
  if (ec) return false;
  auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return r == root.end() && f != real.end();
}

// The packed twin NAME.br or NAME.gz made at build time: used while it is a file of the folder
// at least as new as the file itself (an older one is left over from an earlier build).
WebAppFiles::Twin WebAppFiles::twin(const std::filesystem::path& file, const struct stat& of, const char* suffix) {
  Twin t;
  t.path = file;
  t.path += suffix;
  struct stat st {};
  // Each early return leaves the signature empty, which is how get() knows that there is no twin
  // to use.
  if (::stat(t.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return t;
  const bool newer = st.st_mtim.tv_sec > of.st_mtim.tv_sec ||
                     (st.st_mtim.tv_sec == of.st_mtim.tv_sec && st.st_mtim.tv_nsec >= of.st_mtim.tv_nsec);
  // A twin that is not smaller than the file saves nothing and is passed over.
  if (!newer || st.st_size >= of.st_size || !inside_root(t.path)) return t;
  std::ostringstream sig;
  // Size and time identify this build of the twin. get() compares them with the cached ones, so
  // replacing just the twin also makes it reload.
  sig << st.st_size << '-' << st.st_mtim.tv_sec << '-' << st.st_mtim.tv_nsec;
  t.signature = sig.str();
  return t;
}

// Checks the name, then the file on disk, answers 304 if the client's copy is current, and
// otherwise takes the bytes from the cache or loads them. The file is examined on each request, so
// a new build shows without a restart.
WebAppReply WebAppFiles::get(std::string_view path, std::string_view accept_encoding, std::string_view if_none_match) {
  WebAppReply r;
  auto file = web_app_file(path);
  if (!file) return r;
  const std::filesystem::path p = root_ / file->relative;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !inside_root(p)) return r;
  std::ostringstream tag;
  // The tag is made from size and modification time, in hex, without reading the content: 256
  // bytes changed at second 16 give "100-10-0".
  tag << '"' << std::hex << st.st_size << '-' << st.st_mtim.tv_sec << '-' << st.st_mtim.tv_nsec << '"';
  const std::string etag = tag.str();
  r.headers["Cache-Control"] = file->cache_control;
  r.headers["ETag"] = etag;
  r.headers["Content-Type"] = file->mime;
  r.headers["X-Content-Type-Options"] = "nosniff";
  // Sent even when the plain form goes out, so that shared caches keep the answers for different
  // Accept-Encoding values apart.
  if (file->compressible) r.headers["Vary"] = "Accept-Encoding";
  // A substring search finds the tag in a list or behind a W/ prefix. The quotes are part of the
  // tag, so a piece of a longer one does not match.
  if (!if_none_match.empty() && if_none_match.find(etag) != std::string_view::npos) {
    r.status = 304;
    return r;
  }
  // For types that are not compressible both signatures stay empty, and so equal the empty ones
  // stored in the cache.
  Twin br, gz;
  if (file->compressible) {
    br = twin(p, st, ".br");
    gz = twin(p, st, ".gz");
  }
  std::shared_ptr<const std::string> plain, packed_gzip, packed_br;
  {
    // The lock covers the lookup alone. The copied pointers keep the bytes alive even if another
    // request replaces the entry while this reply is being sent.
    std::lock_guard lock(mutex_);
    auto it = cache_.find(file->relative);
    if (it != cache_.end() && it->second.etag == etag && it->second.br_signature == br.signature &&
        it->second.gzip_signature == gz.signature) {
      plain = it->second.plain;
      packed_gzip = it->second.gzip;
      packed_br = it->second.br;
    }
  }
  // Reading and compressing run without the lock, so other files are not held up. Two requests may
  // load the same file at once; the later one simply overwrites the entry.
  if (!plain) {
    auto bytes = read_file(p);
    if (!bytes) return r;
    plain = std::make_shared<const std::string>(std::move(*bytes));
    if (!br.signature.empty()) {
      if (auto b = read_file(br.path)) packed_br = std::make_shared<const std::string>(std::move(*b));
    }
    if (!gz.signature.empty()) {
      if (auto g = read_file(gz.path)) packed_gzip = std::make_shared<const std::string>(std::move(*g));
    }
    // Without a usable .gz twin the file is compressed here, once per cached version, and the
    // result is kept only if it is smaller. Brotli has no such fallback and comes from its twin
    // alone.
    if (file->compressible && !packed_gzip) {
      std::string z = gzip(*plain);
      if (!z.empty() && z.size() < plain->size()) packed_gzip = std::make_shared<const std::string>(std::move(z));
    }
    std::lock_guard lock(mutex_);
    // There is one entry per file name, so a new version replaces the old one instead of piling up
    // beside it.
    cache_[file->relative] = Cached{etag, br.signature, gz.signature, plain, packed_gzip, packed_br};
  }
  r.status = 200;
  // Brotli goes first whenever the client accepts it, even if the client gave gzip a higher
  // weight.
  if (packed_br && accepts_coding(accept_encoding, "br")) {
    r.body = packed_br;
    r.headers["Content-Encoding"] = "br";
  } else if (packed_gzip && accepts_gzip(accept_encoding)) {
    r.body = packed_gzip;
    r.headers["Content-Encoding"] = "gzip";
  } else {
    r.body = plain;
  }
  return r;
}

}  // namespace jr::server
