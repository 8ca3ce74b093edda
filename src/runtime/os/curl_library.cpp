/*
 * Fills a table of libcurl function pointers from the shared library at run time. load() opens the
 * library, looks up each function, checks the lookups together and then runs libcurl's global
 * set-up. curl_library() gives every caller the outcome of that one load, be it the table or the
 * error.
 */
#include "runtime/os/curl_library.hpp"

#include "platform/shared_library.hpp"

namespace tvremote {
namespace {

// The soname of libcurl 7.x and 8.x alike.
constexpr const char* kLibraryName = "libcurl.so.4";

Expected<const CurlLibrary*> load() {
  TRY_VALUE(library, SharedLibrary::open(kLibraryName));
  // Static because callers keep the returned pointer long after load() has ended.
  static CurlLibrary curl{};
  library.find("curl_easy_init", curl.easy_init);
  library.find("curl_easy_setopt", curl.easy_setopt);
  library.find("curl_easy_getinfo", curl.easy_getinfo);
  library.find("curl_easy_perform", curl.easy_perform);
  library.find("curl_easy_cleanup", curl.easy_cleanup);
  library.find("curl_easy_strerror", curl.easy_strerror);
  library.find("curl_slist_append", curl.slist_append);
  library.find("curl_slist_free_all", curl.slist_free_all);
  library.find("curl_multi_init", curl.multi_init);
  library.find("curl_multi_cleanup", curl.multi_cleanup);
  library.find("curl_multi_add_handle", curl.multi_add_handle);
  library.find("curl_multi_remove_handle", curl.multi_remove_handle);
  library.find("curl_multi_perform", curl.multi_perform);
  library.find("curl_multi_poll", curl.multi_poll);
  library.find("curl_multi_wakeup", curl.multi_wakeup);
  library.find("curl_multi_info_read", curl.multi_info_read);
  library.find("curl_multi_strerror", curl.multi_strerror);
  decltype(&curl_global_init) global_init = nullptr;
  library.find("curl_global_init", global_init);
  // Must come before the call below, which would otherwise go through a null pointer if
  // curl_global_init was not found.
  TRY(library.all_found());
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return Error{"libcurl failed to initialise"};
  return &curl;
}

}  // namespace

const Expected<const CurlLibrary*>& curl_library() {
  return loaded_once<const CurlLibrary*, load>();
}

}  // namespace tvremote
