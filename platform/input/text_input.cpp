// Typing into an input control: code-point counting and the allowed-set / length filter that
// every platform applies before the app sees a key.
#include "platform/input/text_input.h"

namespace jr::platform {
namespace {

// Length in bytes of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not
// one (a stray continuation byte, a cut sequence, an overlong or surrogate form).
size_t sequence_length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  size_t len = 0;
  uint32_t cp = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return len;
}

// True when the code point `ch` (one well-formed sequence) is one of allowed's code points.
bool in_set(std::string_view allowed, std::string_view ch) {
  for (size_t i = 0; i < allowed.size();) {
    size_t len = sequence_length(allowed, i);
    if (len == 0) {
      ++i;
      continue;
    }
    if (allowed.substr(i, len) == ch) return true;
    i += len;
  }
  return false;
}

// Code points of text, counted no further than `limit`.
size_t utf8_length_up_to(std::string_view text, size_t limit) {
  size_t count = 0;
  for (size_t i = 0; i < text.size() && count < limit; ++count) {
    size_t len = sequence_length(text, i);
    i += len == 0 ? 1 : len;
  }
  return count;
}

}  // namespace

size_t utf8_sequence_length(std::string_view text, size_t i) {
  return sequence_length(text, i);
}

size_t utf8_length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    size_t len = sequence_length(text, i);
    i += len == 0 ? 1 : len;
  }
  return count;
}

size_t type_into(Control& input, std::string_view typed) {
  size_t refused = 0;
  // Counted only as far as the limit: a key typed into a long text costs no pass over it.
  const size_t limit = input.max_chars > 0 ? static_cast<size_t>(input.max_chars) : 0;
  size_t length = limit > 0 ? utf8_length_up_to(input.text, limit) : 0;
  for (size_t i = 0; i < typed.size();) {
    size_t len = sequence_length(typed, i);
    if (len == 0) {  // a malformed byte never enters the text
      ++refused;
      ++i;
      continue;
    }
    std::string_view ch = typed.substr(i, len);
    i += len;
    const bool full = limit > 0 && length >= limit;
    if (full || (!input.allowed.empty() && !in_set(input.allowed, ch))) {
      ++refused;
      continue;
    }
    input.text.append(ch);
    ++length;
  }
  return refused;
}

void backspace(Control& input) {
  std::string& t = input.text;
  if (t.empty()) return;
  // Step back over up to three continuation bytes to the lead byte of the last character.
  size_t start = t.size() - 1;
  for (int k = 0; k < 3 && start > 0 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80;
       ++k) {
    --start;
  }
  if (sequence_length(t, start) == t.size() - start) {
    t.erase(start);
  } else {
    t.pop_back();  // not a whole character: drop one byte
  }
}

}  // namespace jr::platform
