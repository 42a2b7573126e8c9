// The joke-server command line: `serve`, `seed` and `moderate`, with their options.
// run_cli returns the process exit code; usage errors print to stderr.
#pragma once

namespace jr::server {

int run_cli(int argc, char** argv);

}  // namespace jr::server
