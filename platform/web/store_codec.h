// The text form of one store in the browser's localStorage: a JSON object of its keys, each
// value ["t", text] or ["n", number text] (numbers as text keep NaN and the infinities).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store.h"

namespace jr::platform::web {

std::string encode_store(const std::map<std::string, StoreValue>& values);
// nullopt when the text is not a store written by encode_store (corrupt, or another program's).
std::optional<std::map<std::string, StoreValue>> decode_store(std::string_view text);

}  // namespace jr::platform::web
