// Media files (see media_store.h). Paths are built from a fixed edition segment and a number
// only, so no request text ever reaches the file system.
#include "server/media/media_store.h"

#include <fstream>
#include <system_error>

namespace jr::server {

namespace fs = std::filesystem;

// Keeps each MP3 either under its edition's data folder or in one shared held folder, so whether
// it is published depends only on where the file lies. Writing picks one of the two places,
// publishing and holding rename between them, and removal clears both. Only the root path is kept
// in memory; the rest is looked up on disk at each call.
MediaStore::MediaStore(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  fs::create_directories(root_ / "held", ec);
}

fs::path MediaStore::published_path(std::string_view edition_path, int64_t id) const {
  return root_ / std::string(edition_path) / "data" / (std::to_string(id) + ".mp3");
}

fs::path MediaStore::held_path(int64_t id) const {
  return root_ / "held" / (std::to_string(id) + ".mp3");
}

bool MediaStore::put(std::string_view edition_path, int64_t id, std::string_view mp3, bool published) {
  fs::path target = published ? published_path(edition_path, id) : held_path(id);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // The temporary file sits beside its target (42.mp3.tmp next to 42.mp3), so the rename stays
  // within one folder.
  fs::path tmp = target;
  tmp += ".tmp";
  bool written = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
      // Buffered bytes may reach the disk only at the close, so the failure check has to follow
      // it.
      out.close();
      written = !out.fail();
    }
  }
  // A file cut short (a full disk) is never left behind, under either name.
  if (!written) {
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, target, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

namespace {
bool move_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // A file already at the destination counts as moved, so a repeated publish or hold reports true.
  if (fs::exists(to, ec)) return true;
  fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
  return !ec;
}
}  // namespace

bool MediaStore::publish(std::string_view edition_path, int64_t id) {
  return move_file(held_path(id), published_path(edition_path, id));
}

bool MediaStore::hold(std::string_view edition_path, int64_t id) {
  return move_file(published_path(edition_path, id), held_path(id));
}

void MediaStore::remove(std::string_view edition_path, int64_t id) {
  std::error_code ec;
  fs::remove(published_path(edition_path, id), ec);
  fs::remove(held_path(id), ec);
}

std::optional<std::string> MediaStore::read_published(std::string_view edition_path, int64_t id) const {
  std::ifstream in(published_path(edition_path, id), std::ios::binary);
  if (!in) return std::nullopt;
  std::string data;
  in.seekg(0, std::ios::end);
  auto size = in.tellg();
  if (size < 0) return std::nullopt;
  data.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(data.data(), size);
  // A short read gives nullopt, not part of a file; an empty file gives an empty string.
  if (!in) return std::nullopt;
  return data;
}

uint64_t MediaStore::held_bytes() const {
  std::error_code ec;
  uint64_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(held_path(0).parent_path(), ec))
    if (entry.is_regular_file(ec)) {
      // A file can vanish after being listed; file_size then returns a huge error value, which
      // must not be added.
      uint64_t n = entry.file_size(ec);
      if (!ec) total += n;
    }
  return total;
}

}  // namespace jr::server
