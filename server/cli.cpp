// Command-line front end (see cli.h): reads options, then hands over to the server, the seeder
// or the moderation calls of the storage. Serving ends on SIGINT or SIGTERM.
#include "server/cli.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "server/base/editions.h"
#include "server/base/text_fields.h"
#include "server/desk/desk_access.h"
#include "server/desk/password_hash.h"
#include "server/desk/password_input.h"
#include "server/graph/graph_standin.h"
#include "server/http_server.h"
#include "server/seed/seeder.h"
#include "server/storage/backup.h"
#include "server/storage/open_storage.h"

namespace jr::server {

namespace {

// Turns the command line into options and positional words, runs one command and returns the exit
// code: 0 for done, 1 for a failed run, 2 for arguments that were refused. run_cli parses first
// and then picks the command; the commands read their values through opt and int_opt, which fall
// back to defaults. Exceptions from a command end in run_cli as a message and exit code 1. serve
// is the one that stays: it checks its options, blocks the stop signals, starts the server and
// waits for a signal.
const char* kUsage =
    "usage:\n"
    "  joke-server serve [--port 8080] [--tls-port 8443 --cert FILE --key FILE] [--db jokes.sqlite]\n"
    "                    [--media media/] [--host 127.0.0.1] [--radio-url URL] [--port-file FILE]\n"
    "                    [--tls-port-file FILE] [--message-kind none|message|mentenanta] [--message-text TEXT]\n"
    "                    [--ad-campaign N] [--ad-counter-ref N] [--ad-counter-set N] [--report-threshold N]\n"
    "                    [--threads N] [--io-threads N] [--max-connections N] [--web-app DIR]\n"
    "                    [--max-connections-per-address N]\n"
    "                    [--front-socket PATH] [--front-secure-socket PATH] [--db-pooler]\n"
    "                    [--trusted-proxy ADDR,...] [--front-key-file FILE] [--metrics-token-file FILE] [--quiet]\n"
    "  joke-server seed [--db jokes.sqlite] [--media media/] [--per-edition N] [--editions EN,FR,...]\n"
    "                   [--tellers N] [--tone] [--seed N] [--test-users \"Ana Pop,Dan Lee\"]\n"
    "                   (test users log in with the secret in $JOKE_TEST_USER_SECRET)\n"
    "  joke-server moderate [--db jokes.sqlite] [--media media/] list | approve ID | reject ID | hide ID\n"
    "                       | strong ID | mild ID\n"
    "  joke-server moderators [--db jokes.sqlite] add NAME [--password-file FILE] | remove NAME | list\n"
    "  joke-server backup [--db jokes.sqlite] [--media media/] --out DIR   (while serving)\n"
    "  joke-server restore --from DIR [--db new.sqlite] [--media new-media/]  (into a new database and folder)\n"
    "                       (without --password-file the password is asked on the terminal)\n"
    "  --db takes a SQLite file or a PostgreSQL URI (postgresql://user@host:port/db); --db-pooler: the URI\n"
    "  is a PgBouncer in transaction mode (no statement is kept on a connection)\n";

// What parse_args found: options keyed by their name with the dashes, and the other words in their
// order. ok turns false when an option lacks its value, and run_cli then stops before any command
// runs.
struct Args {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  bool ok = true;
};

// Options that take no value.
bool is_flag(const std::string& name) {
  // A new option without a value has to be listed here, otherwise parse_args takes the word after
  // it as its value.
  return name == "--tone" || name == "--quiet" || name == "--db-pooler";
}

// Options and positional words may be mixed: "approve --db x.sqlite 7" leaves "approve" and "7" as
// positionals. When an option is repeated, the last value wins, because the map entry is
// overwritten.
Args parse_args(int argc, char** argv, int first) {
  Args a;
  for (int i = first; i < argc; ++i) {
    std::string s = argv[i];
    if (s.rfind("--", 0) == 0) {
      if (is_flag(s)) {
        a.options[s] = "1";
      } else if (i + 1 < argc) {
        // The index moves past the value here, so it is not read again as a positional word.
        a.options[s] = argv[++i];
      } else {
        std::cerr << "joke-server: " << s << " needs a value\n";
        a.ok = false;
      }
    } else {
      a.positional.push_back(s);
    }
  }
  return a;
}

std::string opt(const Args& a, const std::string& name, const std::string& fallback) {
  auto it = a.options.find(name);
  return it == a.options.end() ? fallback : it->second;
}

// An absent option is a success that leaves out untouched, so callers put the default there
// beforehand. False means the message has already been printed. parse_id takes no sign, so
// negative numbers are refused here.
bool int_opt(const Args& a, const std::string& name, int64_t& out) {
  auto it = a.options.find(name);
  if (it == a.options.end()) return true;
  auto v = parse_id(it->second);
  if (!v) {
    std::cerr << "joke-server: " << name << " needs a whole number\n";
    return false;
  }
  out = *v;
  return true;
}

// Writes to a temporary name beside the target and renames it into place, so a script polling for
// the port file does not find it half written.
bool write_file(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename; otherwise the file
    // could appear under its final name while still empty.
    std::ofstream f(tmp, std::ios::trunc);
    if (!(f << text << "\n")) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int serve(const Args& a) {
  ServeOptions o;
  // Defaults are copied into int64_t variables because that is the type int_opt fills. They are
  // narrowed to the option types after the range check.
  int64_t port = 8080, tls_port = 8443, threads = o.threads, io_threads = o.io_threads,
          max_connections = static_cast<int64_t>(o.max_connections), per_address = 0,
          campaign = o.settings.ads.campaign, ref = o.settings.ads.counter_ref, set = o.settings.ads.counter_set,
          threshold = o.settings.reports.hide_threshold;
  if (!int_opt(a, "--port", port) || !int_opt(a, "--tls-port", tls_port) || !int_opt(a, "--threads", threads) ||
      !int_opt(a, "--io-threads", io_threads) || !int_opt(a, "--max-connections", max_connections) ||
      !int_opt(a, "--max-connections-per-address", per_address) || !int_opt(a, "--ad-campaign", campaign) ||
      !int_opt(a, "--ad-counter-ref", ref) || !int_opt(a, "--ad-counter-set", set) ||
      !int_opt(a, "--report-threshold", threshold))
    return 2;
  // Checked while the values are still 64 bits wide: a port of 65616 would fit an int but is no
  // port. Port 0 passes, and the per-address count may not exceed the total.
  if (port > 65535 || tls_port > 65535 || threads < 1 || threads > 1024 || io_threads < 1 || io_threads > 64 ||
      max_connections < 1 || max_connections > 1000000 || per_address < 0 || per_address > max_connections) {
    std::cerr << "joke-server: port, thread or connection count out of range\n";
    return 2;
  }
  o.port = static_cast<int>(port);
  o.tls_port = static_cast<int>(tls_port);
  o.threads = static_cast<int>(threads);
  o.io_threads = static_cast<int>(io_threads);
  o.max_connections = static_cast<size_t>(max_connections);
  o.max_connections_per_address = static_cast<size_t>(per_address);
  o.host = opt(a, "--host", "127.0.0.1");
  o.cert_file = opt(a, "--cert", "");
  o.key_file = opt(a, "--key", "");
  o.db_path = opt(a, "--db", "jokes.sqlite");
  o.media_dir = opt(a, "--media", "media");
  o.radio_url = opt(a, "--radio-url", "");
  if (std::string fronts = opt(a, "--trusted-proxy", ""); !fronts.empty())
    o.trusted_proxies = split_fields(fronts, ',');
  if (std::string file = opt(a, "--front-key-file", ""); !file.empty()) {
    // A file that cannot be opened leaves the key empty, so the length check also covers a missing
    // file. The key is the first line alone.
    std::ifstream in(file);
    std::getline(in, o.front_key);
    if (o.front_key.size() < 16) {
      std::cerr << "joke-server: --front-key-file must hold a key of 16 characters or more\n";
      return 2;
    }
  }
  // A front on this host over TCP shares its address with every local process: only its key
  // tells it apart (a front on this host is better reached through --front-socket).
  for (const auto& f : o.trusted_proxies)
    if (is_loopback(f) && o.front_key.empty()) {
      std::cerr << "joke-server: --trusted-proxy " << f
                << " names this host: give --front-key-file too, or let the front use --front-socket\n";
      return 2;
    }
  o.front_socket = opt(a, "--front-socket", "");
  o.front_secure_socket = opt(a, "--front-secure-socket", "");
  o.web_app_dir = opt(a, "--web-app", "");
  // The metrics token is read from a file, never given on the command line.
  if (std::string token_file = opt(a, "--metrics-token-file", ""); !token_file.empty()) {
    std::ifstream in(token_file);
    // The two tests catch different cases: getline fails on a missing or empty file, and the size
    // test refuses a short first line.
    if (!std::getline(in, o.metrics_token) || o.metrics_token.size() < 16) {
      std::cerr << "joke-server: --metrics-token-file needs a token of at least 16 characters\n";
      return 2;
    }
  }
  // These texts pass through clean_field so that a "|" or a line end typed on the command line
  // cannot break up a protocol field.
  o.settings.message_kind = clean_field(opt(a, "--message-kind", "none"), 20);
  o.settings.message_text = clean_field(opt(a, "--message-text", ""), 200);
  o.settings.ads = {campaign, ref, set};
  o.settings.reports.hide_threshold = threshold;
  o.log_requests = !a.options.count("--quiet");
  o.db_through_pooler = a.options.count("--db-pooler") > 0;
  // True when exactly one of the two is given; both or neither pass.
  if (o.cert_file.empty() != o.key_file.empty()) {
    std::cerr << "joke-server: --cert and --key go together\n";
    return 2;
  }

  // Block the stop signals before any thread starts, so only sigwait below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // New threads inherit the signal mask of the thread that creates them, so this must stay above
  // the construction and start of the server. A thread started earlier could receive SIGTERM and
  // end the process without the orderly stop.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // With SIGPIPE ignored, writing to a connection the client has closed returns an error instead
  // of ending the whole process.
  signal(SIGPIPE, SIG_IGN);

  JokeServer server(o);
  server.start();
  // The port is asked of the running server rather than taken from the options; the port files
  // below do the same, which is why they are written after start.
  std::cerr << "joke-server: serving on http://" << o.host << ":" << server.port();
  if (server.tls_port()) std::cerr << " and https://" << o.host << ":" << server.tls_port();
  std::cerr << "\n";
  if (server.tls_port())
    std::cerr << "joke-server: the desk is at https://" << o.host << ":" << server.tls_port()
              << "/desk/ (joke-server moderators add NAME makes a moderator); metrics at /metrics\n";
  // The file appears after start has returned, so whoever waits for it can take its presence as
  // the sign that start is through.
  if (a.options.count("--port-file") && !write_file(a.options.at("--port-file"), std::to_string(server.port()))) {
    std::cerr << "joke-server: cannot write the port file\n";
    return 1;
  }
  if (a.options.count("--tls-port-file") &&
      !write_file(a.options.at("--tls-port-file"), std::to_string(server.tls_port()))) {
    std::cerr << "joke-server: cannot write the TLS port file\n";
    return 1;
  }
  int sig = 0;
  // The main thread sleeps here for the whole time of serving. sigwait takes the blocked signal
  // off the queue, so no handler runs and stop can be called as ordinary code.
  sigwait(&stop_signals, &sig);
  std::cerr << "joke-server: stopping\n";
  server.stop();
  return 0;
}

int seed(const Args& a) {
  SeedOptions o;
  // Options that are left out keep the values of SeedOptions, apart from tellers, which starts at
  // 0 here.
  int64_t per = o.per_edition, tellers = 0, rng_seed = o.seed;
  if (!int_opt(a, "--per-edition", per) || !int_opt(a, "--tellers", tellers) || !int_opt(a, "--seed", rng_seed))
    return 2;
  // The limits are tested before the casts to int, so a huge number is refused rather than cut
  // down to a small one.
  if (per > 100000 || tellers > 10000) {
    std::cerr << "joke-server: --per-edition or --tellers too large\n";
    return 2;
  }
  o.per_edition = static_cast<int>(per);
  o.tellers = static_cast<int>(tellers);
  // The cast keeps the low 32 bits, so 4294967297 seeds like 1.
  o.seed = static_cast<uint32_t>(rng_seed);
  o.use_espeak = !a.options.count("--tone");
  std::string editions = opt(a, "--editions", "");
  // The default editions stay when the option is absent: splitting "" would give a list with one
  // empty name.
  if (!editions.empty()) o.editions = split_fields(editions, ',');
  // Test users can log in to the Graph stand-in, with the one secret given in the environment
  // (never on the command line, where every process of the machine can read it).
  std::vector<std::string> test_users;
  std::string users = opt(a, "--test-users", "");
  if (!users.empty()) test_users = split_fields(users, ',');
  const char* secret_env = std::getenv("JOKE_TEST_USER_SECRET");
  // getenv returns null for an unset variable, and a std::string must not be built from null.
  std::string secret = secret_env ? secret_env : "";
  // Tested before the storage is opened, so a refused run does not touch the database. Without
  // test users the secret is not needed.
  if (!test_users.empty() && secret.size() < kMinTestUserSecret) {
    std::cerr << "joke-server: --test-users needs JOKE_TEST_USER_SECRET of at least " << kMinTestUserSecret
              << " characters\n";
    return 2;
  }
  auto owned = open_storage(opt(a, "--db", "jokes.sqlite"));
  Storage& storage = *owned;
  MediaStore media(opt(a, "--media", "media"));
  for (const auto& name : test_users) {
    GraphUser u = make_graph_user(name, "unspecified", "");
    // A name that make_graph_user turns into nothing is passed over, and the others are still
    // added.
    if (u.name.empty()) continue;
    // All test users share the one secret, and the storage is handed its hash rather than the
    // text.
    storage.add_test_user(u, test_user_secret_hash(secret));
  }
  if (!test_users.empty()) std::cerr << "joke-server: " << test_users.size() << " local test users can log in\n";
  SeedReport r = seed_editions(storage, media, o);
  std::cerr << "joke-server: seeded " << r.jokes << " jokes by " << r.tellers << " tellers"
            << (r.spoken ? " (spoken by espeak-ng)" : " (generated tones)") << "\n";
  return 0;
}

int moderate(const Args& a) {
  if (a.positional.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  auto owned = open_storage(opt(a, "--db", "jokes.sqlite"));
  Storage& storage = *owned;
  MediaStore media(opt(a, "--media", "media"));
  const std::string& action = a.positional[0];
  if (action == "list") {
    // Lists what waits for a decision: first the pending jokes, then the hidden ones, one
    // tab-separated line per joke.
    for (JokeStatus s : {JokeStatus::pending, JokeStatus::hidden}) {
      for (const auto& j : storage.by_status(s))
        std::cout << j.id << "\t" << status_name(s) << "\t" << j.edition << "\t" << j.length_s << "s\treports "
                  << j.reports << "\t" << j.title << "\n";
    }
    return 0;
  }
  // Exactly one ID must follow the action. A missing, extra or non-numeric word leaves id empty
  // and leads to the usage text.
  auto id = a.positional.size() == 2 ? parse_id(a.positional[1]) : std::nullopt;
  if (!id) {
    std::cerr << kUsage;
    return 2;
  }
  auto joke = storage.joke(*id);
  // The edition supplies the media path used below, so a joke whose edition is not known here is
  // reported as if it did not exist.
  const Edition* e = joke ? find_edition(joke->edition) : nullptr;
  if (!joke || !e) {
    std::cerr << "joke-server: no joke " << *id << "\n";
    return 1;
  }
  bool ok = false;
  if (action == "approve") {
    // The file goes first and the status second, and && stops at a failure: when publish fails,
    // the joke is not approved and so not offered without its audio.
    ok = media.publish(e->path, *id) && storage.approve(*id);
  } else if (action == "reject") {
    ok = storage.set_status(*id, JokeStatus::rejected);
    media.remove(e->path, *id);
  } else if (action == "hide") {
    // Hiding runs in the opposite order to approving: the status changes before the audio is
    // moved, so the joke is no longer marked as published when its file goes.
    ok = storage.set_status(*id, JokeStatus::hidden) && media.hold(e->path, *id);
  } else if (action == "strong" || action == "mild") {
    // One branch serves both words: "strong" sets the mark and "mild" clears it. Neither touches
    // the media.
    ok = storage.set_strong(*id, action == "strong");
  } else {
    std::cerr << kUsage;
    return 2;
  }
  if (!ok) {
    std::cerr << "joke-server: " << action << " of joke " << *id << " failed\n";
    return 1;
  }
  std::cout << action << " " << *id << "\n";
  return 0;
}

// Moderators of the desk: added (or given a new password) with an argon2id hash of it.
int moderators(const Args& a) {
  if (a.positional.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  auto owned = open_storage(opt(a, "--db", "jokes.sqlite"));
  // The number of words is part of the test, so "list extra" falls through to the usage text
  // further down.
  if (a.positional[0] == "list" && a.positional.size() == 1) {
    for (const auto& name : owned->moderators()) std::cout << name << "\n";
    return 0;
  }
  if (a.positional[0] == "remove" && a.positional.size() == 2) {
    if (!owned->remove_moderator(a.positional[1])) {
      std::cerr << "joke-server: no moderator " << a.positional[1] << "\n";
      return 1;
    }
    std::cout << "moderator " << a.positional[1] << " removed; their sessions ended\n";
    return 0;
  }
  if (a.positional[0] != "add" || a.positional.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::string name = clean_field(a.positional[1], 64);
  // A name that cleaning would change is refused rather than stored altered: "Ana|Pop" would
  // become "Ana/Pop". The desk cleans the typed name with the same rule and limit at sign-in, so a
  // stored name has to be one that passes unchanged.
  if (name.empty() || name != a.positional[1]) {
    std::cerr << "joke-server: a moderator's name is 1 to 64 plain characters\n";
    return 2;
  }
  std::string file = opt(a, "--password-file", "");
  // Without a file the password is asked on the terminal. Both ways return an empty optional on
  // failure, and the message below tells them apart by whether a file was named.
  auto password = file.empty() ? password_from_terminal(name) : password_from_file(file);
  if (!password) {
    std::cerr << (file.empty() ? "joke-server: no terminal to ask on, or the two entries differ\n"
                               : "joke-server: cannot read the password file\n");
    return 1;
  }
  if (password->size() < kMinPasswordLength) {
    std::cerr << "joke-server: a password needs at least " << kMinPasswordLength << " characters\n";
    return 2;
  }
  // The storage receives the hash alone; the password goes no further than this function.
  owned->set_moderator(name, hash_password(*password));
  std::cout << "moderator " << name << " can sign in at /desk/\n";
  return 0;
}

int backup(const Args& a) {
  std::string out = opt(a, "--out", "");
  // The target folder has no default, and stray words are refused, so a forgotten "--out" shows
  // the usage instead of writing somewhere unexpected.
  if (out.empty() || !a.positional.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  BackupReport r = backup_station(opt(a, "--db", "jokes.sqlite"), opt(a, "--media", "media"), out);
  std::cout << "backup of the " << r.kind << " database and " << r.files << " media files in " << out << "\n";
  return 0;
}

int restore(const Args& a) {
  std::string from = opt(a, "--from", "");
  if (from.empty() || !a.positional.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // from is where the backup lies; --db and --media name the targets and have the same defaults as
  // in the other commands. A failure reported by exception is printed by run_cli.
  BackupReport r = restore_station(from, opt(a, "--db", "jokes.sqlite"), opt(a, "--media", "media"));
  std::cout << "restored " << r.jokes << " jokes and " << r.files << " media files\n";
  return 0;
}

}  // namespace

int run_cli(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::string command = argv[1];
  // Parsing starts at index 2, after the program name and the command.
  Args a = parse_args(argc, argv, 2);
  if (!a.ok) return 2;
  // The storage, server and backup calls report trouble by exception. Catching it here lets local
  // objects such as the opened storage be destroyed on the way out, and turns the error into a
  // message and exit code 1.
  try {
    if (command == "serve") return serve(a);
    if (command == "seed") return seed(a);
    if (command == "moderate") return moderate(a);
    if (command == "moderators") return moderators(a);
    if (command == "backup") return backup(a);
    if (command == "restore") return restore(a);
  } catch (const std::exception& e) {
    std::cerr << "joke-server: " << e.what() << "\n";
    return 1;
  }
  // Reached when the command matches none of the names above.
  std::cerr << kUsage;
  return 2;
}

}  // namespace jr::server
