#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tvremote {

// A failure raised by Java code or by the bridge (missing class or member, wrong argument).
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opaque handles; what stands behind them belongs to the bridge's implementation.
class JavaClass {
 public:
  virtual ~JavaClass() = default;
  virtual const std::string& name() const = 0;
};
class JavaObject {
 public:
  virtual ~JavaObject() = default;
  virtual const std::string& class_name() const = 0;
};
using JavaClassRef = std::shared_ptr<JavaClass>;
using JavaRef = std::shared_ptr<JavaObject>;  // null is Java's null

// A boxed argument or result. A runnable is a JavaRef made by make_runnable.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::string, JavaRef>;
using JavaArgs = std::vector<JavaValue>;

// The bridge to Java classes, reached by class name. Every call is synchronous on the
// calling thread; a missing class or member, or a failure inside the Java code, throws
// JavaException.
class JavaBridge {
 public:
  virtual ~JavaBridge() = default;
  virtual JavaClassRef find_class(std::string_view name) = 0;
  virtual JavaValue get_static_field(const JavaClassRef& java_class, std::string_view field) = 0;
  virtual JavaRef construct(const JavaClassRef& java_class, JavaArgs args) = 0;
  virtual JavaValue call_static(const JavaClassRef& java_class, std::string_view method,
                                JavaArgs args) = 0;
  virtual JavaValue call(const JavaRef& object, std::string_view method, JavaArgs args) = 0;
  // Wraps an app function as a java.lang.Runnable.
  virtual JavaRef make_runnable(std::function<void()> run) = 0;
};

// Typed results: throws JavaException when the value holds another type.
template <class T>
T java_cast(const JavaValue& value) {
  if (const T* typed = std::get_if<T>(&value)) return *typed;
  throw JavaException("Java value has an unexpected type");
}

}  // namespace tvremote
