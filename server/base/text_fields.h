// Small pure helpers for the "|"-separated protocol: splitting, strict numbers, cleaning texts,
// case folding for search and LIKE escaping. No I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jr::server {

// Splits at every "|"; "a||b" gives {"a", "", "b"}; "" gives {""}.
std::vector<std::string> split_fields(std::string_view text, char sep = '|');

// Decimal digits only (no sign, no spaces), at most 18 of them; anything else is nullopt.
std::optional<int64_t> parse_id(std::string_view text);

// A decimal number as the app writes it ("1.15", "37", "-2"); nullopt for anything else.
std::optional<double> parse_number(std::string_view text);

// The one rule for every text that is stored or sent back: makes a user text safe for a reply
// field. Invalid UTF-8 is repaired (each byte that is not part of a well-formed sequence, which
// includes overlong forms, surrogates and values past U+10FFFF, becomes U+FFFD), "|" becomes "/",
// control characters become spaces, surrounding spaces are trimmed, and the result is cut to
// max_chars code points.
std::string clean_field(std::string_view text, size_t max_chars);

// Invalid sequences replaced by U+FFFD, byte by byte; valid text comes back unchanged.
std::string repair_utf8(std::string_view text);
bool is_valid_utf8(std::string_view text);

// Number of UTF-8 code points (invalid bytes count as one each).
size_t utf8_length(std::string_view text);

// Lower-cases ASCII and the Latin letters of the editions' languages (Latin-1 and
// Latin Extended-A, where upper and lower case sit side by side), for case-insensitive search.
std::string fold_case(std::string_view text);

// Escapes "\", "%" and "_" with "\" so the text matches itself only in LIKE ... ESCAPE '\'.
std::string escape_like(std::string_view text);

// "YYYY-MM-DD" in UTC for a Unix time.
std::string format_date(int64_t unix_seconds);
// A Unix time in UTC by a strftime format (at most 63 characters out).
std::string format_utc(int64_t unix_seconds, const char* format);

}  // namespace jr::server
