// The shared test PostgreSQL (see pg_test_server.h). Programs run by fork and exec, never through
// a shell; the password lives in a 0600 file for initdb and in the URIs handed to the tests.
#include "support/pg_test_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace jr::server::test {
namespace {

namespace fs = std::filesystem;

// Runs one PostgreSQL server for the whole test program and gives each caller its own schema in
// it. The first request for a database runs initdb, starts postgres and waits until it answers;
// later requests only create the next schema. The server, the schema counter and the first start's
// failure are shared state, used under one mutex. Stopping keeps the data folder and port, so URIs
// already handed out work again after a restart.
constexpr const char* kServiceUser = "jrsvc";  // made by tools/setup.d/postgres.sh

// JR_PG_BINDIR wins unchecked. Otherwise paths are compared as strings, so with folders 15 and 16
// the result ends in /16/bin. A missing parent folder only sets ec and yields "".
std::string bin_dir() {
  if (const char* d = std::getenv("JR_PG_BINDIR")) return d;
  std::string best;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    if (fs::exists(e.path() / "bin" / "initdb") && e.path().string() > best) best = e.path().string();
  }
  return best.empty() ? "" : best + "/bin";
}

// Binding to port 0 lets the kernel choose a port, which getsockname reads back.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

std::string random_hex(size_t n) {
  std::random_device rd;
  std::string out;
  const char* digits = "0123456789abcdef";
  while (out.size() < n) out += digits[rd() % 16];
  return out;
}

// Starts argv as the service user (when root) with output to log; returns the child's pid.
pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Looked up before the fork, leaving the child only system calls before exec.
  const passwd* pw = geteuid() == 0 ? getpwnam(kServiceUser) : nullptr;
  uid_t uid = pw ? pw->pw_uid : 0;
  gid_t gid = pw ? pw->pw_gid : 0;
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Opened before privileges are dropped, so the service user needs no right to create the log;
  // O_APPEND keeps initdb's output when postgres writes later.
  int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
  }
  // Groups must go before the user: after setuid the process may no longer change them.
  if (pw && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
  prctl(PR_SET_PDEATHSIG, SIGQUIT);  // after setuid, which clears it: no server outlives a crashed test
  execv(argv[0], argv.data());
  // Reached only if execv failed; _exit skips the exit handlers and buffered output inherited from
  // the test program.
  _exit(127);
}

// A signal death or a non-zero exit, including spawn's 126 and 127, counts as failure.
bool run(const std::vector<std::string>& args, const std::string& log) {
  pid_t pid = spawn(args, log);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Server {
 public:
  bool start(std::string* why) {
    std::string bin = bin_dir();
    if (bin.empty()) return fail(why, "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)");
    if (geteuid() == 0 && !getpwnam(kServiceUser))
      return fail(why, std::string("running as root needs the user ") + kServiceUser + " (tools/setup makes it)");
    char tmpl[] = "/tmp/jr-pg-XXXXXX";
    if (!mkdtemp(tmpl)) return fail(why, "cannot make a temporary folder");
    dir_ = tmpl;
    password_ = random_hex(24);
    {
      std::ofstream pw(dir_ + "/pw");
      pw << password_ << "\n";
    }
    chmod((dir_ + "/pw").c_str(), 0600);
    if (const passwd* p = geteuid() == 0 ? getpwnam(kServiceUser) : nullptr) {
      // initdb runs as the service user and must both read the 0600 password file and create data
      // inside this private folder.
      for (const auto& f : {dir_, dir_ + "/pw"})
        if (chown(f.c_str(), p->pw_uid, p->pw_gid) != 0) return fail(why, "cannot hand the folder to " + f);
    }
    const std::string log = dir_ + "/log";
    if (!run({bin + "/initdb", "-D", dir_ + "/data", "-U", "jr", "--pwfile=" + dir_ + "/pw", "-A", "scram-sha-256",
              "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"},
             log))
      return fail(why, "initdb failed; see " + log);
    port_ = free_port();
    return start_again(why);
  }
  bool start_again(std::string* why) {
    // Already running, so there is nothing to start; stop() resets pid_ to -1 to allow a new
    // start.
    if (pid_ > 0) return true;
    const std::string log = dir_ + "/log";
    pid_ = spawn({bin_dir() + "/postgres", "-D", dir_ + "/data", "-p", std::to_string(port_), "-k", dir_, "-c",
                  "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                  "full_page_writes=off", "-c", "max_connections=200"},
                 log);
    const std::string info = "postgresql://jr:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/postgres";
    // 600 tries 50 ms apart give about 30 seconds, plus the time the pings take.
    for (int i = 0; i < 600; ++i) {
      if (PQping(info.c_str()) == PQPING_OK) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fail(why, "postgres did not start; see " + log);
  }
  bool stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGINT);  // fast shutdown
    bool ok = waitpid(pid_, nullptr, 0) == pid_;
    pid_ = -1;
    return ok;
  }
  ~Server() {
    if (pid_ > 0) {
      // An immediate shutdown is enough, since the data is deleted next.
      kill(pid_, SIGQUIT);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  std::string uri(const std::string& schema) const {
    std::string u = "postgresql://jr:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/postgres";
    // %3D is an encoded "=", so schema t1 gives the option -csearch_path=t1 and unqualified names
    // resolve there.
    if (!schema.empty()) u += "?options=-csearch_path%3D" + schema;
    return u;
  }

 private:
  bool fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
  }
  std::string dir_, password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

std::mutex g_mutex;
std::unique_ptr<Server> g_server;
std::string g_failure;
int g_schemas = 0;

}  // namespace

bool postgres_available() {
  return !bin_dir().empty();
}

// Unset, empty and "0" mean no; any other value, even "false", means yes.
bool services_required() {
  const char* v = std::getenv("JR_REQUIRE_SERVICES");
  return v && *v && std::string(v) != "0";
}

std::string fresh_postgres_database(std::string* why) {
  std::lock_guard lock(g_mutex);
  // A failed start leaves its reason in g_failure, so later calls report it at once instead of
  // trying again.
  if (!g_server && g_failure.empty()) {
    auto s = std::make_unique<Server>();
    if (s->start(&g_failure)) g_server = std::move(s);
  }
  if (!g_server) {
    if (why) *why = g_failure;
    return "";
  }
  const std::string schema = "t" + std::to_string(++g_schemas);
  PGconn* c = PQconnectdb(g_server->uri("").c_str());
  // After a failed connection PQexec returns null, which PQresultStatus reports as a fatal error,
  // so this one check covers both steps.
  PGresult* r = PQexec(c, ("CREATE SCHEMA " + schema).c_str());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok && why) *why = PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  return ok ? g_server->uri(schema) : "";
}

bool stop_shared_postgres() {
  std::lock_guard lock(g_mutex);
  return g_server && g_server->stop();
}

bool start_shared_postgres() {
  std::lock_guard lock(g_mutex);
  return g_server && g_server->start_again(nullptr);
}

}  // namespace jr::server::test
