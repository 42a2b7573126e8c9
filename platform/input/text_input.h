// Typing into an input control: the filter every platform applies before the app sees a key.
#pragma once

#include <string>
#include <string_view>

#include "platform/control.h"

namespace jr::platform {

// Length in bytes of the well-formed UTF-8 sequence at text[i]; 0 when the bytes there are not
// one (a stray continuation byte, a cut sequence, an overlong or surrogate form).
size_t utf8_sequence_length(std::string_view text, size_t i);

// Number of UTF-8 code points in text (malformed bytes count as one each).
size_t utf8_length(std::string_view text);

// Appends the characters of typed that the control's allowed set accepts, stopping at its
// max_chars. Returns the number of characters that were refused or cut.
size_t type_into(Control& input, std::string_view typed);

// Removes the last character (a backspace).
void backspace(Control& input);

}  // namespace jr::platform
