// The on-device filters of the joke list: removing the jokes heard here, keeping the best ones,
// and copying the fourteen filtered lists (the rank list is never filtered: it keeps the loaded
// list's ranks by position).
#pragma once

#include <string_view>

#include "app/protocol/joke_list.h"

namespace jr::app {

// For each id of the played set, in its order, the entry with that id leaves the fourteen lists.
void remove_heard(JokeColumns& list, std::string_view played);
// Walks the positions from 1; a joke outside the green band leaves the fourteen lists.
void keep_best(JokeColumns& list);
bool is_best(const JokeColumns& list, size_t p);
// `to` takes the fourteen lists of `from`; its rank list is left as it is.
void copy_filtered_lists(const JokeColumns& from, JokeColumns& to);

}  // namespace jr::app
