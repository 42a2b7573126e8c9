// The worker thread and its inline twin: jobs in order, completions handed back through a
// queue that only the app thread empties.
#include "platform/worker.h"

#include <cstdio>
#include <exception>

namespace jr::platform {

namespace {
// Moves work off the calling thread and brings the completions back to it. post() fills jobs_,
// loop() takes one pair at a time, runs the job and moves its completion to ended_, and drain()
// runs what has gathered there. m_ guards jobs_, ended_ and stop_; pending_ has no lock, so
// post(), drain() and pending() must stay on one thread. InlineWorker runs job and completion
// together inside drain().
void run_job(const Worker::Job& job) {
  try {
    if (job) job();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jokeradio: background work failed: %s\n", e.what());
  }
}
}  // namespace

// thread_ is the last member declared, so the mutex, queues and stop flag exist before loop()
// starts to use them.
ThreadWorker::ThreadWorker(std::function<void()> wake)
    : wake_(std::move(wake)), thread_([this] { loop(); }) {}

ThreadWorker::~ThreadWorker() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
    jobs_.clear();
  }
  cv_.notify_all();
  thread_.join();
}

void ThreadWorker::post(Job job, Done done) {
  {
    std::lock_guard<std::mutex> lock(m_);
    jobs_.emplace_back(std::move(job), std::move(done));
  }
  ++pending_;
  cv_.notify_one();
}

void ThreadWorker::loop() {
  for (;;) {
    std::pair<Job, Done> next;
    {
      std::unique_lock<std::mutex> lock(m_);
      cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      next = std::move(jobs_.front());
      jobs_.pop_front();
    }
    run_job(next.first);
    next.first = nullptr;  // what the job held goes here, off the app thread
    {
      std::lock_guard<std::mutex> lock(m_);
      ended_.push_back(std::move(next.second));
    }
    if (wake_) wake_();
  }
}

void ThreadWorker::drain() {
  std::deque<Done> ended;
  {
    // Taking the whole queue at once lets the completions run without the lock, so a completion
    // may itself call post().
    std::lock_guard<std::mutex> lock(m_);
    ended.swap(ended_);
  }
  for (auto& done : ended) {
    --pending_;
    if (done) done();
  }
}

int ThreadWorker::pending() const {
  return pending_;
}

void InlineWorker::post(Job job, Done done) {
  jobs_.emplace_back(std::move(job), std::move(done));
}

void InlineWorker::drain() {
  std::deque<std::pair<Job, Done>> jobs;
  jobs.swap(jobs_);
  for (auto& [job, done] : jobs) {
    run_job(job);
    if (done) done();
  }
}

}  // namespace jr::platform
