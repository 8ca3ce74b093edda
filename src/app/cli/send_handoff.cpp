#include "app/cli/send_handoff.hpp"

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace tvremote {
namespace {

constexpr long kTimeoutMs = 10'000;

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

}  // namespace

Expected<bool> send_through_running_app(const RunningApp& app, const std::string& key,
                                        std::optional<int> model) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return Error{"cannot start an HTTP request"};
  const std::string url = app.url + "/api/send";
  nlohmann::json request{{"key", key}};
  if (model) request["model"] = *model;
  const std::string body = request.dump();
  const std::string authorization = "Authorization: Bearer " + app.token;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
  headers.reset(curl_slist_append(headers.release(), authorization.c_str()));
  headers.reset(curl_slist_append(headers.release(), "Content-Type: application/json"));
  std::string answer;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, kTimeoutMs);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // The running app is on this machine; nothing else is asked.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
  const CURLcode result = curl_easy_perform(curl.get());
  if (result != CURLE_OK) {
    return Error{"the running app at " + app.url +
                 " did not answer: " + curl_easy_strerror(result)};
  }
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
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
