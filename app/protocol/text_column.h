// A list of texts held as spans of shared bytes: the texts of a reply are views into its one
// copy, texts set afterwards go into the column's own bytes. Copies share the reply's bytes and
// the list of spans too, until one of them changes (a filter's snapshot costs nothing); a
// filtered column reads the spans it shares through a list of the kept positions, one list for
// all the columns filtered together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jr::app {

class TextColumn {
 public:
  using Bytes = std::shared_ptr<const std::string>;
  // The longest bytes a column can name spans of (and the most it holds of its own).
  static constexpr size_t kMaxBytes = (size_t{1} << 31) - 1;

  TextColumn() = default;
  TextColumn(std::initializer_list<std::string_view> texts) { assign(texts); }
  TextColumn(const std::vector<std::string>& texts);  // NOLINT: a list of texts is a column
  TextColumn& operator=(std::initializer_list<std::string_view> texts) {
    assign(texts);
    return *this;
  }

  size_t size() const { return rows_ ? rows_->size() : cells_ ? cells_->size() : 0; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](size_t p) const { return view((*cells_)[rows_ ? (*rows_)[p] : p]); }
  // The text at p, or "" past the end.
  std::string_view at_or_empty(size_t p) const { return p < size() ? (*this)[p] : ""; }

  // Spans named by push_span are of these bytes from here on (a column names one reply's).
  void share(const Bytes& bytes);
  // Appends the span [offset, offset + length) of the shared bytes; false (nothing appended)
  // when the span is not inside them.
  bool push_span(size_t offset, size_t length);
  // Appends a text of the column's own.
  void push_back(std::string_view text);
  void emplace_back() { push_back({}); }
  // Replaces the text at p (0 <= p < size()) with a text of the column's own.
  void set(size_t p, std::string_view text);
  void clear();
  void reserve(size_t n) { cells().reserve(n); }
  // Cuts the column to n texts, or makes it n long with empty texts.
  void resize(size_t n);
  // Keeps the entries p with p >= drop.size() or !drop[p], in their order (entry 0 always).
  void keep_unmarked(const std::vector<char>& drop) { keep_unmarked({this}, drop); }
  // The same for parallel columns at once (each by its own positions; a shorter one keeps what
  // it has). A column whose spans no copy shares is compacted in place; the others read their
  // spans through one list of the kept positions for all the columns that read the same
  // positions now (4 bytes a kept entry, not a copy of each column's spans).
  static void keep_unmarked(const std::vector<TextColumn*>& columns, const std::vector<char>& drop);

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const TextColumn* c, size_t p) : c_(c), p_(p) {}
    std::string_view operator*() const { return (*c_)[p_]; }
    std::string_view operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() { return ++p_, *this; }
    const_iterator operator++(int) { return {c_, p_++}; }
    const_iterator& operator--() { return --p_, *this; }
    const_iterator operator--(int) { return {c_, p_--}; }
    const_iterator& operator+=(difference_type n) {
      p_ = static_cast<size_t>(static_cast<difference_type>(p_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.p_) - static_cast<difference_type>(b.p_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.p_ == b.p_;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) {
      return a.p_ != b.p_;
    }
    friend bool operator<(const const_iterator& a, const const_iterator& b) { return a.p_ < b.p_; }
    friend bool operator>(const const_iterator& a, const const_iterator& b) { return b < a; }
    friend bool operator<=(const const_iterator& a, const const_iterator& b) { return !(b < a); }
    friend bool operator>=(const const_iterator& a, const const_iterator& b) { return !(a < b); }
    size_t position() const { return p_; }

   private:
    const TextColumn* c_ = nullptr;
    size_t p_ = 0;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  // Removes the entry at `at`.
  void erase(const_iterator at);

  // The same texts in the same order (wherever their bytes are).
  friend bool operator==(const TextColumn& a, const TextColumn& b);
  friend bool operator!=(const TextColumn& a, const TextColumn& b) { return !(a == b); }
  friend bool operator==(const TextColumn& a, const std::vector<std::string>& b);
  friend bool operator==(const std::vector<std::string>& b, const TextColumn& a) { return a == b; }

 private:
  // A text: `length` bytes at `offset` of the shared bytes, or of the own bytes when the top
  // bit of `length` is set.
  struct Span {
    uint32_t offset = 0, length = 0;
  };
  static constexpr uint32_t kOwn = uint32_t{1} << 31;
  std::string_view view(Span s) const {
    if (s.length & kOwn) return std::string_view(own_).substr(s.offset, s.length & ~kOwn);
    return std::string_view(*shared_).substr(s.offset, s.length);
  }
  Span own_span(std::string_view text);
  // The spans to change: this column's alone, by position (a copy sharing them gets its own
  // first; a list of kept positions is resolved into spans of its own).
  std::vector<Span>& cells();
  void assign(std::initializer_list<std::string_view> texts);

  Bytes shared_;
  std::string own_;
  std::shared_ptr<std::vector<Span>> cells_;
  // When set, entry p is (*cells_)[(*rows_)[p]]: the positions a filter kept.
  std::shared_ptr<const std::vector<uint32_t>> rows_;
};

// Prints a column as its texts (test failures).
std::ostream& operator<<(std::ostream& os, const TextColumn& c);

}  // namespace jr::app
