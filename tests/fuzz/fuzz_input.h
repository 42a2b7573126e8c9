// Reads a fuzzer's bytes as the pieces a harness needs: numbers in a range, a length-prefixed
// text, or the rest. Reading past the end gives zeros and empty texts, so every input means
// something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace jr::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A number in [0, n) from one byte (n <= 256).
  int below(int n) { return n <= 0 ? 0 : byte() % n; }
  // A text of up to 255 bytes: one length byte, then that many bytes.
  std::string text() {
    const size_t n = byte();
    const size_t take = n < size_ - pos_ ? n : size_ - pos_;
    std::string s(reinterpret_cast<const char*>(data_ + pos_), pos_ < size_ ? take : 0);
    pos_ += s.size();
    return s;
  }
  // Everything up to the next `sep` (consumed), or the rest.
  std::string until(char sep) {
    std::string s;
    while (pos_ < size_ && static_cast<char>(data_[pos_]) != sep)
      s += static_cast<char>(data_[pos_++]);
    if (pos_ < size_) ++pos_;
    return s;
  }
  std::string_view rest() {
    std::string_view v(reinterpret_cast<const char*>(data_ + pos_),
                       pos_ < size_ ? size_ - pos_ : 0);
    pos_ = size_;
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace jr::fuzz
