// The app host: one assembly of the engine on a platform's devices, and the start-up failures
// (a layout that cannot be read, a controller that cannot start, a bad script) it reports.
#include "platform/app_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/sim/ad_sdk.h"
#include "platform/sim/blob_store.h"
#include "platform/sim/device.h"
#include "platform/sim/facebook_sdk.h"
#include "platform/sim/http_client.h"
#include "platform/sim/microphone.h"
#include "platform/sim/store_backend.h"
#include "platform/sim/stream_opener.h"
#include "recording_handler.h"

namespace jr::platform {
namespace {

// Each test builds an AppHost, loads a layout, opens it on simulated devices and then checks the
// host's accessors or the events that taps cause. The order matters: Devices takes its clock from
// the host, so it is made only after load_layout_json succeeds, and open needs both the stage and
// the devices. Failures come back as false plus a text in the caller's error string, and the tests
// pin that text. Recorder stands in for the app and Dialog for something drawn over it, so
// comparing their logs shows who received a touch.
constexpr const char* kLayout =
    R"({"stage":{"width":320,"height":480},"controls":[
        {"name":"button","kind":"shape","x":10,"y":10,"width":100,"height":50},
        {"name":"dialog","kind":"shape","x":0,"y":200,"width":320,"height":100}]})";

// A stand-in's dialog over the app while `shown`.
struct Dialog : Overlay {
  bool shown = false;
  std::vector<std::string> taps;
  // Read through the pointer stored in the bundle, so a test can flip shown after the host has
  // been opened.
  bool open() const override { return shown; }
  bool owns(const std::string& c) const override { return c == "dialog"; }
  void on_tap(const std::string& c) override { taps.push_back(c); }
};

// The simulated devices, made on the host's clock once its stage is loaded.
struct Devices {
  explicit Devices(AppHost& host)
      : http([&host] { return host.scheduler().now_ms(); }),
        streams(host.scheduler()),
        mic(host.scheduler()),
        facebook(host.scheduler(), "https://graph.test") {}
  DeviceBundle bundle(bool with_media) {
    // The devices are matched by position, so their order here must follow the bundle's own.
    DeviceBundle b{streams, http, mic, device, backend, facebook, ads};
    // Left out when with_media is false, which is how the tests get a host without a media cache.
    if (with_media) b.media_blobs = &blobs;
    b.overlays = {&dialog};
    return b;
  }
  sim::SimHttpClient http;
  sim::SimStreamOpener streams;
  sim::SimMicrophone mic;
  sim::SimDevice device;
  sim::SimStoreBackend backend;
  sim::SimFacebookSdk facebook;
  sim::SimAdSdk ads;
  sim::SimBlobStore blobs;
  Dialog dialog;
};

// A controller that records its events, made by the factory below.
struct Recorder : test::RecordingHandler {
  explicit Recorder(Platform& p) : platform(p) {}
  Platform& platform;
};

// Down and up fall on the same point at the same clock time, so the press is neither a drag nor a
// hold.
void tap(AppHost& host, double x, double y) {
  host.pointer().pointer_down(x, y, host.scheduler().now_ms());
  host.pointer().pointer_up(x, y, host.scheduler().now_ms());
}

TEST(AppHost, LayoutsThatCannotBeReadAreNamed) {
  const struct {
    const char* json;  // nullptr: a file that is not there
    const char* says;
  } cases[] = {
      {"{\"controls\": [", "cannot load the layout: "},
      {"[1, 2]", "cannot load the layout: "},
      {nullptr, "cannot load the layout /nowhere/layout.json: "},
  };
  for (const auto& c : cases) {
    AppHost host(Config{});
    std::string error;
    const bool ok = c.json ? host.load_layout_json(c.json, &error)
                           : host.load_layout_file("/nowhere/layout.json", &error);
    EXPECT_FALSE(ok) << (c.json ? c.json : "(no file)");
    // rfind with position 0 can match only at the start, so this is a prefix test; the parser's or
    // system's own wording after it is left free.
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
    EXPECT_GT(error.size(), std::string(c.says).size()) << "the reason follows: " << error;
    EXPECT_FALSE(host.has_stage());
    // Nothing opens on a missing stage.
    Config config;
    // These run on a clock of their own because the host has no stage here and Devices would ask
    // it for its scheduler.
    sim::SimHttpClient http([] { return 0.0; });
    Scheduler clock;
    sim::SimStreamOpener streams(clock);
    sim::SimMicrophone mic(clock);
    sim::SimDevice device;
    sim::SimStoreBackend backend;
    sim::SimFacebookSdk facebook(clock, "");
    sim::SimAdSdk ads;
    EXPECT_FALSE(host.open({streams, http, mic, device, backend, facebook, ads}, "", {}, &error));
    // The whole text is compared, so the earlier load error must have been replaced, not added to.
    EXPECT_EQ(error, "the app has no layout");
  }
}

TEST(AppHost, TheControllerGetsThePlatformAndTheTouchesOverlaysGoFirst) {
  AppHost host(Config{});
  std::string error;
  ASSERT_TRUE(host.load_layout_json(kLayout, &error)) << error;
  Devices d(host);
  Recorder* made = nullptr;
  ControllerFactory factory = [&](Platform& p) -> std::unique_ptr<InputHandler> {
    auto r = std::make_unique<Recorder>(p);
    // A borrowed pointer: ownership passes to the host with the return, and the object stays at
    // the same address until the controller ends.
    made = r.get();
    return r;
  };
  ASSERT_TRUE(host.open(d.bundle(true), "/assets", factory, &error)) << error;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(host.controller(), made);
  EXPECT_EQ(&host.handler(), made);
  // The platform handed over is the host's engine on the devices given.
  EXPECT_EQ(&made->platform.stage, &host.stage());
  // Addresses are compared, not values, so a copy of the scheduler or a device would fail.
  EXPECT_EQ(&made->platform.scheduler, &host.scheduler());
  EXPECT_EQ(&made->platform.http, &d.http);
  EXPECT_EQ(made->platform.assets_dir, "/assets");
  ASSERT_NE(made->platform.media, nullptr);
  EXPECT_EQ(made->platform.media, host.media());

  // The button spans x 10 to 110 and y 10 to 60, so (50, 30) lands inside it and one tap gives all
  // four events.
  tap(host, 50, 30);
  EXPECT_EQ(made->joined(), "press button; lift button; tap button; screen_tap button");
  made->log.clear();
  d.dialog.shown = true;  // the dialog is open: its taps are its own, the app gets none
  tap(host, 100, 250);
  // This point lies outside the dialog, whose y runs from 200 to 300, yet the button must stay
  // silent: an open overlay holds back touches beside it too.
  tap(host, 50, 30);
  EXPECT_EQ(d.dialog.taps, std::vector<std::string>{"dialog"});
  EXPECT_EQ(made->joined(), "");

  // The controller ends first and the pointer rules fall back to the idle handler.
  host.end_controller();
  EXPECT_EQ(host.controller(), nullptr);
  // With the dialog closed the tap is no longer held back by it. The recorder is gone by now, so
  // made must not be read from here on.
  d.dialog.shown = false;
  tap(host, 50, 30);  // nothing to crash on
}

TEST(AppHost, AControllerThatCannotStartFailsTheStart) {
  const struct {
    const char* name;
    ControllerFactory factory;
    const char* says;
  } cases[] = {
      {"throws",
       [](Platform& p) -> std::unique_ptr<InputHandler> {
         // The lookup throws for an unknown name, and open has to turn that into false with the
         // exception's text after its own prefix.
         p.stage.get("button_that_is_not_there");
         return std::make_unique<IdleHandler>();
       },
       "the app cannot start on this layout: stage: no control named "
       "\"button_that_is_not_there\""},
      {"makes none", [](Platform&) { return std::unique_ptr<InputHandler>(); },
       "the app cannot start on this layout: no controller was made"},
  };
  for (const auto& c : cases) {
    AppHost host(Config{});
    std::string error;
    ASSERT_TRUE(host.load_layout_json(kLayout, &error)) << error;
    Devices d(host);
    EXPECT_FALSE(host.open(d.bundle(false), "", c.factory, &error)) << c.name;
    EXPECT_EQ(error, c.says) << c.name;
    // A failed start leaves no controller behind, whether the factory threw or returned an empty
    // pointer.
    EXPECT_EQ(host.controller(), nullptr) << c.name;
  }
}

TEST(AppHost, WithoutAFactoryTheStageRunsOnAnIdleHandler) {
  AppHost host(Config{});
  std::string error;
  ASSERT_TRUE(host.load_layout_json(kLayout, &error)) << error;
  Devices d(host);
  ASSERT_TRUE(host.open(d.bundle(false), "", {}, &error)) << error;
  EXPECT_EQ(host.controller(), nullptr);
  EXPECT_EQ(host.media(), nullptr);  // no blob store given: no media cache
  EXPECT_EQ(host.platform().media, nullptr);
  tap(host, 50, 30);
  // handler() still gives a usable object while controller() is null, so callers need no null
  // check before sending events.
  host.handler().on_invoke({});
}

TEST(AppHost, ScriptsAreParsedOrRefusedWithTheirLine) {
  AppHost host(Config{});
  std::string error;
  ASSERT_TRUE(host.load_layout_json(kLayout, &error)) << error;
  // The first line is valid and the second is not; the error counts lines from 1, and the good
  // line is not kept as a partial script.
  EXPECT_FALSE(host.load_script("tap button\nhop 3\n", "", &error));
  EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  EXPECT_EQ(host.script(), nullptr);
  ASSERT_TRUE(host.load_script("tap button\nwait 10\n", "/scripts", &error)) << error;
  ASSERT_NE(host.script(), nullptr);
  // Loading only parses: no command has run yet, so the script still has its tap and wait ahead.
  EXPECT_FALSE(host.script()->done());
}

TEST(AppHost, AReopenedMediaCacheReachesThePlatform) {
  AppHost host(Config{});
  std::string error;
  ASSERT_TRUE(host.load_layout_json(kLayout, &error)) << error;
  Devices d(host);
  ASSERT_TRUE(host.open(d.bundle(true), "", {}, &error)) << error;
  // Kept only to compare addresses after the reopen, never to be read through.
  MediaCache* before = host.media();
  host.reopen_media();
  ASSERT_NE(host.media(), nullptr);
  EXPECT_NE(host.media(), before);
  // The platform holds its own pointer to the cache, so it must be updated along with the host's
  // or the controller would go on using the old one.
  EXPECT_EQ(host.platform().media, host.media());
}

}  // namespace
}  // namespace jr::platform
