// Sample jokes written for this project, a handful per language, and sample teller names,
// so a fresh server has something real to browse in every edition.
#pragma once

#include <string_view>
#include <vector>

namespace jr::server {

struct SampleJoke {
  std::string_view title;  // at most 35 characters
  std::string_view text;   // what the voice says
};

const std::vector<SampleJoke>& sample_jokes(std::string_view language);
const std::vector<std::string_view>& sample_first_names(std::string_view language);
const std::vector<std::string_view>& sample_last_names(std::string_view language);

}  // namespace jr::server
