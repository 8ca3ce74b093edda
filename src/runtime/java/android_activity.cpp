#include "runtime/java/android_activity.hpp"

#include <memory>
#include <string>

#include "runtime/java/java_bridge_registry.hpp"

namespace tvremote {

JavaRef make_android_activity(JavaBridge& bridge, AndroidUiThread& ui_thread) {
  auto activity = std::make_shared<StandInObject>(std::string(kOmbraActivityClass));
  activity->add_method(
      "runOnUiThread",
      {{JavaType::Object}, [&bridge, &ui_thread](const JavaArgs& args) {
         const JavaRef runnable = std::get<JavaRef>(args[0]);
         // Checked before queueing, so a null runnable throws to the caller and not later on the
         // UI thread.
         if (!runnable) {
           throw JavaException("java.lang.NullPointerException: runOnUiThread of a null runnable");
         }
         // Holds its own reference to the runnable, which keeps it alive while the task is queued.
         auto run = [&bridge, runnable] { bridge.call(runnable, "run", {}); };
         if (ui_thread.is_current()) {
           run();
         } else {
           ui_thread.post(run);
         }
         return JavaValue{};
       }});
  return activity;
}

}  // namespace tvremote
