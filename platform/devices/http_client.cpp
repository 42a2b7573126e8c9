// Percent-encoding for form posts and query parts, byte by byte over UTF-8 text.
#include "platform/devices/http_client.h"

namespace jr::platform {
namespace {

// Two encoders share one byte test and one hex table but differ in what they leave alone:
// form_encode writes a space as + and keeps *, while url_encode_component writes %20 and keeps ~.
// Their outputs are not interchangeable.
constexpr char kHex[] = "0123456789ABCDEF";

bool is_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void append_form_encoded(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (is_alnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      // The high four bits come first: byte 0xC3 splits into 12 and 3, giving %C3.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
}

}  // namespace

std::string form_encode(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Each pair writes at least its =, so out is empty only before the first pair, even when a
    // name and value are both empty.
    if (!out.empty()) out.push_back('&');
    append_form_encoded(out, name);
    out.push_back('=');
    append_form_encoded(out, value);
  }
  return out;
}

std::string url_encode_component(std::string_view text) {
  // RFC 3986 unreserved characters stay; every other byte is %XX.
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (is_alnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace jr::platform
