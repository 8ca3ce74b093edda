#include "runtime/java/java_bridge_registry.hpp"

#include <stdexcept>
#include <utility>

namespace tvremote {
namespace {

constexpr std::string_view kRunnableClass = "java.lang.Runnable";

const char* declared_name(JavaType type) {
  switch (type) {
    case JavaType::Boolean:
      return "boolean";
    case JavaType::Int:
      return "int";
    case JavaType::String:
      return "String";
    case JavaType::Object:
      return "Object";
  }
  return "?";
}

// Tests for the exact alternative, with no conversion: a bool does not pass for Int, and a void
// value matches no type. A null JavaRef still holds the JavaRef alternative, so it passes for
// Object.
bool matches(JavaType type, const JavaValue& value) {
  switch (type) {
    case JavaType::Boolean:
      return std::holds_alternative<bool>(value);
    case JavaType::Int:
      return std::holds_alternative<std::int32_t>(value);
    case JavaType::String:
      return std::holds_alternative<std::string>(value);
    case JavaType::Object:
      return std::holds_alternative<JavaRef>(value);
  }
  return false;
}

// Gives an empty string for no items, so a method without parameters reads as "takes ()" in the
// message.
template <class Items, class Describe>
std::string join(const Items& items, Describe describe) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += ", ";
    text += describe(item);
  }
  return text;
}

// Java picks a method by its parameter types; a call that fits none is refused before the
// body runs, so no stand-in reads an argument of the wrong type.
JavaValue run_checked(const JavaMethod& method, std::string_view owner, std::string_view name,
                      const JavaArgs& args) {
  // The counts are compared first and the loop stops at the first mismatch, so parameters[i] is
  // never read past its end. Calling a method declared (int, int) with an int and a string fails
  // at i = 1, and the message ends "takes (int, int), not (int, String)".
  bool fits = method.parameters.size() == args.size();
  for (std::size_t i = 0; fits && i < args.size(); ++i)
    fits = matches(method.parameters[i], args[i]);
  if (!fits) {
    throw JavaException("java.lang.IllegalArgumentException: " + std::string(owner) + "." +
                        std::string(name) + " takes (" + join(method.parameters, declared_name) +
                        "), not (" + join(args, java_type_name) + ")");
  }
  return method.body(args);
}

// Serves fields and methods alike: `missing` is the Java exception name to throw. The result
// refers into the map, so it holds only while that entry stays in place.
template <class Map>
const typename Map::mapped_type& member(const Map& members, std::string_view owner,
                                        std::string_view name, std::string_view missing) {
  const auto found = members.find(name);
  if (found == members.end()) {
    throw JavaException(std::string(missing) + ": " + std::string(owner) + "." + std::string(name));
  }
  return found->second;
}

// A null reference and a class of another implementation both come out of the cast as null, so
// which of the two it was is sorted out only for the message.
const StandInClass& stand_in(const JavaClassRef& java_class) {
  const auto* found = dynamic_cast<const StandInClass*>(java_class.get());
  if (found == nullptr) {
    throw JavaException(java_class ? "java.lang.IllegalArgumentException: class " +
                                         java_class->name() + " does not belong to this bridge"
                                   : std::string("java.lang.NullPointerException: null class"));
  }
  return *found;
}

}  // namespace

// Adding a name again replaces the earlier method: there is one method per name, with no overloads
// by parameter types.
void StandInObject::add_method(std::string name, JavaMethod method) {
  methods_.insert_or_assign(std::move(name), std::move(method));
}

JavaValue StandInObject::invoke(std::string_view method, const JavaArgs& args) const {
  return run_checked(member(methods_, class_name_, method, "java.lang.NoSuchMethodError"),
                     class_name_, method, args);
}

void StandInClass::add_static_field(std::string name, std::function<JavaValue()> read) {
  static_fields_.insert_or_assign(std::move(name), std::move(read));
}

void StandInClass::add_static_method(std::string name, JavaMethod method) {
  static_methods_.insert_or_assign(std::move(name), std::move(method));
}

void StandInClass::set_constructor(JavaMethod constructor) {
  constructor_ = std::move(constructor);
}

JavaValue StandInClass::read_static_field(std::string_view field) const {
  return member(static_fields_, name_, field, "java.lang.NoSuchFieldError")();
}

JavaValue StandInClass::invoke_static(std::string_view method, const JavaArgs& args) const {
  return run_checked(member(static_methods_, name_, method, "java.lang.NoSuchMethodError"), name_,
                     method, args);
}

// Uses the same argument check as methods, under Java's own name for a constructor, <init>.
JavaRef StandInClass::construct(const JavaArgs& args) const {
  if (!constructor_) throw JavaException("java.lang.NoSuchMethodError: " + name_ + ".<init>");
  return java_cast<JavaRef>(run_checked(*constructor_, name_, "<init>", args));
}

StandInClass& RuntimeJavaBridge::register_class(std::string name) {
  if (classes_.contains(name)) {
    throw std::invalid_argument("Java class " + name + " is registered twice");
  }
  auto java_class = std::make_shared<StandInClass>(name);
  // This reference stays valid after the pointer is moved and as the map grows, because the map
  // owns the class through a shared_ptr.
  StandInClass& registered = *java_class;
  classes_.emplace(std::move(name), std::move(java_class));
  return registered;
}

JavaClassRef RuntimeJavaBridge::find_class(std::string_view name) {
  const auto found = classes_.find(name);
  if (found == classes_.end()) {
    throw JavaException("java.lang.ClassNotFoundException: " + std::string(name));
  }
  return found->second;
}

JavaValue RuntimeJavaBridge::get_static_field(const JavaClassRef& java_class,
                                              std::string_view field) {
  return stand_in(java_class).read_static_field(field);
}

JavaRef RuntimeJavaBridge::construct(const JavaClassRef& java_class, JavaArgs args) {
  return stand_in(java_class).construct(args);
}

JavaValue RuntimeJavaBridge::call_static(const JavaClassRef& java_class, std::string_view method,
                                         JavaArgs args) {
  return stand_in(java_class).invoke_static(method, args);
}

JavaValue RuntimeJavaBridge::call(const JavaRef& object, std::string_view method, JavaArgs args) {
  if (!object) {
    throw JavaException("java.lang.NullPointerException: " + std::string(method) +
                        " called on a null object");
  }
  const auto* target = dynamic_cast<const StandInObject*>(object.get());
  if (target == nullptr) {
    throw JavaException("java.lang.IllegalArgumentException: object of class " +
                        object->class_name() + " does not belong to this bridge");
  }
  return target->invoke(method, args);
}

// Wraps the function as an object with one method, run, which takes no arguments, so that it can
// be started through call like a method of a Java object.
JavaRef RuntimeJavaBridge::make_runnable(std::function<void()> run) {
  auto runnable = std::make_shared<StandInObject>(std::string(kRunnableClass));
  runnable->add_method("run", {{}, [run = std::move(run)](const JavaArgs&) -> JavaValue {
                                 run();
                                 return {};
                               }});
  return runnable;
}

// Names an object by its class where declared_name can only say Object, so a mismatch message
// shows what was really passed.
std::string java_type_name(const JavaValue& value) {
  struct Namer {
    std::string operator()(std::monostate) const { return "void"; }
    std::string operator()(bool) const { return "boolean"; }
    std::string operator()(std::int32_t) const { return "int"; }
    std::string operator()(const std::string&) const { return "String"; }
    std::string operator()(const JavaRef& object) const {
      return object ? object->class_name() : "null";
    }
  };
  return std::visit(Namer{}, value);
}

}  // namespace tvremote
