#pragma once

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

}  // namespace tvremote
