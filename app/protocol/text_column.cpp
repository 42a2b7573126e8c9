// The texts of a column as spans of a reply's shared bytes or of the column's own.
#include "app/protocol/text_column.h"

#include <ostream>
#include <stdexcept>

namespace jr::app {

TextColumn::TextColumn(const std::vector<std::string>& texts) {
  for (const auto& t : texts) push_back(t);
}

void TextColumn::assign(std::initializer_list<std::string_view> texts) {
  clear();
  for (auto t : texts) push_back(t);
}

void TextColumn::share(const Bytes& bytes) {
  if (shared_ == bytes) return;  // (once per joke of a fill: no count taken)
  // Texts already named in other bytes keep theirs: they move into the own bytes.
  if (shared_)
    for (auto& s : cells_)
      if (!(s.length & kOwn)) s = own_span(view(s));
  shared_ = bytes;
}

bool TextColumn::push_span(size_t offset, size_t length) {
  if (!shared_ || shared_->size() > kMaxBytes || offset > shared_->size() ||
      length > shared_->size() - offset)
    return false;
  cells_.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(length)});
  return true;
}

TextColumn::Span TextColumn::own_span(std::string_view text) {
  if (text.size() > kMaxBytes - own_.size())
    throw std::length_error("a text column holds at most 2 GiB of its own");
  Span s{static_cast<uint32_t>(own_.size()), static_cast<uint32_t>(text.size()) | kOwn};
  const bool inside =
      !text.empty() && text.data() >= own_.data() && text.data() < own_.data() + own_.size();
  if (inside)
    own_.append(std::string(text));  // a text of this column's own bytes, which may move
  else
    own_.append(text);
  return s;
}

void TextColumn::push_back(std::string_view text) {
  cells_.push_back(own_span(text));
}

void TextColumn::set(size_t p, std::string_view text) {
  if ((*this)[p] == text) return;
  cells_.at(p) = own_span(text);
}

void TextColumn::clear() {
  cells_.clear();
  own_.clear();
  shared_.reset();
}

void TextColumn::resize(size_t n) {
  if (n <= cells_.size()) {
    cells_.resize(n);
    return;
  }
  while (cells_.size() < n) cells_.push_back({0, kOwn});  // empty
}

void TextColumn::keep_unmarked(const std::vector<char>& drop) {
  if (cells_.empty()) return;
  size_t w = 1;
  for (size_t r = 1; r < cells_.size(); ++r) {
    if (r < drop.size() && drop[r]) continue;
    cells_[w++] = cells_[r];
  }
  cells_.resize(w);
}

void TextColumn::erase(const_iterator at) {
  cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(at.position()));
}

bool operator==(const TextColumn& a, const TextColumn& b) {
  if (a.size() != b.size()) return false;
  for (size_t p = 0; p < a.size(); ++p)
    if (a[p] != b[p]) return false;
  return true;
}

bool operator==(const TextColumn& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t p = 0; p < a.size(); ++p)
    if (a[p] != b[p]) return false;
  return true;
}

std::ostream& operator<<(std::ostream& os, const TextColumn& c) {
  os << '{';
  for (size_t p = 0; p < c.size(); ++p) os << (p ? ", \"" : "\"") << c[p] << '"';
  return os << '}';
}

}  // namespace jr::app
