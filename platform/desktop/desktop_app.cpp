// The desktop app's life: start-up of SDL and the devices, one main-loop turn (input, network,
// clock, sound, script, frame) and the end with its screenshot and exit status.
#include "platform/desktop/desktop_app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace jr::platform::desktop {

const char* const kUsage =
    "usage: jokeradio [options] [LINK]\n"
    "  --config FILE       configuration (default: $JOKERADIO_CONFIG or <assets>/config.json)\n"
    "  --assets DIR        folder with layout.json, pictures/, loops/\n"
    "  --data DIR          folder of the local stores (default: the user's data folder)\n"
    "  --headless          no window on screen: SDL offscreen video, dummy audio; links are\n"
    "                      printed instead of opened\n"
    "  --script FILE       play the steps of FILE (tap, swipe, type, wait-until, expect, ...)\n"
    "  --screenshot FILE   save the last frame as PNG when the app ends\n"
    "  --run-ms MS         a headless run without a script ends after MS (default 6000)\n"
    "  --scale N           window size as a multiple of the 320 x 480 stage (default 2)\n"
    "  --software          use SDL's software renderer\n"
    "  --record-links      print links instead of opening them in the browser\n"
    "  --exit-after-first-frame  end once the first frame is on screen (start-up benchmark)\n"
    "  --virtual-time      the app's clock is simulated: waits and timers take no real time\n"
    "                      (the clock holds while a request is in flight); for headless runs\n"
    "  LINK                a link to open (the launch's invoke argument)\n"
    "keys: arrows swipe, Enter ends a field, F9 makes the next advert fail to load\n"
    "script steps: tap|press|lift|focus NAME, tap-at X Y, swipe left|right|up|down,\n"
    "  type NAME TEXT, key NAME CODE, wait MS, wait-until NAME CONDITION MS,\n"
    "  expect NAME CONDITION, expect-link URL, expect-store [STORE:]KEY VALUE, dump FILE.json,\n"
    "  mic FILE.wav, invoke [ARG], deactivate, screenshot FILE.png, ad-fail-next [CODE],\n"
    "  drag NAME DX DY [MS], keyboard KEY, quit; conditions: visible, hidden, text TEXT,\n"
    "  text-exact TEXT, at X Y, alpha A, colour RRGGBB (see platform/README.md)\n";

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto value = [&](size_t& i) -> std::optional<std::string> {
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::optional<std::string> v;
    if (a == "--config" || a == "--assets" || a == "--data" || a == "--script" ||
        a == "--screenshot" || a == "--run-ms" || a == "--scale") {
      v = value(i);
      if (!v) {
        if (error) *error = a + " needs a value";
        return std::nullopt;
      }
    }
    if (a == "--config")
      o.config_path = *v;
    else if (a == "--assets")
      o.assets_dir = *v;
    else if (a == "--data")
      o.data_dir = *v;
    else if (a == "--script")
      o.script_path = *v;
    else if (a == "--screenshot")
      o.screenshot_path = *v;
    else if (a == "--run-ms" || a == "--scale") {
      char* end = nullptr;
      double d = std::strtod(v->c_str(), &end);
      if (!end || *end || d <= 0) {
        if (error) *error = a + " needs a positive number";
        return std::nullopt;
      }
      (a == "--run-ms" ? o.headless_run_ms : o.window_scale) = d;
    } else if (a == "--headless")
      o.headless = true;
    else if (a == "--software")
      o.software_renderer = true;
    else if (a == "--record-links")
      o.record_links = true;
    else if (a == "--exit-after-first-frame")
      o.exit_after_first_frame = true;
    else if (a == "--virtual-time")
      o.virtual_time = true;
    else if (a == "--help" || a == "-h") {
      Options help;
      help.help = true;
      return help;
    } else if (!a.empty() && a[0] == '-' && a.rfind("--", 0) == 0) {
      if (error) *error = "unknown option " + a;
      return std::nullopt;
    } else if (o.link.empty()) {
      o.link = a;
    } else {
      if (error) *error = "only one link can be given";
      return std::nullopt;
    }
  }
  return o;
}

namespace {

// An environment variable's text, "" when unset.
std::string env_text(const char* name) {
  // Building a std::string from a null pointer is undefined, hence the test.
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// JOKERADIO_TRACE=1 prints the start-up's steps with their times (for the start-up figure).
void trace(const char* step) {
  static const bool on = std::getenv("JOKERADIO_TRACE") != nullptr;
  // Set at the first call, so the times count from the "starting" step in start(), not from the
  // launch of the process.
  static const auto t0 = std::chrono::steady_clock::now();
  if (on)
    std::fprintf(
        stderr, "jokeradio: %7.1f ms %s\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
        step);
}

// Leaves a variable that is already set alone, so a driver chosen in the environment wins over the
// headless default.
void set_env_default(const char* name, const char* value) {
  if (!std::getenv(name)) setenv(name, value, 1);
}

// A relative CA file names a path under the project folder (the assets' parent) unless it
// exists relative to the working folder.
std::string resolve_ca(const std::string& ca, const std::string& assets_dir) {
  if (ca.empty() || std::filesystem::path(ca).is_absolute() || std::filesystem::exists(ca))
    return ca;
  // With assets in /proj/assets, "certs/ca.pem" becomes /proj/certs/ca.pem. When that does not
  // exist either, the name comes back unchanged and start() replaces it with an empty one.
  auto under = std::filesystem::path(assets_dir).parent_path() / ca;
  return std::filesystem::exists(under) ? under.string() : ca;
}
}  // namespace

// Only keeps its arguments. The devices are made by start(), which must have returned true before
// run() or turn() is called, as these use them without a test.
DesktopApp::DesktopApp(Options options, ControllerFactory make_controller)
    : opt_(std::move(options)), make_controller_(std::move(make_controller)) {}

DesktopApp::~DesktopApp() {
  // The controller goes first: it holds channels, timers and requests of the devices.
  if (host_) host_->end_controller();
  worker_.reset();  // lets a running job end; nothing of the controller is left to hand to
  input_.reset();
  renderer_.reset();
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (host_) host_->mixer().stop_all();
  audio_.reset();
  mic_.reset();
  if (window_) {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
}

// Milliseconds since start() brought SDL up. In virtual time the value stands still within a turn
// until turn() moves it, so everything in that turn sees the same moment.
double DesktopApp::now_ms() const {
  if (opt_.virtual_time) return virtual_now_;
  return static_cast<double>(SDL_GetTicks64() - start_ticks_);
}

bool DesktopApp::start() {
  trace("starting");
  if (opt_.headless) {
    set_env_default("SDL_VIDEODRIVER", "offscreen");
    set_env_default("SDL_AUDIODRIVER", "dummy");
    opt_.software_renderer = true;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "jokeradio: cannot start SDL video (%s)\n", SDL_GetError());
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    std::fprintf(stderr, "jokeradio: no sound (%s)\n", SDL_GetError());
  start_ticks_ = SDL_GetTicks64();
  const char* video = SDL_GetCurrentVideoDriver();
  waits_on_events_ = video != nullptr && std::string(video) != "offscreen" &&
                     std::string(video) != "dummy" && std::string(video) != "evdev";
  trace("SDL started");

  assets_dir_ = !opt_.assets_dir.empty()          ? opt_.assets_dir
                : std::getenv("JOKERADIO_ASSETS") ? std::getenv("JOKERADIO_ASSETS")
                                                  : std::string(JR_SOURCE_DIR) + "/assets";
  std::string config_path = !opt_.config_path.empty()         ? opt_.config_path
                            : std::getenv("JOKERADIO_CONFIG") ? std::getenv("JOKERADIO_CONFIG")
                                                              : assets_dir_ + "/config.json";
  Config config;
  try {
    config = Config::from_file(config_path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jokeradio: cannot read the configuration %s: %s\n", config_path.c_str(),
                 e.what());
    return false;
  }
  trace("configuration read");
  config.ca_file = resolve_ca(config.ca_file, assets_dir_);
  std::string ca = std::filesystem::exists(config.ca_file) ? config.ca_file : std::string();
  host_ = std::make_unique<AppHost>(std::move(config));
  const Config& settings = host_->config();
  Scheduler& clock = host_->scheduler();

  std::string error;
  if (!host_->load_layout_file(assets_dir_ + "/layout.json", &error)) {
    std::fprintf(stderr, "jokeradio: %s\n", error.c_str());
    return false;
  }
  Stage& stage = host_->stage();
  trace("layout loaded");
  int w = static_cast<int>(stage.width() * opt_.window_scale);
  int h = static_cast<int>(stage.height() * opt_.window_scale);
  window_ = SDL_CreateWindow("Joke radio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) {
    std::fprintf(stderr, "jokeradio: cannot open a window (%s)\n", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, static_cast<int>(stage.width() / 2),
                           static_cast<int>(stage.height() / 2));
  if (!opt_.software_renderer) {
    sdl_renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    vsync_ = sdl_renderer_ != nullptr;
  }
  // The software renderer draws into the window's own surface; without this hint SDL would
  // first bring up a GL context just to show that surface (60 ms at start-up headless).
  if (!sdl_renderer_) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_renderer_) {
    std::fprintf(stderr, "jokeradio: cannot draw (%s)\n", SDL_GetError());
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_renderer_, assets_dir_);
  SDL_StopTextInput();  // on only while an input field has the focus
  trace("window open");

  std::string data_dir = opt_.data_dir.empty() ? default_data_dir() : opt_.data_dir;
  std::filesystem::create_directories(data_dir);
  store_backend_ = std::make_unique<SqliteStoreBackend>(
      (std::filesystem::path(data_dir) / "stores.sqlite").string());
  takes_ = std::make_unique<DesktopTakeJournal>(
      (std::filesystem::path(data_dir) / "take.journal").string());
  media_blobs_ =
      std::make_unique<DirBlobStore>((std::filesystem::path(data_dir) / "media").string());
  http_ = std::make_unique<DesktopHttpClient>(ca);
  streams_ = std::make_unique<DesktopStreamOpener>(ca);
  audio_ = std::make_unique<DesktopAudioOut>();
  mic_ = std::make_unique<DesktopMicrophone>();
  if (opt_.headless) mic_->use_device(false);
  if (opt_.virtual_time) {
    // Sound is consumed and takes are captured at the pace of the simulated clock.
    audio_->use_clock([this] { return now_ms(); });
    mic_->use_device(false);
    mic_->use_clock([this] { return now_ms(); });
  }
  device_.set_record_links(opt_.record_links || opt_.headless);
  if (const char* loc = std::getenv("JOKERADIO_LOCALE")) device_.set_locale_override(loc);
  const char* fb_user = std::getenv("JOKERADIO_FB_USER");
  secrets_ = open_secret_store(std::filesystem::absolute(data_dir).lexically_normal().string());
  facebook_ = std::make_unique<StandInFacebookSdk>(stage, clock, *http_, settings.graph_base,
                                                   fb_user && *fb_user ? fb_user : "Local Joker",
                                                   env_text("JOKERADIO_FB_SECRET"), secrets_.get());
  ads_ = std::make_unique<StandInAdSdk>(stage, clock);
  if (std::getenv("JOKERADIO_AD_FAIL"))
    ads_->fail_next_load(std::atoi(std::getenv("JOKERADIO_AD_FAIL")));

  trace("devices open");
  // A finished job wakes the loop through SDL's queue (SDL_PushEvent may be called from any
  // thread); the event itself carries nothing.
  wake_event_ = SDL_RegisterEvents(1);
  worker_ = std::make_unique<ThreadWorker>([type = wake_event_] {
    if (type == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  });
  DeviceBundle devices{*streams_, *http_, *mic_, device_, *store_backend_, *facebook_, *ads_};
  devices.takes = takes_.get();
  devices.media_blobs = media_blobs_.get();
  devices.work = worker_.get();
  devices.overlays = {ads_.get(), facebook_.get()};
  if (!host_->open(devices, assets_dir_, make_controller_, &error)) {
    std::fprintf(stderr, "jokeradio: %s\n", error.c_str());
    return false;
  }
  trace("controller built");
  input_ = std::make_unique<SdlInput>(stage, host_->pointer(), host_->handler());

  if (!opt_.script_path.empty()) {
    if (!host_->load_script(read_file(opt_.script_path),
                            std::filesystem::path(opt_.script_path).parent_path().string(),
                            &error)) {
      std::fprintf(stderr, "jokeradio: %s: %s\n", opt_.script_path.c_str(), error.c_str());
      return false;
    }
    script_ = host_->script();
  }
  if (opt_.launch_invoke)
    invoke(opt_.link.empty() ? std::vector<std::string>{} : std::vector<std::string>{opt_.link});
  return true;
}

bool DesktopApp::feed_mic(const std::string& wav_path, std::string* error) {
  return mic_->feed_wav(wav_path, error);
}

void DesktopApp::invoke(const std::vector<std::string>& args) {
  host_->handler().on_invoke(args);
}

void DesktopApp::deactivate() {
  host_->handler().on_deactivate();
}

int DesktopApp::script_failures() const {
  return script_ ? script_->failures() : 0;
}

std::optional<std::string> DesktopApp::persisted(const std::string& store, const std::string& key) {
  // Asks the backend itself rather than stores_, so the answer is what the backend holds.
  const auto values = store_backend_->load(store);
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return store_value_text(it->second);
}

bool DesktopApp::write_file(const std::string& path, const std::string& text) {
  const auto parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // A bare file name has no parent and needs no folder. An error here is not reported separately,
  // because the file then fails to open and the function returns false.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The flush pushes the text out before the state is tested, so a failed write counts as well.
  return static_cast<bool>(out.flush());
}

void DesktopApp::draw_frame() {
  renderer_->draw(host_->stage(), host_->pointer().focused());
}

bool DesktopApp::save_screenshot(const std::string& path) {
  // Draws afresh, because turns in virtual time present nothing after the first frame and the last
  // drawn picture may be old.
  draw_frame();
  return renderer_->screenshot(path);
}

bool DesktopApp::turn(double wake_by_ms) {
  const auto busy_from = std::chrono::steady_clock::now();
  Scheduler& clock = host_->scheduler();
  Mixer& mixer = host_->mixer();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT) redraw_.damage();  // shown, exposed, resized, ...
    if (e.type == wake_event_) continue;              // a worker's job ended: drained below
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F9) {
      // By hand: the next advert fails to load.
      ads_->fail_next_load(3);
      std::fprintf(stderr, "jokeradio: the next advert will fail to load\n");
      continue;
    }
    if (!input_->handle(e, *this)) quit_ = true;
  }
  http_->perform();
  worker_->drain();
  streams_->service();
  mic_->service();
  clock.advance_to(now_ms());
  audio_->service(mixer);
  mixer.pump();
  if (script_ && !script_ended_ && !script_->run(now_ms(), *this)) {
    script_ended_ = true;
    quit_ = true;
  }
  if (!script_ && opt_.headless && now_ms() >= opt_.headless_run_ms) quit_ = true;

  if (opt_.virtual_time && frames_presented_ > 0) {
    // Only the first frame and screenshots are drawn; the clock moves on to what comes next.
    if (http_->in_flight() > 0) {
      http_->wait(5);  // the network answers in real time while the clock holds
    } else if (worker_->pending() > 0) {
      SDL_Delay(1);  // so does the worker (a joke being decoded, a take compressed)
    } else {
      double next = clock.next_due_ms();
      if (script_ && !script_ended_) {
        const double due = script_->next_due_ms(now_ms());
        if (due >= 0) next = std::min(next, due);
      } else if (!script_ && opt_.headless) {
        next = std::min(next, opt_.headless_run_ms);
      }
      // Nothing due (a script waiting on a condition): one frame period on.
      if (!std::isfinite(next)) next = now_ms() + clock.frame_period_ms();
      virtual_now_ = std::max(virtual_now_, next);
    }
    return !quit_;
  }
  // A frame is drawn and presented only when what it shows has changed.
  if (redraw_.frame_due(host_->stage(), host_->pointer().focused())) {
    draw_frame();
    renderer_->present();
    if (frames_presented_++ == 0) {
      trace("first frame presented");
      first_frame_ms_ = now_ms();
      if (opt_.exit_after_first_frame) quit_ = true;
    }
  }
  longest_turn_ms_ = std::max(longest_turn_ms_, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - busy_from)
                                                    .count());
  if (!quit_) sleep_until_next_event(wake_by_ms);
  return !quit_;
}

double DesktopApp::next_wake_ms() const {
  const Scheduler& clock = host_->scheduler();
  Mixer& mixer = host_->mixer();
  const double now = now_ms();
  double due = std::min(clock.next_due_ms(), now + audio_->ms_until_service(mixer));
  // Transfers and captured sound arrive outside SDL's queue; a script and a headless run's end
  // go by the clock.
  if (streams_->open_streams() > 0 || mic_->capturing() ||
      (!waits_on_events_ && worker_->pending() > 0))
    due = std::min(due, now + kPollMs);
  if (script_ && !script_ended_) {
    const double step = script_->next_due_ms(now);  // below 0: it waits on a condition
    due = std::min(due, step >= 0 ? step : now + kPollMs);
  }
  if (!script_ && opt_.headless) due = std::min(due, opt_.headless_run_ms);
  return due;
}

void DesktopApp::sleep_until_next_event(double wake_by_ms) {
  // May be infinite, so the cap below has to be applied before the conversion to int. Rounding up
  // turns 0.4 ms into 1; a wait of 0 would make the loop spin until the time came.
  const double wait_ms = std::min(next_wake_ms(), wake_by_ms) - now_ms();
  if (wait_ms <= 0) return;
  // An hour at most: the loop looks around once in a while even with nothing due.
  const int wait = static_cast<int>(std::ceil(std::min(wait_ms, 3600000.0)));
  if (http_->in_flight() > 0) {
    // The network's sockets are not in SDL's queue: wait on them, looking at input often.
    http_->wait(std::min(wait, static_cast<int>(kPollMs)));
    return;
  }
  if (!waits_on_events_) {
    // Without a window system (offscreen, dummy) SDL would poll every millisecond; the only
    // event from outside is the quit that a signal raises, so sleep in slices and look for it.
    SDL_Delay(static_cast<Uint32>(std::min(wait, kHeadlessSliceMs)));
    return;
  }
  // A finished job's wake event cuts this wait short, which is why next_wake_ms() polls for
  // pending jobs only where the loop does not wait on events.
  SDL_WaitEventTimeout(nullptr, wait);  // leaves the event in the queue for the next turn
}

// Needs a start() that returned true. The screenshot is taken after the last turn, while the
// renderer still exists, and the result is 1 as soon as one script step has failed.
int DesktopApp::run() {
  while (turn()) {
  }
  if (!opt_.screenshot_path.empty()) {
    if (save_screenshot(opt_.screenshot_path))
      std::printf("screenshot %s\n", opt_.screenshot_path.c_str());
  }
  int failures = script_failures();
  if (script_) std::printf("script: %d failed step(s)\n", failures);
  return failures > 0 ? 1 : 0;
}

}  // namespace jr::platform::desktop
