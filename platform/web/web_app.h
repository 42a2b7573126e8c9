// The whole web app in one object: the canvas renderer, every browser device, the stage, the
// controller made by the factory it is given, and one turn of the page's frame loop. The
// entry (main/web_main.cpp) builds it; the page's address may name a script to run.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_host.h"
#include "platform/standin/ad_standin.h"
#include "platform/standin/facebook_standin.h"
#include "platform/web/a11y_mirror.h"
#include "platform/web/audio_out.h"
#include "platform/web/blob_store.h"
#include "platform/web/device.h"
#include "platform/web/http_client.h"
#include "platform/web/input.h"
#include "platform/web/media_session.h"
#include "platform/web/microphone.h"
#include "platform/web/renderer.h"
#include "platform/web/store_backend.h"
#include "platform/web/stream_opener.h"
#include "platform/web/take_journal.h"

namespace jr::platform::web {

// What the page's address asks for: ?script=NAME (its text fetched by the page before start),
// ?app=KZ|MULTI (the build setting, for tests of both apps), ?link=... (the launch's link).
struct PageOptions {
  std::string script_name, script_text;
  std::string app_override;
  std::string link;
};

class WebApp : private ScriptHost {
 public:
  WebApp(PageOptions options, ControllerFactory make_controller);
  ~WebApp() override;
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // Opens everything; false (with a line on the console and the error on the page) when the app
  // cannot start: no configuration, a layout that cannot be read, a controller that cannot start.
  bool start();
  // One turn: clock, network streams, sound, script, and a frame when something changed.
  void turn();
  // The worklet asks for sound between frames (the page may draw seldom).
  void feed_sound();

  double now_ms() const;

 private:
  // ScriptHost
  Stage& stage() override { return *stage_; }
  PointerRules& pointer() override { return *pointer_; }
  bool feed_mic(const std::string& wav_path, std::string* error) override;
  void invoke(const std::vector<std::string>& args) override;
  void deactivate() override;
  bool screenshot(const std::string& png_path) override;
  void ad_fail_next(int code) override { ads_->fail_next_load(code); }
  std::vector<std::string> opened_links() override { return device_.opened_links(); }
  std::optional<std::string> persisted(const std::string& store, const std::string& key) override;
  bool write_file(const std::string& path, const std::string& text) override;
  std::optional<TextBounds> text_bounds(const Control& c) override {
    return renderer_.text_bounds(c);
  }

  InputHandler& handler() { return host_.handler(); }
  void draw();
  // One of the turns before the first frame (first_frame_step); false: a whole turn is due.
  bool first_frame_turn();
  void open_durable_stores();
  bool fail_start(const std::string& why);  // the console and the page show why

  PageOptions opt_;
  ControllerFactory make_controller_;
  AppHost host_;  // first: its stage and scheduler outlive the devices
  // The host's, under the names the frame loop uses (stage_ and pointer_ once start() made them).
  Scheduler& scheduler_ = host_.scheduler();
  Mixer& mixer_ = host_.mixer();
  Stage* stage_ = nullptr;
  PointerRules* pointer_ = nullptr;
  double start_ms_ = 0;
  std::unique_ptr<WebStoreBackend> store_backend_;
  std::unique_ptr<WebHttpClient> http_;
  std::unique_ptr<WebStreamOpener> streams_;
  std::unique_ptr<WebAudioOut> audio_;
  std::unique_ptr<WebMicrophone> mic_;
  WebDevice device_;
  std::unique_ptr<StandInFacebookSdk> facebook_;
  std::unique_ptr<StandInAdSdk> ads_;
  std::unique_ptr<WebTakeJournal> takes_;
  std::unique_ptr<WebBlobStore> media_blobs_;
  std::unique_ptr<WebInput> input_;
  std::unique_ptr<A11yMirror> mirror_;  // made with the first frame
  std::unique_ptr<WebMediaSession> media_session_;
  WebRenderer renderer_;
  ScriptRunner* script_ = nullptr;  // the host's, when the address names a script
  bool script_ended_ = false;
  int frames_drawn_ = 0;
  int turns_before_first_frame_ = 0;  // see first_frame_step()
  bool first_frame_prepared_ = false;
  bool frame_put_off_ = false;     // the last turn's work was long: its frame is drawn by this one
  uint64_t drawn_generation_ = 0;  // Stage::drawn_generation() at the last frame drawn
  uint64_t drawn_key_ = 0;         // draw_key() of the last frame drawn
  std::string drawn_focus_;        // the input with the caret at the last frame drawn
};

}  // namespace jr::platform::web
