// The server's request handling on any form: the six fields of a normal request and the two of
// a secure one, each up to a newline, against one store made for the run (a SQLite file in a
// fresh folder). Every command the protocol knows is reachable; any reply is fine, a crash not.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "server/media/media_store.h"
#include "server/protocol/protocol.h"
#include "server/storage/open_storage.h"

namespace {

struct Server {
  std::filesystem::path dir;
  std::unique_ptr<jr::server::Storage> storage;
  std::unique_ptr<jr::server::MediaStore> media;
  std::unique_ptr<jr::server::Protocol> protocol;
  Server() {
    char tmpl[] = "/tmp/jr-fuzz-server-XXXXXX";
    dir = mkdtemp(tmpl);
    storage = jr::server::open_storage((dir / "jokes.sqlite").string());
    media = std::make_unique<jr::server::MediaStore>(dir / "media");
    protocol =
        std::make_unique<jr::server::Protocol>(*storage, *media, jr::server::ServerSettings{});
  }
  ~Server() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server server;
  jr::fuzz::FuzzInput in(data, size);
  jr::server::RequestForm form;
  form.params = in.until('\n');
  form.fb_response = in.until('\n');
  form.main_session_id = in.until('\n');
  form.platform = in.until('\n');
  form.version = in.until('\n');
  form.country = in.until('\n');
  form.peer = "127.0.0.1";
  (void)server.protocol->handle(form);
  if (!in.empty()) {
    const std::string fb = in.until('\n');
    (void)server.protocol->handle_secure(fb, in.until('\n'), "127.0.0.1");
  }
  return 0;
}
