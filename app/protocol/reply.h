// A server reply: the line split at "|" into fields, and typed reading of one field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jr::app {

// Splits at every "|"; "" gives one empty field, "a|" gives "a" and "".
std::vector<std::string> split_fields(std::string_view text, char sep = '|');

// Into an int: a decimal number cut toward zero ("17.9" -> 17, "-2.5" -> -2, "1e3" -> 1000);
// a text that is no number gives 0; out-of-range numbers saturate.
int read_int(std::string_view text);
// Into a real: a text that is no number gives NaN.
double read_real(std::string_view text);
// Column 0 of a joke: rank before the first ".", id after it ("17.403" -> "17", "403").
std::string rank_part(std::string_view column0);
std::string id_part(std::string_view column0);
// Decimal form of a number as this app writes ids and counts: whole numbers without a
// fraction ("403"), others in shortest form, NaN as "NaN".
std::string number_text(double v);

// Thrown when a reply's handling needs a field the reply does not have; the dispatcher stops
// the handling there and keeps what the earlier steps did.
struct MissingField : std::runtime_error {
  explicit MissingField(size_t field)
      : std::runtime_error("reply field " + std::to_string(field) + " missing"), index(field) {}
  size_t index;
};

// A reply's fields: the reply's bytes held once and where each field starts in them; the joke
// list's texts are views into the same bytes. A reply of 2 GiB or more is held as one empty
// field (no reply kind matches it).
class ReplyFields {
 public:
  using Bytes = std::shared_ptr<const std::string>;
  ReplyFields() = default;
  explicit ReplyFields(std::string text);
  // Fields given one by one (none may hold "|").
  ReplyFields(std::initializer_list<std::string_view> fields);
  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  std::string_view operator[](size_t i) const {
    return std::string_view(*bytes_).substr(starts_[i], starts_[i + 1] - 1 - starts_[i]);
  }
  size_t offset(size_t i) const { return starts_[i]; }  // where field i starts in bytes()
  const Bytes& bytes() const { return bytes_; }
  // The reply as received: the fields joined by "|".
  const std::string& text() const;
  friend bool operator==(const ReplyFields& a, const std::vector<std::string>& b);

 private:
  void split();
  Bytes bytes_;
  std::vector<uint32_t> starts_;  // field i is [starts_[i], starts_[i + 1] - 1)
};
std::ostream& operator<<(std::ostream& os, const ReplyFields& f);

// Read access to a reply's fields (the dispatcher hands it to each handler) that stops the
// handling at the first missing field.
class ReplyReader {
 public:
  explicit ReplyReader(const ReplyFields& fields) : fields_(fields) {}
  std::string at(size_t i) const { return std::string(view(i)); }
  std::string_view view(size_t i) const {
    if (i >= fields_.size()) throw MissingField(i);
    return fields_[i];
  }
  int int_at(size_t i) const { return read_int(view(i)); }
  double real_at(size_t i) const { return read_real(view(i)); }
  size_t size() const { return fields_.size(); }
  const ReplyFields& fields() const { return fields_; }

 private:
  const ReplyFields& fields_;
};

}  // namespace jr::app
