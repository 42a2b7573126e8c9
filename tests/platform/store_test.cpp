// Stores: value text, absent keys, pending changes, save through the backend, failed saves.
#include "platform/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "platform/sim/store_backend.h"

namespace jr::platform {
namespace {

using jr::sim::SimStoreBackend;

// A Store takes in what its backend has saved when it is built, answers reads with its own unsaved
// changes included, and gathers those changes until save() sends them as one batch. A refused
// batch stays pending for the next save(). Stores hands out one Store per name, so callers share
// unsaved values, and store_value_text() gives the text form of a value. SimStoreBackend records
// each attempt, refused ones too, which lets the tests count what was sent.
TEST(StoreValueText, ShortestRoundTripDecimal) {
  // Digits are used only as needed: 0.5 takes one, while 0.1 + 0.2 takes seventeen to read back as
  // the same double. Minus zero loses its sign, and strings pass through unchanged.
  const std::pair<StoreValue, std::string> cases[] = {
      {12.0, "12"},
      {0.5, "0.5"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-3.0, "-3"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456789.0, "123456789"},
      {1e21, "1e+21"},
      {-0.0, "0"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {std::string("|12|7|"), "|12|7|"},
      {std::string(""), ""},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(store_value_text(v), text);
}

TEST(Store, AbsentKeysPendingChangesAndSave) {
  SimStoreBackend backend;
  // Seeding has to come before the Store is built for the value to be there on loading.
  backend.seed("main_stored_data", "main_session_id", 41.0);
  Store store("main_stored_data", backend);

  EXPECT_FALSE(store.has("country"));
  EXPECT_EQ(store.get("country"), std::nullopt);
  EXPECT_EQ(store.text("country"), std::nullopt);
  EXPECT_EQ(store.text("main_session_id"), "41");  // loaded from what was saved before

  store.set("country", std::string("RO"));
  store.set("main_session_id", 42.0);
  store.set("main_session_id", 43.0);  // the same key twice is one change
  store.remove("played");              // removing an absent key is still a change to save
  // Pending counts keys, not calls: four calls touched country, main_session_id and played, which
  // makes 3.
  EXPECT_EQ(store.pending(), 3u);
  EXPECT_TRUE(backend.saves().empty());  // nothing reaches the backend before save()
  EXPECT_EQ(store.text("main_session_id"), "43");

  ASSERT_TRUE(store.save());
  EXPECT_EQ(store.pending(), 0u);
  ASSERT_EQ(backend.saves().size(), 1u);
  const auto& s = backend.saves()[0];
  EXPECT_EQ(s.store, "main_stored_data");
  EXPECT_EQ(s.changes.size(), 3u);
  EXPECT_EQ(s.changes.at("main_session_id"), StoreValue(43.0));
  // A removal travels as a key with no value. at() would throw if the key were missing from the
  // batch.
  EXPECT_EQ(s.changes.at("played"), std::nullopt);

  EXPECT_TRUE(store.save());  // nothing pending: nothing sent
  EXPECT_EQ(backend.saves().size(), 1u);

  // A second Store on the same backend shows that the values were really saved, not just
  // remembered by the first.
  Store reopened("main_stored_data", backend);
  EXPECT_EQ(reopened.text("country"), "RO");
  EXPECT_EQ(reopened.get("main_session_id"), StoreValue(43.0));
}

// Saved stores come back with their values and pending changes; a store opened since is closed
// again (reopened, it reads what its backend holds).
TEST(Stores, RestoreGivesBackTheSavedValuesAndPendingChanges) {
  SimStoreBackend backend;
  backend.seed("later", "k", std::string("durable"));
  Stores stores(backend);
  stores.open("a").set("kept", 1.0);
  ASSERT_TRUE(stores.open("a").save());
  stores.open("a").set("pending", std::string("p"));
  const auto saved = stores.save();

  stores.open("a").set("kept", 2.0);
  stores.open("a").remove("pending");
  stores.open("later").set("k", std::string("changed"));
  stores.restore(saved);

  Store& a = stores.open("a");
  EXPECT_EQ(a.text("kept"), "1");
  EXPECT_EQ(a.text("pending"), "p");
  EXPECT_EQ(a.pending(), 1u);
  EXPECT_EQ(stores.open("later").text("k"), "durable");
}

TEST(Store, FailedSaveKeepsChangesPendingForTheNextSave) {
  SimStoreBackend backend;
  Store store("EN", backend);
  store.set("voted", std::string("|5|"));
  backend.fail_next_save();
  EXPECT_FALSE(store.save());
  EXPECT_EQ(store.pending(), 1u);
  EXPECT_TRUE(backend.saved("EN").empty());
  // This replaces the pending value for the same key, so the retry sends a removal and "|5|" never
  // gets saved.
  store.remove("voted");
  EXPECT_FALSE(store.has("voted"));
  EXPECT_TRUE(store.save());
  EXPECT_EQ(backend.saves().size(), 2u);
  EXPECT_FALSE(backend.saves()[0].ok);
  EXPECT_EQ(backend.saved_value("EN", "voted"), std::nullopt);
}

// Whatever the order of sets, removals and saves (some failing), the store reads as a plain
// map of its latest values, and a store opened again reads what the last good save left.
TEST(Store, ReadsItsLatestValuesThroughSavesAndFailures) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SimStoreBackend backend;
    backend.seed("EN", "k0", std::string("seeded"));
    Store store("EN", backend);
    std::map<std::string, StoreValue> now = {{"k0", std::string("seeded")}}, durable = now;
    std::mt19937 rng(seed);
    for (int step = 0; step < 300; ++step) {
      const std::string key = "k" + std::to_string(rng() % 4);
      const auto op = static_cast<unsigned>(rng() % 10);
      if (op < 5) {
        StoreValue v = op % 2 ? StoreValue(std::string(static_cast<size_t>(rng() % 200), 'x'))
                              : StoreValue(step * 1.0);
        store.set(key, v);
        now[key] = v;
      } else if (op < 7) {
        store.remove(key);
        now.erase(key);
      } else {
        const bool fail = op == 9 && store.pending() > 0;  // with nothing pending, no save
        if (fail) backend.fail_next_save();
        EXPECT_EQ(store.save(), !fail);
        if (!fail) durable = now;
      }
      for (int k = 0; k < 4; ++k) {
        const std::string name = "k" + std::to_string(k);
        auto it = now.find(name);
        ASSERT_EQ(store.has(name), it != now.end()) << "seed " << seed << " step " << step;
        ASSERT_EQ(store.get(name), it == now.end() ? std::nullopt : std::optional(it->second));
      }
    }
    Store reopened("EN", backend);
    for (int k = 0; k < 4; ++k) {
      const std::string name = "k" + std::to_string(k);
      auto it = durable.find(name);
      EXPECT_EQ(reopened.get(name), it == durable.end() ? std::nullopt : std::optional(it->second))
          << name;
    }
  }
}

TEST(Stores, OpenGivesTheSameStoreEachTime) {
  SimStoreBackend backend;
  Stores stores(backend);
  Store& a = stores.open("RO");
  // Never saved, so the last check can find it only if both calls share one Store.
  a.set("k", 1.0);
  EXPECT_EQ(&stores.open("RO"), &a);
  EXPECT_NE(&stores.open("EN"), &a);
  EXPECT_TRUE(stores.open("RO").has("k"));
}

// A closed store reads what the backend holds when it is opened again; one with pending changes
// stays open with them.
TEST(Stores, CloseLetsASavedStoreGoAndKeepsOneWithPendingChanges) {
  SimStoreBackend backend;
  Stores stores(backend);
  stores.open("kept").set("list", std::string("the list"));
  EXPECT_FALSE(stores.close("kept")) << "its change is pending";
  EXPECT_EQ(stores.open("kept").text("list"), "the list");
  backend.fail_next_save();
  EXPECT_FALSE(stores.open("kept").save());
  EXPECT_FALSE(stores.close("kept")) << "still pending after a failed save";
  ASSERT_TRUE(stores.open("kept").save());
  EXPECT_TRUE(stores.close("kept"));
  backend.seed("kept", "list", std::string("written since"));
  EXPECT_EQ(stores.open("kept").text("list"), "written since") << "loaded again";
  EXPECT_TRUE(stores.close("never opened"));
}

}  // namespace
}  // namespace jr::platform
