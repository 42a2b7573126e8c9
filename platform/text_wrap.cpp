// Greedy line breaking in one pass over the text (see text_wrap.h).
#include "platform/text_wrap.h"

#include "platform/input/text_input.h"

namespace jr::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at s[i] and its length in bytes; a malformed byte reads as U+FFFD of 1 byte.
char32_t decode(std::string_view s, size_t i, size_t& len) {
  len = utf8_sequence_length(s, i);
  if (len == 0) {
    len = 1;
    return kReplacement;
  }
  const auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
  if (len == 1) return b(i);
  char32_t cp = b(i) & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (b(i + k) & 0x3Fu);
  return cp;
}

class Wrapper {
 public:
  Wrapper(std::string_view text, const WrapLimits& limits) : text_(text), limits_(limits) {}

  bool full() const { return lines_.size() >= limits_.max_lines; }

  void line_end(size_t at) {
    emit(at, width_);
    start_line(at + 1);
  }

  // A code point of width w at bytes [i, i + len) joins the current line.
  void add(char32_t cp, size_t i, size_t len, double w) {
    if (cp == ' ') {
      if (i == 0 || prev_ != ' ') {
        break_at_ = i;
        width_at_break_ = width_;
      }
      width_ += w;
      after_break_ = i + len;
      width_after_break_ = width_;
      prev_ = cp;
      return;
    }
    if (limits_.width > 0 && width_ + w > limits_.width && i > begin_) {
      if (break_at_ > begin_ && after_break_ <= i) {
        // Back to the last blank: the word begun after it moves to the next line.
        const double carried = width_ - width_after_break_;
        emit(break_at_, width_at_break_);
        start_line(after_break_);
        width_ = carried;
      }
      if (!full() && width_ + w > limits_.width && i > begin_) {
        // A word wider than a line: it breaks before this code point.
        emit(i, width_);
        start_line(i);
      }
    }
    width_ += w;
    prev_ = cp;
  }

  std::vector<TextLine> finish() {
    if (!full()) emit(text_.size(), width_);
    return std::move(lines_);
  }

  double width() const { return width_; }
  void clip(size_t end) { clip_end_ = end; }

 private:
  void emit(size_t end, double width) {
    if (clip_end_ != kNone) end = clip_end_;
    if (!full()) lines_.push_back({begin_, end, width});
  }
  void start_line(size_t begin) {
    begin_ = begin;
    width_ = 0;
    break_at_ = after_break_ = begin;
    width_at_break_ = width_after_break_ = 0;
    prev_ = 0;
    clip_end_ = kNone;
  }

  static constexpr size_t kNone = std::string_view::npos;
  std::string_view text_;
  const WrapLimits& limits_;
  std::vector<TextLine> lines_;
  size_t begin_ = 0, break_at_ = 0, after_break_ = 0;
  double width_ = 0, width_at_break_ = 0, width_after_break_ = 0;
  size_t clip_end_ = kNone;
  char32_t prev_ = 0;
};

}  // namespace

std::vector<TextLine> wrap_lines(std::string_view text, const WrapLimits& limits,
                                 const Advance& advance) {
  Wrapper w(text, limits);
  bool clipped = false;  // the rest of this unwrapped line is past clip_width
  for (size_t i = 0; i < text.size() && !w.full();) {
    if (text[i] == '\n') {
      w.line_end(i);
      clipped = false;
      ++i;
      continue;
    }
    if (clipped) {
      const size_t next = text.find('\n', i);
      i = next == std::string_view::npos ? text.size() : next;
      continue;
    }
    size_t len = 0;
    const char32_t cp = decode(text, i, len);
    w.add(cp, i, len, advance(cp));
    i += len;
    if (limits.width <= 0 && w.width() > limits.clip_width) {
      w.clip(i);  // the line ends after the code point that crossed the clip
      clipped = true;
    }
  }
  return w.finish();
}

}  // namespace jr::platform
