// The web app's life: start-up of the devices on the page, one turn per animation frame, the
// script named in the address with its result where a test can read it (window.jrScript).
#include "platform/web/web_app.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/web/draw_key.h"
#include "platform/web/frame_loop.h"
#include "platform/web/idle_rules.h"
#include "platform/web/late_loops.h"
#include "platform/web/page_config.h"

namespace jr::platform::web {
namespace {

WebApp* g_app = nullptr;

EM_JS(char*, jr_page_user_agent, (), {
  var o = navigator.userAgent || "";
  var n = lengthBytesUTF8(o) + 1;
  var p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

EM_JS(int, jr_page_touch_points, (), { return navigator.maxTouchPoints || 0; });

EM_JS(char*, jr_page_origin, (), {
  var o = window.location.origin;
  var n = lengthBytesUTF8(o) + 1;
  var p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});

// The stage area of the canvas as a PNG data address, kept for the test that drives the page.
EM_JS(void, jr_page_screenshot,
      (const char* name, double x, double y, double w, double h, double scale), {
        var src = Module.jrCanvas.el;
        var c = document.createElement("canvas");
        c.width = Math.round(w);
        c.height = Math.round(h);
        c.getContext("2d").drawImage(src, x, y, w, h, 0, 0, c.width, c.height);
        var shots = window.jrShots || (window.jrShots = []);
        shots.push({name : UTF8ToString(name), png : c.toDataURL("image/png")});
      });

EM_JS(void, jr_page_file, (const char* name, const char* text), {
  var files = window.jrFiles || (window.jrFiles = {});
  files[UTF8ToString(name)] = UTF8ToString(text);
});

EM_JS(void, jr_page_script_result, (int failures, int ended), {
  var r = window.jrScript || (window.jrScript = {log : []});
  r.failures = failures;
  r.done = !!ended;
});

// The page shows why the app cannot start (in place of the canvas) and a test can read it.
EM_JS(void, jr_page_start_failed, (const char* why), {
  var text = UTF8ToString(why);
  window.jrStartError = text;
  var box = document.createElement("p");
  box.id = "jr-start-error";
  box.setAttribute("role", "alert");
  box.textContent = "The app cannot start: " + text;
  document.body.appendChild(box);
  if (Module.jrOnStartError) Module.jrOnStartError(text);
});

EM_JS(void, jr_page_first_frame, (double ms), {
  window.jrFirstFrameMs = performance.now();
  if (Module.jrOnFirstFrame) Module.jrOnFirstFrame();
});

EM_JS(void, jr_page_frame_time, (double ms), {
  var t = window.jrFrameTimes || (window.jrFrameTimes = []);
  if (t.length < 5000) t.push(ms);
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void jr_web_audio_wants() {
  if (g_app) g_app->feed_sound();
}

WebApp::WebApp(PageOptions options, ControllerFactory make_controller)
    : opt_(std::move(options)), make_controller_(std::move(make_controller)) {
  g_app = this;
}

WebApp::~WebApp() {
  // The controller goes first: it holds channels, timers and requests of the devices.
  host_.end_controller();
  media_session_.reset();
  input_.reset();
  mixer_.stop_all();
  if (g_app == this) g_app = nullptr;
}

double WebApp::now_ms() const {
  return emscripten_get_now() - start_ms_;
}

bool WebApp::start() {
  start_ms_ = emscripten_get_now();
  const std::string assets = "/assets";
  Config& config = host_.config();
  try {
    config = Config::from_file(assets + "/config.json");
  } catch (const std::exception& e) {
    return fail_start(std::string("cannot read the configuration: ") + e.what());
  }
  char* origin = jr_page_origin();
  config = config_for_page(std::move(config), origin ? origin : "");
  std::free(origin);
  char* agent = jr_page_user_agent();
  config.platform = platform_of_browser(agent ? agent : "", jr_page_touch_points());
  std::free(agent);
  if (!opt_.app_override.empty()) config.app = opt_.app_override;

  std::string error;
  if (!host_.load_layout_file(assets + "/layout.json", &error)) return fail_start(error);
  stage_ = &host_.stage();

  store_backend_ = std::make_unique<WebStoreBackend>();
  http_ = std::make_unique<WebHttpClient>();
  streams_ = std::make_unique<WebStreamOpener>();
  audio_ = std::make_unique<WebAudioOut>();
  mic_ = std::make_unique<WebMicrophone>();
  facebook_ = std::make_unique<StandInFacebookSdk>(*stage_, scheduler_, *http_, config.graph_base,
                                                   "Local Joker");
  ads_ = std::make_unique<StandInAdSdk>(*stage_, scheduler_);
  open_durable_stores();
  DeviceBundle devices{*streams_, *http_, *mic_, device_, *store_backend_, *facebook_, *ads_};
  devices.takes = takes_.get();
  devices.media_blobs = media_blobs_.get();
  devices.overlays = {ads_.get(), facebook_.get()};
  set_timer_turn([this] { turn(); });
  place_loop_stand_ins(assets);
  if (!host_.open(devices, assets, make_controller_, &error)) return fail_start(error);
  pointer_ = &host_.pointer();
  input_ = std::make_unique<WebInput>(
      *stage_, *pointer_, handler(), [this]() -> const Viewport& { return renderer_.viewport(); },
      [] { WebAudioOut::resume_on_gesture(); }, [this] { device_.page_shown(); });
  media_session_ = std::make_unique<WebMediaSession>(*stage_, *pointer_);

  if (!opt_.script_name.empty()) {
    if (!host_.load_script(opt_.script_text, "", &error)) {
      std::fprintf(stderr, "script line 0: %s: %s\n", opt_.script_name.c_str(), error.c_str());
      jr_page_script_result(1, 1);
      script_ended_ = true;
    } else {
      script_ = host_.script();
    }
  }
  invoke(opt_.link.empty() ? std::vector<std::string>{} : std::vector<std::string>{opt_.link});
  return true;
}

void WebApp::open_durable_stores() {
  // What the page read from IndexedDB before the start: the kept take, the cache's index and
  // its most recent sound files.
  takes_ = std::make_unique<WebTakeJournal>();
  media_blobs_ = std::make_unique<WebBlobStore>();
}

bool WebApp::fail_start(const std::string& why) {
  std::fprintf(stderr, "jokeradio: %s\n", why.c_str());
  jr_page_start_failed(why.c_str());
  return false;
}

bool WebApp::feed_mic(const std::string&, std::string*) {
  // The browser's capture device is the voice (a test gives Chromium its WAV as the fake
  // microphone), so the step has nothing to replace.
  return true;
}

void WebApp::invoke(const std::vector<std::string>& args) {
  handler().on_invoke(args);
}

void WebApp::deactivate() {
  handler().on_deactivate();
}

bool WebApp::screenshot(const std::string& png_path) {
  draw();
  const Viewport& v = renderer_.viewport();
  jr_page_screenshot(png_path.c_str(), v.offset_x, v.offset_y, stage_->width() * v.scale,
                     stage_->height() * v.scale, v.scale);
  return true;
}

std::optional<std::string> WebApp::persisted(const std::string& store, const std::string& key) {
  const auto values = store_backend_->load(store);
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return store_value_text(it->second);
}

bool WebApp::write_file(const std::string& path, const std::string& text) {
  jr_page_file(path.c_str(), text.c_str());
  return true;
}

void WebApp::feed_sound() {
  audio_->service(mixer_);
}

void WebApp::draw() {
  double t0 = emscripten_get_now();
  renderer_.draw(*stage_, pointer_->focused());
  if (!mirror_) mirror_ = std::make_unique<A11yMirror>(*stage_, *pointer_);
  mirror_->update(now_ms(), drawn_generation_);
  double ms = emscripten_get_now() - t0;
  if (frames_drawn_++ == 0) {
    jr_page_first_frame(ms);
    fetch_loops_later("/assets");
  }
  jr_page_frame_time(ms);
}

bool WebApp::first_frame_turn() {
  FirstFrameInput in{turns_before_first_frame_++, first_frame_prepared_, WebRenderer::fonts_ready(),
                     now_ms()};
  switch (first_frame_step(in)) {
    case FirstFrameStep::app_turn:
    case FirstFrameStep::wait_for_fonts:
      return false;
    case FirstFrameStep::prepare:
      renderer_.prepare(*stage_);
      first_frame_prepared_ = true;
      return true;
    case FirstFrameStep::draw:
      drawn_generation_ = stage_->drawn_generation();
      drawn_focus_ = pointer_->focused();
      draw();
      drawn_key_ = draw_key(*stage_, renderer_.viewport().scale);
      return true;
  }
  return false;
}

void WebApp::turn() {
  // The first frame spreads over turns of its own, so that on a slow phone each stays a short
  // task: the measuring and the drawing each have a turn without the app's work (which waits a
  // frame for them); the loop keeps running meanwhile.
  if (frames_drawn_ == 0 && first_frame_turn()) return;
  const double work_start = emscripten_get_now();
  streams_->service();
  scheduler_.advance_to(now_ms());
  audio_->service(mixer_);
  mixer_.pump();
  if (script_ && !script_ended_) {
    bool going = script_->run(now_ms(), *this);
    jr_page_script_result(script_->failures(), going ? 0 : 1);
    if (!going) {
      script_ended_ = true;
      std::printf("script: %d failed step(s)\n", script_->failures());
    }
  }
  // A frame only when what the stage shows changed, the caret moved to another input, or the
  // page has news for the canvas (a picture decoded, the fonts arrived, a new size).
  // A change that stays within the canvas's pixel grid (a seek knob creeping along while a joke
  // plays) draws no frame: the page and the compositor do nothing for it.
  const uint64_t generation = stage_->drawn_generation();
  const bool page_news = WebRenderer::needs_redraw();
  bool redraw =
      frames_drawn_ == 0 || page_news || frame_put_off_ || pointer_->focused() != drawn_focus_;
  if (!redraw && generation != drawn_generation_) {
    redraw = draw_key(*stage_, renderer_.viewport().scale) != drawn_key_;
    if (!redraw) {
      drawn_generation_ = generation;
      if (mirror_) mirror_->update(now_ms(), drawn_generation_);
    }
  }
  if (redraw && draw_on_next_turn(emscripten_get_now() - work_start, frame_put_off_)) {
    frame_put_off_ = true;
    wake_frame_loop();  // the next animation frame draws it
    return;
  }
  frame_put_off_ = false;
  if (redraw) {
    drawn_generation_ = generation;
    drawn_focus_ = pointer_->focused();
    draw();
    drawn_key_ = draw_key(*stage_, renderer_.viewport().scale);
  } else if (mirror_ && mirror_->due_ms() <= now_ms()) {
    mirror_->update(now_ms(), drawn_generation_);
  }
  media_session_->update(mixer_.active_channels() > 0);
  // At rest (nothing moves or is driven): no frames until the next deadline or event; while
  // sound plays, a turn every kSoundTurnMs.
  const bool busy = (script_ && !script_ended_) || pointer_->pointer_is_down();
  TurnDueInput due;
  due.now_ms = now_ms();
  due.timer_due_ms = scheduler_.next_timer_due_ms();
  due.frame_due_ms = scheduler_.next_due_ms();
  due.mirror_due_ms = mirror_ ? mirror_->due_ms() : kForever;
  due.sound = mixer_.active_channels() > 0 || streams_->open_streams() > 0;
  due.tweens = host_.tweens().moving();
  rest_frame_loop(busy, now_ms(), next_turn_due(due));
}

}  // namespace jr::platform::web
