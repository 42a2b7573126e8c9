// The edition's Facebook page slug ("Name-Words-1234567890"): its numeric page id, used by the
// page likes and the shares, and the share hashtag made from its name words.
#pragma once

#include <string>
#include <string_view>

namespace jr::app {

// The part after the first hyphen at or after index 9, up to index 50 (not included); the
// first 50 characters when no hyphen lies at or after index 9 (a bare numeric slug).
std::string page_numeric_id(std::string_view slug);

// "#" + the name part (before that hyphen) without its first hyphen, in lower case.
// A slug with no hyphen from index 9 on takes its name part from before its last hyphen
// (none: the whole slug), so a short one-word name still gives "#name".
std::string page_hashtag(std::string_view slug);

}  // namespace jr::app
