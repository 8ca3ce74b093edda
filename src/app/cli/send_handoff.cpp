#include "app/cli/send_handoff.hpp"

#include <memory>
#include <nlohmann/json.hpp>

#include "runtime/os/curl_library.hpp"

namespace tvremote {
namespace {

constexpr long kTimeoutMs = 10'000;

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

nlohmann::json body_of(const SendRequest& request) {
  if (request.code) {
    return {{request.code->form == CodeForm::Pronto ? "pronto" : "pulses", request.code->text}};
  }
  nlohmann::json body{{"key", request.key}};
  if (request.model != 0) body["model"] = request.model;
  return body;
}

}  // namespace

Expected<bool> send_through_running_app(const RunningApp& app, const SendRequest& request) {
  const Expected<const CurlLibrary*>& library = curl_library();
  if (!library) return Error{"cannot ask the running app at " + app.url + ": " + library.error()};
  const CurlLibrary& lib = **library;
  std::unique_ptr<CURL, decltype(lib.easy_cleanup)> curl(lib.easy_init(), lib.easy_cleanup);
  if (!curl) return Error{"cannot start an HTTP request"};
  const std::string url = app.url + "/api/send";
  const std::string body = body_of(request).dump();
  const std::string authorization = "Authorization: Bearer " + app.token;
  std::unique_ptr<curl_slist, decltype(lib.slist_free_all)> headers(nullptr, lib.slist_free_all);
  headers.reset(lib.slist_append(headers.release(), authorization.c_str()));
  headers.reset(lib.slist_append(headers.release(), "Content-Type: application/json"));
  std::string answer;
  lib.easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  lib.easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  lib.easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  lib.easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  lib.easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, keep_body);
  lib.easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
  lib.easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, kTimeoutMs);
  lib.easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // The running app is on this machine; nothing else is asked.
  lib.easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
  lib.easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  const CURLcode result = lib.easy_perform(curl.get());
  if (result != CURLE_OK) {
    return Error{"the running app at " + app.url + " did not answer: " + lib.easy_strerror(result)};
  }
  long status = 0;
  lib.easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  const nlohmann::json reply = nlohmann::json::parse(answer, nullptr, false);
  if (status == 200 && reply.is_object() && reply.contains("sent") && reply["sent"].is_boolean()) {
    return reply["sent"].get<bool>();
  }
  const std::string why = reply.is_object() && reply.contains("error") && reply["error"].is_string()
                              ? reply["error"].get<std::string>()
                              : "an unexpected answer";
  return Error{"the running app refused the key (HTTP " + std::to_string(status) + "): " + why};
}

}  // namespace tvremote
