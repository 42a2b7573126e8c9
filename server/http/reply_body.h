// A reply's text as a row of pieces. Pieces shared between replies (the formatted joke list of an
// edition) are held by pointer, never copied, and carry their deflated form made once, so the
// gzip reply is assembled from ready blocks plus the few bytes that belong to one listener.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jr::server {

// Raw deflate blocks ending on a byte boundary (a sync flush, no final block), so pieces made
// apart from each other can follow each other in one stream; with the CRC-32 and length of the
// text they stand for.
struct DeflatedPiece {
  std::string blocks;
  uint32_t crc = 0;
  uint64_t size = 0;
  uint32_t shift = 0;  // zlib's operator that moves a CRC past `size` bytes (crc32_combine_gen)
};
DeflatedPiece deflate_piece(std::string_view text);  // compressed (zlib level 6)
DeflatedPiece stored_piece(std::string_view text);   // stored blocks: cheap for a few bytes

// A text and, when it is worth it, its deflated form.
struct SharedText {
  std::string text;
  DeflatedPiece deflated;
};
std::shared_ptr<const SharedText> make_shared_text(std::string text);  // deflates texts of 1 KB and more

// What goes on the wire: views into buffers that the owners keep alive.
struct WireBody {
  std::vector<std::shared_ptr<const void>> owners;
  std::vector<std::string_view> views;
  uint64_t size = 0;
};

class ReplyBody {
 public:
  ReplyBody() = default;
  ReplyBody(std::string text) { add(std::move(text)); }          // NOLINT: a plain text is a body of one piece
  ReplyBody(const char* text) : ReplyBody(std::string(text)) {}  // NOLINT
  void add(std::string text);
  void add(std::shared_ptr<const std::string> text);  // held, not copied
  void add(std::shared_ptr<const SharedText> shared);
  uint64_t size() const { return size_; }
  std::string text() const;  // the whole text, joined
  // The text as it is, or as one gzip member (RFC 1952) made of the pieces' deflate blocks.
  WireBody plain() const;
  WireBody gzip() const;

 private:
  struct Piece {
    std::shared_ptr<const std::string> own;
    std::shared_ptr<const SharedText> shared;
    std::string_view text() const { return own ? std::string_view(*own) : std::string_view(shared->text); }
  };
  std::vector<Piece> pieces_;
  uint64_t size_ = 0;
};

}  // namespace jr::server
