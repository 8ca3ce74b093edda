#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tvremote {

// A value or the message that says why there is none.
struct Error {
  std::string message;
};

template <class T>
class Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  // Only when !ok().
  const std::string& error() const { return std::get<Error>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

// Done, or the message that says why not: `return {};` when done.
template <>
class Expected<void> {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only when !ok().
  const std::string& error() const { return error_->message; }

 private:
  std::optional<Error> error_;
};

}  // namespace tvremote

// Both return the error of `expression`, an Expected, from the calling function, which returns
// an Expected of any type; only the error travels.

// TRY(write(file)); goes on when it is done.
#define TRY(expression)                                                \
  do {                                                                 \
    if (auto tvremote_try_result = (expression); !tvremote_try_result) \
      return ::tvremote::Error{tvremote_try_result.error()};           \
  } while (false)

// TRY_VALUE(text, read(file)); goes on with `text` declared as the value.
#define TRY_VALUE(name, expression)                                        \
  auto name##_or_error = (expression);                                     \
  if (!name##_or_error) return ::tvremote::Error{name##_or_error.error()}; \
  auto name = std::move(name##_or_error).value()  // NOLINT(bugprone-macro-parentheses): a name
