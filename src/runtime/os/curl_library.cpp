/*
 * Opens the shared libcurl at run time, fills a table of function pointers by symbol name, then
 * runs libcurl's process-wide set-up. The outcome, table or error, is computed once in a
 * function-local static that every caller gets by reference, so a failure is kept as well and not
 * tried again.
 */
#include "runtime/os/curl_library.hpp"

#include <dlfcn.h>

#include <string>

namespace tvremote {
namespace {

// The soname of libcurl 7.x and 8.x alike.
constexpr const char* kLibraryName = "libcurl.so.4";

// The pointer type is deduced from the variable being filled, so the cast follows the declaration
// in curl.h. `missing` keeps the first absent name, which lets load() run all its look-ups and
// test once at the end.
template <class Function>
bool look_up(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && missing.empty()) missing = name;
  return function != nullptr;
}

Expected<const CurlLibrary*> load() {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror() may return null, from which a std::string must not be built.
    const char* why = dlerror();
    return Error{std::string("cannot load ") + kLibraryName + ": " + (why ? why : "not found")};
  }
  // Static, because the returned pointer must outlive this call.
  static CurlLibrary curl{};
  std::string missing;
  look_up(library, "curl_easy_init", curl.easy_init, missing);
  look_up(library, "curl_easy_setopt", curl.easy_setopt, missing);
  look_up(library, "curl_easy_getinfo", curl.easy_getinfo, missing);
  look_up(library, "curl_easy_perform", curl.easy_perform, missing);
  look_up(library, "curl_easy_cleanup", curl.easy_cleanup, missing);
  look_up(library, "curl_easy_strerror", curl.easy_strerror, missing);
  look_up(library, "curl_slist_append", curl.slist_append, missing);
  look_up(library, "curl_slist_free_all", curl.slist_free_all, missing);
  look_up(library, "curl_multi_init", curl.multi_init, missing);
  look_up(library, "curl_multi_cleanup", curl.multi_cleanup, missing);
  look_up(library, "curl_multi_add_handle", curl.multi_add_handle, missing);
  look_up(library, "curl_multi_remove_handle", curl.multi_remove_handle, missing);
  look_up(library, "curl_multi_perform", curl.multi_perform, missing);
  look_up(library, "curl_multi_poll", curl.multi_poll, missing);
  look_up(library, "curl_multi_wakeup", curl.multi_wakeup, missing);
  look_up(library, "curl_multi_info_read", curl.multi_info_read, missing);
  look_up(library, "curl_multi_strerror", curl.multi_strerror, missing);
  if (!missing.empty()) return Error{std::string(kLibraryName) + " has no " + missing};

  // Resolved apart from the table and called last: a library that lacks a function is refused
  // before any global set-up has run.
  decltype(&curl_global_init) global_init = nullptr;
  if (!look_up(library, "curl_global_init", global_init, missing)) {
    return Error{std::string(kLibraryName) + " has no " + missing};
  }
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return Error{"libcurl failed to initialise"};
  return &curl;
}

}  // namespace

const Expected<const CurlLibrary*>& curl_library() {
  // The static's initialisation is the lock: one thread loads, the others wait for it.
  static const Expected<const CurlLibrary*> library = load();
  return library;
}

}  // namespace tvremote
