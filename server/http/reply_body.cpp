// Reply pieces and their gzip form (see reply_body.h). Every deflated piece ends with a sync
// flush, so it is byte-aligned and not final; the member ends with an empty final block, the
// CRC-32 of the whole text (combined from the pieces') and its length.
#include "server/http/reply_body.h"

#include <zlib.h>

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace jr::server {

namespace {
constexpr size_t kDeflateFrom = 1024;  // shorter texts go as stored blocks

uint32_t crc_of(std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes at most uInt bytes at a time.
  while (!text.empty()) {
    auto n = static_cast<uInt>(std::min<size_t>(text.size(), 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), n);
    text.remove_prefix(n);
  }
  return static_cast<uint32_t>(crc);
}

void put_le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

DeflatedPiece stored_piece(std::string_view text) {
  DeflatedPiece p;
  p.crc = crc_of(text);
  p.size = text.size();
  p.shift = static_cast<uint32_t>(crc32_combine_gen64(static_cast<z_off64_t>(text.size())));
  do {
    size_t n = std::min<size_t>(text.size(), 65535);
    auto len = static_cast<uint16_t>(n);
    auto nlen = static_cast<uint16_t>(~len);
    p.blocks.push_back('\0');  // not final, stored; the rest of the byte is padding
    p.blocks.push_back(static_cast<char>(len & 0xFF));
    p.blocks.push_back(static_cast<char>(len >> 8));
    p.blocks.push_back(static_cast<char>(nlen & 0xFF));
    p.blocks.push_back(static_cast<char>(nlen >> 8));
    p.blocks.append(text.substr(0, n));
    text.remove_prefix(n);
  } while (!text.empty());
  return p;
}

DeflatedPiece deflate_piece(std::string_view text) {
  DeflatedPiece p;
  p.crc = crc_of(text);
  p.size = text.size();
  p.shift = static_cast<uint32_t>(crc32_combine_gen64(static_cast<z_off64_t>(text.size())));
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  p.blocks.resize(deflateBound(&z, static_cast<uLong>(text.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(p.blocks.data());
  z.avail_out = static_cast<uInt>(p.blocks.size());
  int rc = deflate(&z, Z_SYNC_FLUSH);
  size_t used = p.blocks.size() - z.avail_out;
  deflateEnd(&z);
  if (rc != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate");
  p.blocks.resize(used);
  return p;
}

std::shared_ptr<const SharedText> make_shared_text(std::string text) {
  auto s = std::make_shared<SharedText>();
  s->text = std::move(text);
  s->deflated = s->text.size() >= kDeflateFrom ? deflate_piece(s->text) : stored_piece(s->text);
  return s;
}

void ReplyBody::add(std::string text) {
  if (text.empty()) return;
  size_ += text.size();
  pieces_.push_back({std::make_shared<const std::string>(std::move(text)), nullptr});
}

void ReplyBody::add(std::shared_ptr<const std::string> text) {
  if (!text || text->empty()) return;
  size_ += text->size();
  pieces_.push_back({std::move(text), nullptr});
}

void ReplyBody::add(std::shared_ptr<const SharedText> shared) {
  if (!shared || shared->text.empty()) return;
  size_ += shared->text.size();
  pieces_.push_back({nullptr, std::move(shared)});
}

std::string ReplyBody::text() const {
  std::string out;
  out.reserve(size_);
  for (const Piece& p : pieces_) out.append(p.text());
  return out;
}

WireBody ReplyBody::plain() const {
  WireBody w;
  for (const Piece& p : pieces_) {
    if (p.own)
      w.owners.push_back(p.own);
    else
      w.owners.push_back(p.shared);
    w.views.push_back(p.text());
  }
  w.size = size_;
  return w;
}

WireBody ReplyBody::gzip() const {
  WireBody w;
  auto own = std::make_shared<std::deque<std::string>>();           // stable addresses as it grows
  own->push_back(std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));  // no name, no time, unknown system
  w.views.push_back(own->back());
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t total = 0;
  for (const Piece& p : pieces_) {
    const DeflatedPiece* d = nullptr;
    if (p.shared) {
      w.owners.push_back(p.shared);
      d = &p.shared->deflated;
      w.views.push_back(d->blocks);
    } else {
      DeflatedPiece made = p.own->size() >= kDeflateFrom ? deflate_piece(*p.own) : stored_piece(*p.own);
      own->push_back(std::move(made.blocks));
      w.views.push_back(own->back());
      crc = crc32_combine_op(crc, made.crc, made.shift);
      total += made.size;
      continue;
    }
    // The shared piece's operator was made with it, once: the combine is a few table steps.
    crc = crc32_combine_op(crc, d->crc, d->shift);
    total += d->size;
  }
  std::string tail("\x03\x00", 2);  // an empty final block (fixed codes)
  put_le32(tail, static_cast<uint32_t>(crc));
  put_le32(tail, static_cast<uint32_t>(total & 0xFFFFFFFFu));
  own->push_back(std::move(tail));
  w.views.push_back(own->back());
  w.owners.push_back(own);
  for (auto v : w.views) w.size += v.size();
  return w;
}

}  // namespace jr::server
