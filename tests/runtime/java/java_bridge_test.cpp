/*
 * Exercises RuntimeJavaBridge through one sample class whose members are C++ lambdas behind
 * Java-style names and signatures. The fixture registers the class, then each test reaches it as a
 * caller would: by class handle for static members and the constructor, by object handle for
 * instance methods. Arguments and results travel as JavaValue, and java_cast turns a result back
 * into a C++ type. The failure tests pin both the kind of exception and, where callers would read
 * it, the exact text.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/java/java_bridge_registry.hpp"

namespace tvremote {
namespace {

// A class with one member of each kind, taking every boxed type.
class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInClass& sample = bridge_.register_class("org.example.Sample");
    sample.add_static_field("NAME", [] { return JavaValue(std::string("sample")); });
    sample.add_static_method(
        "describe", {{JavaType::Boolean, JavaType::Int, JavaType::String, JavaType::Object},
                     [](const JavaArgs& args) {
                       // The std::get calls here rely on the bridge having matched the arguments
                       // to the declared types before this body runs; a mismatch would otherwise
                       // surface as std::bad_variant_access instead of a JavaException.
                       const JavaRef& object = std::get<JavaRef>(args[3]);
                       return JavaValue(std::string(std::get<bool>(args[0]) ? "yes " : "no ") +
                                        std::to_string(std::get<std::int32_t>(args[1])) + " " +
                                        std::get<std::string>(args[2]) + " " +
                                        (object ? object->class_name() : "null"));
                     }});
    // "twice" is added to each constructed object and "describe" to the class, so each name exists
    // on one side only. The missing-member test depends on that split.
    sample.set_constructor({{}, [](const JavaArgs&) {
                              auto object = std::make_shared<StandInObject>("org.example.Sample");
                              object->add_method(
                                  "twice", {{JavaType::Int}, [](const JavaArgs& a) {
                                              return JavaValue(2 * std::get<std::int32_t>(a[0]));
                                            }});
                              return JavaValue(JavaRef(object));
                            }});
    // Looked up after registration, since finding an unregistered class throws.
    sample_ = bridge_.find_class("org.example.Sample");
  }

  RuntimeJavaBridge bridge_;
  JavaClassRef sample_;
};

TEST_F(JavaBridgeTest, ReachesEveryKindOfMemberWithTypedResults) {
  EXPECT_EQ(sample_->name(), "org.example.Sample");
  EXPECT_EQ(java_cast<std::string>(bridge_.get_static_field(sample_, "NAME")), "sample");

  const JavaRef object = bridge_.construct(sample_, {});
  ASSERT_TRUE(object);
  EXPECT_EQ(object->class_name(), "org.example.Sample");
  EXPECT_EQ(java_cast<std::int32_t>(bridge_.call(object, "twice", {std::int32_t{21}})), 42);

  const JavaRef runnable = bridge_.make_runnable([] {});
  // The runnable goes in as a plain Object argument, and its class name in the result shows that
  // the handle arrived intact.
  EXPECT_EQ(java_cast<std::string>(bridge_.call_static(
                sample_, "describe", {true, std::int32_t{-7}, std::string("text"), runnable})),
            "yes -7 text java.lang.Runnable");
  // A null reference is a valid Object argument; the body sees an empty JavaRef and prints "null".
  EXPECT_EQ(java_cast<std::string>(bridge_.call_static(
                sample_, "describe", {false, std::int32_t{0}, std::string(), JavaRef()})),
            "no 0  null");
}

TEST_F(JavaBridgeTest, RunnableRunsTheWrappedFunctionEachTime) {
  int runs = 0;
  const JavaRef runnable = bridge_.make_runnable([&runs] { ++runs; });
  bridge_.call(runnable, "run", {});
  bridge_.call(runnable, "run", {});
  EXPECT_EQ(runs, 2);
}

TEST_F(JavaBridgeTest, MissingClassOrMemberRaisesJavaExceptionNamingIt) {
  const JavaRef object = bridge_.construct(sample_, {});
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  // The lambdas only run in the loop below. That is why org.example.Plain can be registered after
  // this table is built, and why its case fails at the missing constructor and not at the class
  // lookup.
  const Case cases[] = {
      {"class", [&] { bridge_.find_class("org.example.Missing"); },
       "java.lang.ClassNotFoundException: org.example.Missing"},
      {"static field", [&] { bridge_.get_static_field(sample_, "COUNT"); },
       "java.lang.NoSuchFieldError: org.example.Sample.COUNT"},
      {"static method", [&] { bridge_.call_static(sample_, "twice", {std::int32_t{1}}); },
       "java.lang.NoSuchMethodError: org.example.Sample.twice"},
      {"instance method", [&] { bridge_.call(object, "describe", {}); },
       "java.lang.NoSuchMethodError: org.example.Sample.describe"},
      {"constructor", [&] { bridge_.construct(bridge_.find_class("org.example.Plain"), {}); },
       "java.lang.NoSuchMethodError: org.example.Plain.<init>"},
      {"method of null", [&] { bridge_.call(JavaRef(), "twice", {}); },
       "java.lang.NullPointerException: twice called on a null object"},
  };
  bridge_.register_class("org.example.Plain");
  for (const Case& c : cases) {
    try {
      c.call();
      // Records the failure and goes on, so one case that does not throw does not hide the results
      // of the rest.
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const JavaException& error) {
      EXPECT_EQ(error.what(), c.message) << c.what;
    }
  }
}

TEST_F(JavaBridgeTest, ArgumentsOfTheWrongTypeOrCountAreRefusedBeforeTheBodyRuns) {
  const JavaRef object = bridge_.construct(sample_, {});
  try {
    // "21" would parse as a number, but the bridge does not convert: an int parameter needs a
    // std::int32_t. The message names the declared types first and the given ones second.
    bridge_.call(object, "twice", {std::string("21")});
    FAIL() << "no exception";
  } catch (const JavaException& error) {
    EXPECT_STREQ(error.what(),
                 "java.lang.IllegalArgumentException: org.example.Sample.twice takes (int), not "
                 "(String)");
  }
  EXPECT_THROW(bridge_.call(object, "twice", {}), JavaException);
  EXPECT_THROW(bridge_.call(object, "twice", {std::int32_t{1}, std::int32_t{2}}), JavaException);
  // The count is right here and only the first argument is wrong, an int where a Boolean is
  // declared, so static methods are checked by type as well.
  EXPECT_THROW(bridge_.call_static(sample_, "describe",
                                   {std::int32_t{1}, std::int32_t{-7}, std::string(), JavaRef()}),
               JavaException);
}

TEST_F(JavaBridgeTest, ResultOfAnotherTypeIsAJavaException) {
  // The field read itself succeeds; the exception comes from asking for a bool when NAME holds a
  // string.
  EXPECT_THROW(java_cast<bool>(bridge_.get_static_field(sample_, "NAME")), JavaException);
}

TEST_F(JavaBridgeTest, ForeignHandlesAndDuplicateClassesAreRefused) {
  // Implements the JavaObject interface without being an object of this bridge, so a call on it
  // must be refused and not treated as one of the bridge's own.
  struct Foreign : JavaObject {
    const std::string& class_name() const override { return name; }
    std::string name = "other.Bridge";
  };
  EXPECT_THROW(bridge_.call(std::make_shared<Foreign>(), "run", {}), JavaException);
  // A repeated registration is a mistake in the C++ set-up, so it raises std::invalid_argument and
  // not a JavaException.
  EXPECT_THROW(bridge_.register_class("org.example.Sample"), std::invalid_argument);
}

}  // namespace
}  // namespace tvremote
