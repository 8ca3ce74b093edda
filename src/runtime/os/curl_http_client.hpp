#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/expected.hpp"
#include "platform/http_client.hpp"

// libcurl's own declaration; repeating a typedef is allowed, so curl.h may come later.
typedef void CURLM;

namespace tvremote {

struct CurlLibrary;

// Hands a task to the main thread; callable from any thread.
using PostToMain = std::function<void(std::function<void()>)>;

struct HttpTimeouts {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds total{60'000};
};

// HTTP GET through libcurl on one worker thread that runs the requests in the order they
// were made. Each result is handed back through `post_to_main`, which completes its Pending
// on the main thread. Only http and https are spoken, also on redirects; peers are verified
// and proxies come from the environment, as libcurl does by default.
//
// Nothing starts before the first request: loading libcurl and its process-wide setup (once
// per process, on whichever thread asks first) and the worker thread wait for the first get,
// so that a run that downloads nothing never pays for them. When they cannot start, that request
// and each later one completes with the reason as its error.
class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(PostToMain post_to_main, HttpTimeouts timeouts = {});
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;
  // Aborts the transfer in progress and drops the queued ones; their Pendings never
  // complete. Once this returns, nothing more is posted.
  ~CurlHttpClient() override;

  Pending<HttpResponse> get(std::string url) override;

 private:
  struct Request {
    std::string url;
    Pending<HttpResponse> result;
  };

  // Sets libcurl up and starts the worker; the reason when it cannot. Under mutex_.
  Expected<void> start();
  void run();
  // Empty when the client is shutting down mid-transfer.
  std::optional<HttpResponse> transfer(const std::string& url);

  PostToMain post_to_main_;
  HttpTimeouts timeouts_;
  const CurlLibrary* curl_ = nullptr;  // loaded by the first get
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  std::atomic<bool> stopping_{false};
  std::thread worker_;  // started by the first get, once everything above is ready
};

}  // namespace tvremote
