/*
 * Shows a toast in two steps: the calling thread looks up the activity and the toast class, then
 * posts a runnable that builds and shows the toast on the UI thread. The catch covers the lookups
 * and the hand-over.
 */
#include "ir/native_android_fun.hpp"

#include "platform/engine.hpp"
#include "platform/java_names.hpp"
#include "platform/singleton.hpp"

namespace tvremote {
namespace {

// Android's Toast.LENGTH_SHORT.
constexpr std::int32_t kShortToast = 0;

}  // namespace

NativeAndroidFun::~NativeAndroidFun() {
  release_instance(Instance, this);
}

void NativeAndroidFun::on_create() {
  claim_instance(Instance, this);
}

void NativeAndroidFun::_ShowAndroidToastMessage(const std::string& message) {
  JavaBridge& java = engine().java();
  try {
    const JavaClassRef player = java.find_class(kOmbraPlayerClass);
    const JavaRef activity =
        java_cast<JavaRef>(java.get_static_field(player, kCurrentActivityField));
    // Without an activity there is neither a UI thread to post to nor a context for makeText.
    if (!activity) return;
    const JavaClassRef toast_class = java.find_class(kAndroidToastClass);
    // The task keeps its own handles and text: it runs later, on the UI thread.
    const JavaRef task = java.make_runnable([&java, activity, toast_class, message] {
      // `java` is captured by reference, so the bridge must outlive the task.
      const JavaValue toast =
          java.call_static(toast_class, "makeText", {activity, message, kShortToast});
      java.call(java_cast<JavaRef>(toast), "show", {});
    });
    java.call(activity, "runOnUiThread", {task});
  } catch (const JavaException&) {
    engine().log().error("unable to show Toast : " + message);
  }
}

}  // namespace tvremote
