// The desktop's blob store on files.
#include "platform/desktop/blob_store.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace jr::platform::desktop {

namespace fs = std::filesystem;

DirBlobStore::DirBlobStore(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  // The error code keeps the constructor from throwing; without the folder, write() returns false
  // and names() returns nullopt.
  fs::create_directories(folder_, ec);
}

std::string DirBlobStore::path(const std::string& name) const {
  return (fs::path(folder_) / name).string();
}

std::optional<std::vector<uint8_t>> DirBlobStore::read(const std::string& name) {
  std::ifstream in(path(name), std::ios::binary);
  // A blob that is missing or can't be opened gives nullopt, while an empty file gives an empty
  // vector.
  if (!in) return std::nullopt;
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

bool DirBlobStore::write(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string final_path = path(name);
  // Same folder, so the rename stays on one file system; process 412 writes "a" as "a.tmp412",
  // apart from another process's copy.
  const std::string tmp = final_path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Pushes out buffered bytes so that a failed write shows in the check below, before the old
    // blob is replaced.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);  // a full disk leaves no half file behind
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, final_path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

std::optional<std::vector<std::string>> DirBlobStore::names() {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(it->path().filename().string());
  // An error opening or advancing the listing discards the partial list, so an empty vector means
  // no regular files were found.
  if (ec) return std::nullopt;
  return out;
}

void DirBlobStore::remove(const std::string& name) {
  std::error_code ec;
  fs::remove(path(name), ec);
}

}  // namespace jr::platform::desktop
