// The worker: jobs run in order off the app thread (or at drain, inline), and their completions
// run only from drain(), on the thread that drains.
#include "platform/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace jr::platform {
namespace {

// Drains until every posted job has completed (the thread worker needs a moment).
void drain_all(Worker& w) {
  for (int i = 0; i < 5000 && w.pending() > 0; ++i) {
    w.drain();
    if (w.pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

template <class W>
void check_contract(W& w, bool jobs_off_thread) {
  const auto app_thread = std::this_thread::get_id();
  std::vector<std::string> log;  // written by completions only
  std::vector<std::thread::id> job_threads(3);
  for (int i = 0; i < 3; ++i) {
    w.post([&job_threads, i] { job_threads[static_cast<size_t>(i)] = std::this_thread::get_id(); },
           [&log, i, app_thread] {
             EXPECT_EQ(std::this_thread::get_id(), app_thread);
             log.push_back("done " + std::to_string(i));
           });
  }
  EXPECT_TRUE(log.empty()) << "no completion runs inside post()";
  EXPECT_EQ(w.pending(), 3);
  w.post([] { throw std::runtime_error("broken job"); }, [&log] { log.push_back("thrown"); });
  drain_all(w);
  EXPECT_EQ(w.pending(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"done 0", "done 1", "done 2", "thrown"}));
  for (const auto& id : job_threads) EXPECT_EQ(id != app_thread, jobs_off_thread);
}

TEST(Worker, ThreadWorkerRunsJobsOffTheAppThreadAndCompletesThemAtDrain) {
  std::atomic<int> wakes{0};
  ThreadWorker w([&wakes] { ++wakes; });
  check_contract(w, true);
  EXPECT_EQ(wakes.load(), 4) << "each ended job wakes the loop";
}

TEST(Worker, InlineWorkerKeepsTheSameContractWithoutThreads) {
  InlineWorker w;
  check_contract(w, false);
}

TEST(Worker, AThreadWorkerGoneWithJobsQueuedRunsNoCompletion) {
  bool completed = false;
  {
    ThreadWorker w;
    w.post([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, [] {});
    w.post([] {}, [&completed] { completed = true; });
  }
  EXPECT_FALSE(completed);
}

}  // namespace
}  // namespace jr::platform
