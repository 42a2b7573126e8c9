// The simulated HTTP client: requests wait for the test; answers run the handlers exactly once.
#include <gtest/gtest.h>

#include "platform/sim/http_client.h"

namespace jr::sim {
namespace {

using jr::platform::HttpHandlers;
using jr::platform::HttpRequest;
using jr::platform::HttpResponse;

// Checks the simulated HTTP client by sending requests, playing the server's part by request id
// and comparing what reached the handlers. Seen turns the callbacks into lines of text, so one
// vector comparison covers which handlers ran, how often and in what order. The handlers capture
// this, so a Seen must stay alive and in place while the client may still call them. The tests
// answer with progress, reply, fail or cancel, then read the outcome from both the log and the
// client's own record of the request.
struct Seen {
  std::vector<std::string> events;
  HttpHandlers handlers() {
    return HttpHandlers{
        [this](const HttpResponse& r) {
          events.push_back("complete " + std::to_string(r.status) + " " + r.text());
        },
        [this](uint64_t l, uint64_t t) {
          events.push_back("progress " + std::to_string(l) + "/" + std::to_string(t));
        },
        [this](const std::string& e) { events.push_back("failure " + e); }};
  }
};

HttpRequest form_post(std::string url, jr::platform::FormFields form) {
  HttpRequest r;
  r.method = HttpMethod::PostForm;
  r.url = std::move(url);
  r.form = std::move(form);
  return r;
}

TEST(SimHttp, QueuesRequestsUntilTheTestAnswers) {
  double clock = 1250;
  // The client takes its time from this callback, which is where the 1250 in sent_at_ms comes
  // from.
  SimHttpClient http([&] { return clock; });
  Seen seen;
  RequestId id =
      http.send(form_post("http://h/en/req.php", {{"params", "access|x"}, {"edition", "EN"}}),
                seen.handlers());
  EXPECT_TRUE(seen.events.empty());  // nothing inside send
  ASSERT_EQ(http.pending().size(), 1u);
  const SentRequest& r = http.last();
  EXPECT_EQ(r.id, id);
  // The bar is percent-encoded as %7C in the body, while field() gives back the decoded value. The
  // pairs keep the order in which they were given.
  EXPECT_EQ(r.body, "params=access%7Cx&edition=EN");
  EXPECT_EQ(r.content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(r.field("params"), "access|x");
  EXPECT_FALSE(r.has_field("nothing"));
  EXPECT_EQ(r.sent_at_ms, 1250);

  http.progress(id, 10, 100);
  http.reply(id, "access|1|2");
  EXPECT_EQ(seen.events, (std::vector<std::string>{"progress 10/100", "complete 200 access|1|2"}));
  EXPECT_EQ(http.request(id).state, RequestState::Completed);
  EXPECT_TRUE(http.pending().empty());
  // A completed request takes no second answer: both ways of ending it throw.
  EXPECT_THROW(http.reply(id, "again"), std::logic_error);
  EXPECT_THROW(http.fail(id, "again"), std::logic_error);
}

TEST(SimHttp, FailuresStatusesAndCancel) {
  SimHttpClient http;
  Seen seen;
  RequestId a = http.send(form_post("http://h/a", {}), seen.handlers());
  RequestId b = http.send(form_post("http://h/b", {}), seen.handlers());
  HttpRequest pic;
  pic.url = "http://h/graph/7/picture";
  pic.is_picture = true;
  pic.idle_timeout_ms = 3000;
  RequestId c = http.send(pic, seen.handlers());
  http.fail(a, "timeout");
  http.reply(b, "Not found", 404);
  http.cancel(c);
  http.cancel(c);  // twice: nothing
  // A 404 reaches the failure handler as HTTP 404 and its body text is not passed on. The two
  // cancels add no line, so three requests leave two events.
  EXPECT_EQ(seen.events, (std::vector<std::string>{"failure timeout", "failure HTTP 404"}));
  EXPECT_EQ(http.request(c).state, RequestState::Cancelled);
  EXPECT_EQ(http.request(c).idle_timeout_ms, 3000);
  EXPECT_TRUE(http.request(c).is_picture);
  EXPECT_THROW(http.reply(c, "late"), std::logic_error);
  // Failed and cancelled requests stay in sent(), so the count is still 3.
  EXPECT_EQ(http.sent().size(), 3u);
}

TEST(SimHttp, FindsRequestsAndHandlersMaySendMore) {
  SimHttpClient http;
  Seen seen;
  HttpRequest bin;
  bin.method = HttpMethod::PostBinary;
  bin.url = "http://h/en/req.php?params=trimite%7C1";
  bin.body = {0x78, 0x9C, 0x00};
  bin.content_type = "application/octet-stream";
  RequestId upload = http.send(bin, seen.handlers());
  RequestId first = http.send(
      form_post("http://h/en/req.php", {{"params", "search||"}}),
      HttpHandlers{
          [&](const HttpResponse&) {
            // a completion that sends the next request at once
            http.send(form_post("http://h/en/req.php", {{"params", "next"}}), seen.handlers());
          },
          {},
          {}});
  EXPECT_EQ(http.pending_to("trimite").id, upload);
  // The length is given because the last byte is zero: read as a C string, the literal would stop
  // after two bytes.
  EXPECT_EQ(http.request(upload).body, std::string("\x78\x9C\x00", 3));
  EXPECT_EQ(http.request(upload).content_type, "application/octet-stream");
  EXPECT_THROW(http.pending_to("nowhere"), std::logic_error);
  // The handler calls send before reply returns, so the client's list of requests grows while it
  // is delivering an answer.
  http.reply(first, "search|0");
  EXPECT_EQ(http.last().field("params"), "next");
  auto is_search = [](const SentRequest& r) { return r.field("params").rfind("search", 0) == 0; };
  EXPECT_EQ(http.find(is_search)->id, first);
  EXPECT_EQ(http.find_pending(is_search), nullptr);
  // What still waits is the upload and the request sent from the handler; the search itself is
  // completed.
  EXPECT_EQ(http.pending().size(), 2u);
  EXPECT_EQ(http.pending()[0]->id, upload);  // oldest first
}

TEST(SimHttp, ProgressHandlerMayCancelItsRequest) {
  SimHttpClient http;
  RequestId id = 0;
  int progress = 0;
  // The handler holds id by reference: it is still 0 when the lambda is made and has its real
  // value by the time progress is called.
  id = http.send(HttpRequest{}, HttpHandlers{{},
                                             [&](uint64_t, uint64_t) {
                                               ++progress;
                                               http.cancel(id);
                                             },
                                             {}});
  http.progress(id, 1, 2);
  EXPECT_EQ(progress, 1);
  EXPECT_THROW(http.progress(id, 2, 2), std::logic_error);
}

}  // namespace
}  // namespace jr::sim
