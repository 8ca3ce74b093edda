#pragma once

#include <string>

#include "platform/routine.hpp"

namespace tvremote {

struct HttpResponse {
  long status = 0;    // HTTP status; 0 when no response came
  std::string body;   // capped at kMaxHttpBody
  std::string error;  // empty on success at the transport level; else what went wrong
};

inline constexpr std::size_t kMaxHttpBody = 1024 * 1024;

// HTTP GET. The transfer runs on a worker thread; the result completes on the main thread.
// Peers are verified; proxies come from the environment. A body longer than kMaxHttpBody
// ends the transfer with an error.
//
// A transfer that ends, failed or timed out, completes its Pending. Yet a Pending may never
// complete: destroying the client aborts the transfer in progress and drops the queued ones
// without a result, and a result already handed to the main thread is dropped when the main
// loop ends before running it. A routine awaiting such a Pending stays suspended until its
// object is destroyed and ends with it, so nothing may rely on the code after its co_await.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual Pending<HttpResponse> get(std::string url) = 0;
};

}  // namespace tvremote
