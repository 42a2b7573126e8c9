// The id set: the text form of the `played` and `voted` store keys. It starts as "|"; every
// id stands between two "|"; the newest id comes first ("|7|5|" after adding 5, then 7).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jr::app::id_set {

inline constexpr std::string_view kEmpty = "|";

bool contains(std::string_view set, std::string_view id);
// Puts "|" + id in front when the set does not hold it yet; true when it was added. An empty
// id or one holding "|" is never added (it would corrupt the set).
bool add(std::string& set, std::string_view id);
// Adds the ids in their order exactly as add() would one after the other (so the last new one
// ends up first), in one pass over the set and the ids; returns how many were added.
size_t add_all(std::string& set, const std::vector<std::string>& ids);

}  // namespace jr::app::id_set
