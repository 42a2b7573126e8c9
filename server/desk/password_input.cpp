// Reading a moderator's new password (see password_input.h).
#include "server/desk/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace jr::server {

// Reads a password from a file or the terminal and reports failure as nullopt. An empty first line
// comes back as an empty string, so the length is for the caller to judge.
std::optional<std::string> password_from_file(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

namespace {
std::optional<std::string> ask(FILE* tty, const char* prompt) {
  std::fputs(prompt, tty);
  // The prompt has no line end, so it could otherwise wait in the buffer.
  std::fflush(tty);
  termios old{};
  int fd = fileno(tty);
  bool quiet = tcgetattr(fd, &old) == 0;
  if (quiet) {
    termios off = old;
    off.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also drops unread input typed before echo went off.
    tcsetattr(fd, TCSAFLUSH, &off);
  }
  char buf[512];
  bool got = std::fgets(buf, sizeof buf, tty) != nullptr;
  // Echo is restored before the result is looked at, so a failed read does not leave the terminal
  // silent.
  if (quiet) tcsetattr(fd, TCSAFLUSH, &old);
  // The user's Enter was not echoed either.
  std::fputs("\n", tty);
  if (!got) return std::nullopt;
  std::string s = buf;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}
}  // namespace

std::optional<std::string> password_from_terminal(const std::string& name) {
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return std::nullopt;
  auto first = ask(tty, ("Password for " + name + ": ").c_str());
  auto second = first ? ask(tty, "Again: ") : std::nullopt;
  std::fclose(tty);
  if (!first || !second || *first != *second) return std::nullopt;
  return first;
}

}  // namespace jr::server
