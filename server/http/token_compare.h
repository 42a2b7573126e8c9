// Header field names and transfer codings compare as HTTP says: ASCII letters without regard to
// case (Beast's iequals), every other byte as it is.
#pragma once

#include <boost/beast/core/string.hpp>
#include <string_view>

namespace jr::server {

inline bool same_token(std::string_view a, std::string_view b) {
  return boost::beast::iequals(boost::beast::string_view(a.data(), a.size()),
                               boost::beast::string_view(b.data(), b.size()));
}

}  // namespace jr::server
