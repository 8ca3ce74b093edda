#pragma once

#include <curl/curl.h>

#include "platform/expected.hpp"

namespace tvremote {

// libcurl's entry points, looked up in the shared library when they are first needed. Linking
// libcurl would map it and the thirty libraries it needs (TLS, Kerberos, LDAP, …) at every
// start, several milliseconds that a command which downloads nothing would pay for.
struct CurlLibrary {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_strerror) multi_strerror;
};

// The library, loaded and set up (curl_global_init) once per process by whichever thread asks
// first; later calls return the same. The error names what is missing: the library, one of its
// functions, or its set-up. It stays loaded until the process ends.
const Expected<const CurlLibrary*>& curl_library();

}  // namespace tvremote
