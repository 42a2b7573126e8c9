// Where `joke-server moderators add` gets a password: asked twice on the terminal with echo
// off, or the first line of a file (never an option on the command line, which every process of
// the machine can read).
#pragma once

#include <optional>
#include <string>

namespace jr::server {

// The first line of the file, without its line end; nullopt when it cannot be read.
std::optional<std::string> password_from_file(const std::string& path);
// Asks on /dev/tty; nullopt without a terminal or when the two entries differ.
std::optional<std::string> password_from_terminal(const std::string& name);

}  // namespace jr::server
