// Work kept off the app thread (compressing a take): a job touches only what it was given,
// and its completion runs on the app thread when the main loop drains the worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace jr::platform {

class Worker {
 public:
  using Job = std::function<void()>;
  using Done = std::function<void()>;
  virtual ~Worker() = default;
  // Queues `job` (jobs run one at a time, in order); `done` runs on the app thread once the job
  // has ended, from drain(), never from inside post(). A job that throws still gets its done.
  virtual void post(Job job, Done done) = 0;
  // Runs the completions of ended jobs; the main loop calls it once per turn.
  virtual void drain() = 0;
  // Jobs posted whose completion has not run yet.
  virtual int pending() const = 0;
};

// One thread of its own. The destructor lets the running job end, drops the queued ones and
// their completions, and joins. `wake` (optional) is called on the worker thread when a job
// ends, so that a sleeping main loop can wake and drain.
class ThreadWorker : public Worker {
 public:
  explicit ThreadWorker(std::function<void()> wake = {});
  ~ThreadWorker() override;
  ThreadWorker(const ThreadWorker&) = delete;
  ThreadWorker& operator=(const ThreadWorker&) = delete;
  void post(Job job, Done done) override;
  void drain() override;
  int pending() const override;

 private:
  void loop();
  std::function<void()> wake_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::pair<Job, Done>> jobs_;
  std::deque<Done> ended_;
  int pending_ = 0;  // app thread only
  bool stop_ = false;
  std::thread thread_;
};

// The same contract without threads (a browser without them, the simulator): a job runs at the
// next drain(), then its completion.
class InlineWorker : public Worker {
 public:
  void post(Job job, Done done) override;
  void drain() override;
  int pending() const override { return static_cast<int>(jobs_.size()); }

 private:
  std::deque<std::pair<Job, Done>> jobs_;
};

}  // namespace jr::platform
