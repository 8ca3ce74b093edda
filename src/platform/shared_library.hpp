#pragma once

#include <dlfcn.h>

#include <string>
#include <utility>

#include "platform/expected.hpp"

namespace tvremote {

// A shared library mapped when a feature first needs it. Linked to the program, it and the
// libraries it needs would be mapped and relocated before main() by every run, a command that
// never uses it included: libmosquitto brings the TLS libraries, a millisecond at each start.
// Once loaded it stays until the process ends, so the functions found in it stay valid.
class SharedLibrary {
 public:
  // The error names the library and the loader's reason.
  static Expected<SharedLibrary> open(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      return Error{std::string("cannot load ") + soname + ": " + (why ? why : "not found")};
    }
    return SharedLibrary(soname, handle);
  }

  // Sets `function` to the library's function `name`, or to null; the first name missing is
  // kept for all_found().
  template <class Function>
  void find(const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle_, name));
    if (function == nullptr && missing_.empty()) missing_ = name;
  }

  // Whether every find() found its function; the error names the first that was missing.
  Expected<void> all_found() const {
    if (missing_.empty()) return {};
    return Error{soname_ + " has no " + missing_};
  }

 private:
  SharedLibrary(std::string soname, void* handle) : soname_(std::move(soname)), handle_(handle) {}

  std::string soname_;
  void* handle_;
  std::string missing_;
};

// What `load` makes of a library (its entry points, or why not), made once per process by
// whichever thread asks first; later calls return the same.
template <class Table, Expected<Table> (*load)()>
const Expected<Table>& loaded_once() {
  // The static's initialisation is the lock: one thread loads, the others wait for it.
  static const Expected<Table> table = load();
  return table;
}

}  // namespace tvremote
