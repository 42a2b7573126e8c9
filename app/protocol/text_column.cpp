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

std::vector<TextColumn::Span>& TextColumn::cells() {
  if (!cells_)
    cells_ = std::make_shared<std::vector<Span>>();
  else if (cells_.use_count() > 1)
    cells_ = std::make_shared<std::vector<Span>>(*cells_);
  return *cells_;
}

void TextColumn::share(const Bytes& bytes) {
  if (shared_ == bytes) return;  // (once per joke of a fill: no count taken)
  // Texts already named in other bytes keep theirs: they move into the own bytes.
  if (shared_ && !empty())
    for (auto& s : cells())
      if (!(s.length & kOwn)) s = own_span(view(s));
  shared_ = bytes;
}

bool TextColumn::push_span(size_t offset, size_t length) {
  if (!shared_ || shared_->size() > kMaxBytes || offset > shared_->size() ||
      length > shared_->size() - offset)
    return false;
  cells().push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(length)});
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
  const Span s = own_span(text);
  cells().push_back(s);
}

void TextColumn::set(size_t p, std::string_view text) {
  if (p >= size()) throw std::out_of_range("text column: no entry " + std::to_string(p));
  if ((*this)[p] == text) return;
  const Span s = own_span(text);
  cells().at(p) = s;
}

void TextColumn::clear() {
  cells_.reset();
  own_.clear();
  shared_.reset();
}

void TextColumn::resize(size_t n) {
  cells().resize(n, Span{0, kOwn});  // new entries empty
}

void TextColumn::keep_unmarked(const std::vector<char>& drop) {
  if (empty()) return;
  const std::vector<Span>& from = *cells_;
  auto keep = [&drop](size_t r) { return r >= drop.size() || !drop[r]; };
  if (cells_.use_count() > 1) {
    // Shared with a copy (a filter's snapshot): the kept spans go into a list of their own.
    auto kept = std::make_shared<std::vector<Span>>();
    size_t n = 1;
    for (size_t r = 1; r < from.size(); ++r) n += keep(r) ? 1 : 0;
    kept->reserve(n);
    kept->push_back(from[0]);
    for (size_t r = 1; r < from.size(); ++r)
      if (keep(r)) kept->push_back(from[r]);
    cells_ = std::move(kept);
    return;
  }
  std::vector<Span>& l = *cells_;
  size_t w = 1;
  for (size_t r = 1; r < l.size(); ++r)
    if (keep(r)) l[w++] = l[r];
  l.resize(w);
}

void TextColumn::erase(const_iterator at) {
  auto& l = cells();
  l.erase(l.begin() + static_cast<std::ptrdiff_t>(at.position()));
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
