/*
 * Runs HTTP GETs one after another on a single worker thread and hands the outcomes to the main
 * thread. get() queues a request, starting the worker if there is none; run() takes it from the
 * queue, has transfer() drive it and posts the completion. mutex_ guards the queue and the start,
 * while stopping_ is atomic because the transfer loop reads it without the lock. Shutdown has to
 * reach the worker both when it waits for a request and when it polls a transfer.
 */
#include "runtime/os/curl_http_client.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "runtime/os/curl_library.hpp"

namespace tvremote {
namespace {

constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMaxRedirects = 10;
// How often a transfer that sees no traffic still checks whether the client is closing.
constexpr int kIdlePollMs = 1000;

// Dereferencing the library is valid here: a handle exists only after loading succeeded, and
// unique_ptr does not call its deleter for null.
struct CleanupEasy {
  void operator()(CURL* easy) const { (*curl_library())->easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, CleanupEasy>;

struct Received {
  std::string body;
  bool too_large = false;
};

// Stops taking bytes past the cap: a short count makes libcurl abort the transfer, so a
// hostile server cannot make us buffer more than kMaxHttpBody.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  const std::size_t bytes = size * count;
  // Cannot wrap, as the body never grows past the cap. With 10 bytes of room and a chunk of 16, 10
  // are kept and 0 is returned; a chunk of exactly 10 is accepted whole.
  const std::size_t room = kMaxHttpBody - received.body.size();
  if (bytes > room) {
    received.body.append(data, room);
    received.too_large = true;
    return 0;
  }
  received.body.append(data, bytes);
  return bytes;
}

// libcurl copies the URL but keeps the pointers to `received` and `error_text`, so both must stay
// in place until the transfer is over. Numeric options are passed as long because the variadic
// easy_setopt reads them as that type.
void configure(const CurlLibrary& curl, CURL* easy, const std::string& url,
               const HttpTimeouts& timeouts, Received& received, char* error_text) {
  curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Signals belong to the process, not to a worker thread.
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, &received);
  curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);
}

}  // namespace

CurlHttpClient::CurlHttpClient(PostToMain post_to_main, HttpTimeouts timeouts)
    : post_to_main_(std::move(post_to_main)), timeouts_(timeouts) {
  if (!post_to_main_) throw std::invalid_argument("CurlHttpClient needs a post-to-main function");
}

CurlHttpClient::~CurlHttpClient() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the worker cannot check its wait condition, miss the change and
    // then sleep through the notification.
    stopping_ = true;
    // Without a worker there is nothing to stop, and curl_ and multi_ may still be null.
    if (!worker_.joinable()) return;
  }
  wake_.notify_one();
  // Ends a multi_poll in progress, which the condition variable cannot reach. The multi handle is
  // freed only after the join, since the worker uses it until then.
  curl_->multi_wakeup(multi_);
  worker_.join();
  curl_->multi_cleanup(multi_);
}

Expected<void> CurlHttpClient::start() {
  const Expected<const CurlLibrary*>& library = curl_library();
  if (!library) return Error{"cannot start the HTTP client: " + library.error()};
  curl_ = *library;
  multi_ = curl_->multi_init();
  if (multi_ == nullptr) return Error{"cannot start the HTTP client: out of memory"};
  try {
    worker_ = std::thread([this] { run(); });
  } catch (const std::system_error& error) {
    // Undone completely, and worker_ stays unjoinable, so the next get() tries to start again.
    curl_->multi_cleanup(multi_);
    multi_ = nullptr;
    return Error{std::string("cannot start the HTTP client: ") + error.what()};
  }
  return {};
}

Pending<HttpResponse> CurlHttpClient::get(std::string url) {
  Pending<HttpResponse> result;
  // Holds success by default, which is what applies when the worker already runs.
  Expected<void> started;
  {
    std::lock_guard lock(mutex_);
    if (!worker_.joinable()) started = start();
    if (started) queue_.push_back(Request{std::move(url), result});
  }
  if (!started) {
    HttpResponse failed;
    failed.error = started.error();
    // Takes the same route to the main thread as a worker's result, and is posted after mutex_ is
    // released.
    post_to_main_(
        [result, failed = std::move(failed)]() mutable { result.complete(std::move(failed)); });
    return result;
  }
  wake_.notify_one();
  return result;
}

void CurlHttpClient::run() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    std::optional<HttpResponse> response = transfer(request.url);
    // Empty means the client is closing, so this request is dropped without a post.
    if (!response) return;
    post_to_main_([result = std::move(request.result), response = std::move(*response)]() mutable {
      result.complete(std::move(response));
    });
  }
}

std::optional<HttpResponse> CurlHttpClient::transfer(const std::string& url) {
  HttpResponse response;
  // The URL reaches libcurl as a C string, which would end at the NUL: "ab\0cd" would be requested
  // as "ab".
  if (url.find('\0') != std::string::npos) {
    response.error = "URL contains a NUL byte";
    return response;
  }
  EasyHandle easy(curl_->easy_init());
  if (!easy) {
    response.error = "cannot start an HTTP transfer: out of memory";
    return response;
  }
  Received received;
  char error_text[CURL_ERROR_SIZE] = {};
  configure(*curl_, easy.get(), url, timeouts_, received, error_text);

  curl_->multi_add_handle(multi_, easy.get());
  // Replaced by the transfer's own result once libcurl reports it done.
  CURLcode result = CURLE_GOT_NOTHING;
  for (;;) {
    int running = 0;
    const CURLMcode step = curl_->multi_perform(multi_, &running);
    if (stopping_) {
      // The easy handle must leave the multi handle before EasyHandle frees it on return.
      curl_->multi_remove_handle(multi_, easy.get());
      return std::nullopt;
    }
    if (step != CURLM_OK) {
      response.error = curl_->multi_strerror(step);
      break;
    }
    // Only one transfer is ever in the multi handle, so none running means this one has ended. If
    // no completion message is found, `result` keeps its initial error and the request counts as
    // failed.
    if (running == 0) {
      int left = 0;
      const CURLMsg* message = curl_->multi_info_read(multi_, &left);
      if (message != nullptr && message->msg == CURLMSG_DONE) result = message->data.result;
      break;
    }
    curl_->multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
  }
  curl_->multi_remove_handle(multi_, easy.get());

  // Status and body are filled in for failed transfers too, so a response with an error may carry
  // part of a body.
  curl_->easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(received.body);
  // Tested first because the abort from on_body also makes `result` an error, whose text would
  // hide the real reason. The check for an empty error below likewise keeps a message from
  // multi_perform.
  if (received.too_large) {
    response.error = "response body exceeds 1 MiB";
  } else if (result != CURLE_OK && response.error.empty()) {
    const std::string detail = error_text[0] != '\0' ? error_text : curl_->easy_strerror(result);
    response.error = result == CURLE_UNSUPPORTED_PROTOCOL
                         ? "only http and https URLs are allowed (" + detail + ")"
                         : detail;
  }
  return response;
}

}  // namespace tvremote
