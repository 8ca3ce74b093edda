#include "runtime/java/android_toast_class.hpp"

#include <memory>
#include <string>

#include "platform/java_names.hpp"

namespace tvremote {
namespace {

constexpr std::int32_t kLengthShort = 0;
constexpr std::int32_t kLengthLong = 1;

void require_ui_thread(const AndroidUiThread& ui_thread) {
  if (!ui_thread.is_current()) {
    throw JavaException(
        "java.lang.RuntimeException: Can't toast on a thread that has not called "
        "Looper.prepare()");
  }
}

// The toast keeps its own copy of the text, so show() can be called again with the same message.
// The thread and the layer are held by reference and must outlive the toast.
JavaRef make_toast(AndroidUiThread& ui_thread, ToastLayer& toasts, std::string text,
                   ToastLength length) {
  auto toast = std::make_shared<StandInObject>(std::string(kAndroidToastClass));
  toast->add_method("show",
                    {{}, [&ui_thread, &toasts, text = std::move(text), length](const JavaArgs&) {
                       // Checked again here because a toast made on the UI thread may be handed to
                       // another thread before it is shown.
                       require_ui_thread(ui_thread);
                       toasts.show(text, length);
                       return JavaValue{};
                     }});
  return toast;
}

}  // namespace

void register_android_toast_class(RuntimeJavaBridge& bridge, AndroidUiThread& ui_thread,
                                  ToastLayer& toasts) {
  StandInClass& toast_class = bridge.register_class(std::string(kAndroidToastClass));
  toast_class.add_static_field("LENGTH_SHORT", [] { return JavaValue(kLengthShort); });
  toast_class.add_static_field("LENGTH_LONG", [] { return JavaValue(kLengthLong); });
  toast_class.add_static_method(
      "makeText", {{JavaType::Object, JavaType::String, JavaType::Int},
                   [&ui_thread, &toasts](const JavaArgs& args) {
                     // The thread is checked before the arguments, so a call from another thread
                     // with a null context reports the thread.
                     require_ui_thread(ui_thread);
                     if (!std::get<JavaRef>(args[0])) {
                       throw JavaException(
                           "java.lang.NullPointerException: Toast.makeText with a null context");
                     }
                     const std::int32_t duration = std::get<std::int32_t>(args[2]);
                     // Only 0 and 1 pass; a length in milliseconds such as 2000 throws. The choice
                     // between Long and Short below can therefore treat whatever is not 1 as
                     // short.
                     if (duration != kLengthShort && duration != kLengthLong) {
                       throw JavaException("java.lang.IllegalArgumentException: Toast duration " +
                                           std::to_string(duration) +
                                           " is neither LENGTH_SHORT (0) nor LENGTH_LONG (1)");
                     }
                     return JavaValue(make_toast(
                         ui_thread, toasts, std::get<std::string>(args[1]),
                         duration == kLengthLong ? ToastLength::Long : ToastLength::Short));
                   }});
}

}  // namespace tvremote
