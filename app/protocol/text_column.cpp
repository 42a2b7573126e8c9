// The texts of a column as spans of a reply's shared bytes or of the column's own.
#include "app/protocol/text_column.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace jr::app {

// Each entry is an offset and length resolved at read time against either the reply's shared bytes
// or own_, so adding or replacing a text leaves the bytes of other entries alone. Changes to the
// entries go through cells(), which first makes the span list exclusive to this column; clear()
// and keep_unmarked() work on the lists directly. Bytes of replaced or erased texts stay in own_
// until clear().
TextColumn::TextColumn(const std::vector<std::string>& texts) {
  for (const auto& t : texts) push_back(t);
}

void TextColumn::assign(std::initializer_list<std::string_view> texts) {
  clear();
  for (auto t : texts) push_back(t);
}

std::vector<TextColumn::Span>& TextColumn::cells() {
  if (rows_) {
    auto flat = std::make_shared<std::vector<Span>>();
    flat->reserve(rows_->size());
    // Reads the old spans through the kept positions: rows {0, 2} over spans a, b, c give a, c.
    // rows_ must go once the flat list is in, or the positions would be applied twice.
    for (uint32_t r : *rows_) flat->push_back((*cells_)[r]);
    cells_ = std::move(flat);
    rows_.reset();
  } else if (!cells_)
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
  // Set last, because view() above still has to read the old bytes; a span records only shared or
  // own, not which shared bytes it meant.
  shared_ = bytes;
}

bool TextColumn::push_span(size_t offset, size_t length) {
  // Subtracting after the offset check cannot wrap: in 10 bytes, offset 8 with length 3 fails as 3
  // > 2. The size limit keeps a shared length clear of the kOwn bit.
  if (!shared_ || shared_->size() > kMaxBytes || offset > shared_->size() ||
      length > shared_->size() - offset)
    return false;
  cells().push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(length)});
  return true;
}

TextColumn::Span TextColumn::own_span(std::string_view text) {
  if (text.size() > kMaxBytes - own_.size())
    throw std::length_error("a text column holds at most 2 GiB of its own");
  // Taken before the append, while own_.size() is still the offset where the text will start.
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
  // Stored first, so a length_error leaves the entries as they were.
  const Span s = own_span(text);
  cells().push_back(s);
}

void TextColumn::set(size_t p, std::string_view text) {
  if (p >= size()) throw std::out_of_range("text column: no entry " + std::to_string(p));
  // An equal text neither grows own_ nor separates the spans from a copy's.
  if ((*this)[p] == text) return;
  const Span s = own_span(text);
  cells().at(p) = s;
}

void TextColumn::clear() {
  // Drops only this column's hold on the lists and bytes; copies keep theirs. push_span() then
  // fails until share() is called again.
  rows_.reset();
  cells_.reset();
  own_.clear();
  shared_.reset();
}

void TextColumn::resize(size_t n) {
  // The kOwn bit matters even at length 0: without it view() would dereference shared_, which may
  // be null.
  cells().resize(n, Span{0, kOwn});  // new entries empty
}

void TextColumn::keep_unmarked(const std::vector<TextColumn*>& columns,
                               const std::vector<char>& drop) {
  size_t n = 0;
  for (const TextColumn* c : columns) n = std::max(n, c->size());
  if (n == 0) return;
  auto keep = [&drop](size_t r) { return r >= drop.size() || !drop[r]; };
  std::vector<uint32_t> kept;  // positions kept, entry 0 first; a shorter column keeps a prefix
  kept.push_back(0);
  for (size_t r = 1; r < n; ++r)
    if (keep(r)) kept.push_back(static_cast<uint32_t>(r));
  // The kept positions as read through each list of positions the columns use now (none: the
  // spans' own positions), made once per list and length.
  struct Made {
    const std::vector<uint32_t>* through;
    size_t length;
    std::shared_ptr<const std::vector<uint32_t>> rows;
  };
  std::vector<Made> made;
  for (TextColumn* c : columns) {
    const size_t m = c->size();
    // Counts the kept positions below m: kept {0, 1, 3} gives a column of 3 entries count 2.
    const size_t count = static_cast<size_t>(
        std::lower_bound(kept.begin(), kept.end(), static_cast<uint32_t>(m)) - kept.begin());
    if (m == 0 || count == m) continue;
    if (!c->rows_ && c->cells_.use_count() == 1) {
      std::vector<Span>& l = *c->cells_;
      // Safe front to back, since kept[w] >= w: no span is overwritten before it is read.
      for (size_t w = 0; w < count; ++w) l[w] = l[kept[w]];
      l.resize(count);
      continue;
    }
    const std::vector<uint32_t>* through = c->rows_.get();
    // The length is part of the key because columns reading through the same list, or through
    // none, may still differ in length and so in count.
    auto it = std::find_if(made.begin(), made.end(), [through, m](const Made& x) {
      return x.through == through && x.length == m;
    });
    if (it == made.end()) {
      auto rows = std::make_shared<std::vector<uint32_t>>();
      rows->reserve(count);
      // Composes the two filters: through {0, 2, 5} with kept {0, 2} gives {0, 5}, positions in
      // the unfiltered spans.
      for (size_t w = 0; w < count; ++w) rows->push_back(through ? (*through)[kept[w]] : kept[w]);
      made.push_back({through, m, std::move(rows)});
      it = made.end() - 1;
    }
    c->rows_ = it->rows;
  }
}

void TextColumn::erase(const_iterator at) {
  // Resolves any filter first, so the iterator's position indexes the spans directly; `at` must
  // lie before end().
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
