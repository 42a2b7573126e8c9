// Entry point of joke-server; everything else lives in jr_server_lib.
// See server/README.md for the commands.
#include "server/cli.h"

int main(int argc, char** argv) {
  return jr::server::run_cli(argc, argv);
}
