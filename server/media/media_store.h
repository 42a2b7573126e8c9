// Where joke MP3s live: published files under media/<edition path>/<id>.mp3, the only place the
// web server reads from; pending and hidden ones under media/held/, out of reach until approved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jr::server {

class MediaStore {
 public:
  explicit MediaStore(std::filesystem::path root);

  // Writes atomically (temporary file, then rename). False when the disk refuses.
  bool put(std::string_view edition_path, int64_t id, std::string_view mp3, bool published);
  // Moves a file between the published and the held place; true when it is where it should be.
  bool publish(std::string_view edition_path, int64_t id);
  bool hold(std::string_view edition_path, int64_t id);
  void remove(std::string_view edition_path, int64_t id);

  // The published file of a joke, read whole; nullopt when there is none.
  std::optional<std::string> read_published(std::string_view edition_path, int64_t id) const;
  std::filesystem::path published_path(std::string_view edition_path, int64_t id) const;
  std::filesystem::path held_path(int64_t id) const;
  // Bytes of all held files (pending and hidden jokes) together.
  uint64_t held_bytes() const;

 private:
  std::filesystem::path root_;
};

}  // namespace jr::server
