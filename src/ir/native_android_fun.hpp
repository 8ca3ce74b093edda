#pragma once

#include <string>
#include <string_view>

#include "platform/component.hpp"

namespace tvremote {

// Shows a short Android toast straight through the system classes, without the IR plugin.
// Reached through `Instance`; the operation uses no state of the object.
class NativeAndroidFun : public Component {
 public:
  static inline NativeAndroidFun* Instance = nullptr;
  static constexpr std::string_view kInstanceOwner = "NativeAndroidFun";

  NativeAndroidFun() = default;
  ~NativeAndroidFun() override;

  void on_create() override;

  // Main thread. Hands the toast to the Android UI thread and returns; with no current
  // activity it does nothing. A failure to reach the activity, the toast class or the UI
  // thread is logged, never passed on. The phone app's own name for it, reserved as it is.
  // NOLINTNEXTLINE(bugprone-reserved-identifier)
  void _ShowAndroidToastMessage(const std::string& message);
};

}  // namespace tvremote
