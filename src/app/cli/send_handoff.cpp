/*
 * Talks to the running app over HTTP with libcurl, whose functions are reached through a table
 * that may fail to load. A send request becomes a JSON body, goes out with the app's bearer token
 * and comes back as a status and parsed body, from which the sent flag or an error is read. A
 * failed transfer is an Error; an HTTP error status is still an answer, left to the caller to
 * judge.
 */
#include "app/cli/send_handoff.hpp"

#include <memory>
#include <nlohmann/json.hpp>

#include "runtime/os/curl_library.hpp"

namespace tvremote {
namespace {

constexpr long kTimeoutMs = 10'000;

// libcurl may call this several times for one answer, so it appends. Returning any other count
// than it was given would abort the transfer.
std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// A learned name wins over a code, and a code over a key. Model 0 means none was given and is left
// out: key "mute" alone gives {"key":"mute"}.
nlohmann::json body_of(const SendRequest& request) {
  if (!request.learned.empty()) return {{"learned", request.learned}};
  if (request.code) {
    return {{request.code->form == CodeForm::Pronto ? "pronto" : "pulses", request.code->text}};
  }
  nlohmann::json body{{"key", request.key}};
  if (request.model != 0) body["model"] = request.model;
  return body;
}

}  // namespace

Expected<AppAnswer> ask_running_app(const RunningApp& app, const std::string& path,
                                    const std::optional<std::string>& body) {
  const Expected<const CurlLibrary*>& library = curl_library();
  if (!library) return Error{"cannot ask the running app at " + app.url + ": " + library.error()};
  const CurlLibrary& lib = **library;
  std::unique_ptr<CURL, decltype(lib.easy_cleanup)> curl(lib.easy_init(), lib.easy_cleanup);
  if (!curl) return Error{"cannot start an HTTP request"};
  const std::string url = app.url + path;
  const std::string authorization = "Authorization: Bearer " + app.token;
  std::unique_ptr<curl_slist, decltype(lib.slist_free_all)> headers(nullptr, lib.slist_free_all);
  // Append returns the list's head, so ownership is released to the call and taken back from its
  // result. The list must live until the transfer ends.
  headers.reset(lib.slist_append(headers.release(), authorization.c_str()));
  headers.reset(lib.slist_append(headers.release(), "Content-Type: application/json"));
  std::string answer;
  lib.easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  lib.easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  if (body) {
    // Setting the fields turns the request into a POST. libcurl keeps only the pointer, so the
    // body must outlive the transfer.
    lib.easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body->c_str());
    lib.easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  lib.easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, keep_body);
  lib.easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
  lib.easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, kTimeoutMs);
  lib.easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // The running app is on this machine; nothing else is asked.
  lib.easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
  // Overrides proxy settings from the environment, which would otherwise receive the request and
  // its token.
  lib.easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  const CURLcode result = lib.easy_perform(curl.get());
  if (result != CURLE_OK) {
    return Error{"the running app at " + app.url + " did not answer: " + lib.easy_strerror(result)};
  }
  AppAnswer reply;
  lib.easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
  // With exceptions off, bad JSON gives a discarded value, which fails the is_object() checks
  // below.
  reply.body = nlohmann::json::parse(answer, nullptr, false);
  return reply;
}

std::string AppAnswer::error_text() const {
  return body.is_object() && body.contains("error") && body["error"].is_string()
             ? body["error"].get<std::string>()
             : "an unexpected answer";
}

Expected<bool> send_through_running_app(const RunningApp& app, const SendRequest& request) {
  const Expected<AppAnswer> answer = ask_running_app(app, "/api/send", body_of(request).dump());
  if (!answer) return Error{answer.error()};
  const nlohmann::json& reply = answer->body;
  // A false flag is a valid result, not an Error; a 200 without a boolean flag is an Error.
  if (answer->status == 200 && reply.is_object() && reply.contains("sent") &&
      reply["sent"].is_boolean()) {
    return reply["sent"].get<bool>();
  }
  return Error{"the running app refused the key (HTTP " + std::to_string(answer->status) +
               "): " + answer->error_text()};
}

}  // namespace tvremote
