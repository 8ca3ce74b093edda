#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/java_bridge.hpp"

namespace tvremote {

// The boxed types a stand-in member declares for its parameters. Object takes any JavaRef,
// null included (a runnable is an Object).
enum class JavaType { Boolean, Int, String, Object };

// A stand-in method: its parameter types and what it does. The bridge checks the arguments
// against the types before the body runs, so a body may read them with std::get.
struct JavaMethod {
  std::vector<JavaType> parameters;
  std::function<JavaValue(const JavaArgs&)> body;
};

// An object of a stand-in class: its instance methods by name.
class StandInObject : public JavaObject {
 public:
  explicit StandInObject(std::string class_name) : class_name_(std::move(class_name)) {}
  const std::string& class_name() const override { return class_name_; }

  void add_method(std::string name, JavaMethod method);
  // Throws JavaException for a missing method or arguments that do not match it.
  JavaValue invoke(std::string_view method, const JavaArgs& args) const;

 private:
  std::string class_name_;
  std::map<std::string, JavaMethod, std::less<>> methods_;
};

// A stand-in Java class: static fields, static methods and one constructor.
class StandInClass : public JavaClass {
 public:
  explicit StandInClass(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }

  void add_static_field(std::string name, std::function<JavaValue()> read);
  void add_static_method(std::string name, JavaMethod method);
  // The body returns the new object as a JavaRef.
  void set_constructor(JavaMethod constructor);

  // Each throws JavaException for a missing member or arguments that do not match it.
  JavaValue read_static_field(std::string_view field) const;
  JavaValue invoke_static(std::string_view method, const JavaArgs& args) const;
  JavaRef construct(const JavaArgs& args) const;

 private:
  std::string name_;
  std::map<std::string, std::function<JavaValue()>, std::less<>> static_fields_;
  std::map<std::string, JavaMethod, std::less<>> static_methods_;
  std::optional<JavaMethod> constructor_;
};

// The Java bridge of this runtime: an in-process registry of stand-in classes reached by
// their Java names. Failures raise JavaException with the Java exception's name and the class
// or member concerned, e.g. "java.lang.ClassNotFoundException: android.widget.Toast".
//
// Threads: register every class before the first call; from then on the registry is only
// read and calls may come from any thread (the main thread and the Android UI thread). What a
// stand-in does on a call is up to the stand-in.
class RuntimeJavaBridge : public JavaBridge {
 public:
  // Throws std::invalid_argument when a class of that name is already registered.
  StandInClass& register_class(std::string name);

  JavaClassRef find_class(std::string_view name) override;
  JavaValue get_static_field(const JavaClassRef& java_class, std::string_view field) override;
  JavaRef construct(const JavaClassRef& java_class, JavaArgs args) override;
  JavaValue call_static(const JavaClassRef& java_class, std::string_view method,
                        JavaArgs args) override;
  JavaValue call(const JavaRef& object, std::string_view method, JavaArgs args) override;
  JavaRef make_runnable(std::function<void()> run) override;

 private:
  std::map<std::string, std::shared_ptr<StandInClass>, std::less<>> classes_;
};

// The Java name of a boxed value's type, for error messages: "boolean", "int", "String", the
// object's class, "null" or "void".
std::string java_type_name(const JavaValue& value);

}  // namespace tvremote
