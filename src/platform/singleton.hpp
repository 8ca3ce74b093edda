#pragma once

#include <stdexcept>
#include <string>

namespace tvremote {

// The rule of every `Instance` field: the first object to claim it keeps it; a later object
// neither replaces it nor is destroyed. The owner releases it in its destructor, so `Instance`
// never points at a destroyed object.
template <class T>
void claim_instance(T*& instance, T* candidate) {
  if (instance == nullptr) instance = candidate;
}

template <class T>
void release_instance(T*& instance, const T* owner) {
  if (instance == owner) instance = nullptr;
}

// The one way callers reach a singleton: `T::Instance`, or, when no object has claimed it, a
// std::logic_error saying how to fix the scene. The engine logs it and ends only the step that
// made the call, where a raw `Instance->` would crash the app. `T::kInstanceOwner` names the
// component that fills `T::Instance`.
template <class T>
T& checked_instance() {
  if (T::Instance == nullptr) {
    throw std::logic_error(std::string("no ") + std::string(T::kInstanceOwner) +
                           " has been created: add one to the first scene (the loading "
                           "screen), whose long-lived objects are kept for the whole run");
  }
  return *T::Instance;
}

}  // namespace tvremote
