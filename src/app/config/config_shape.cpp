#include "app/config/config_shape.hpp"

namespace tvremote {
namespace {

bool is_bare_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// One pass over the text that knows strings, comments and lines, and counts the parts of each
// run of dotted names: `a.b."c d"` has three. A value such as 1.5 counts two, which is harmless.
class PartCounter {
 public:
  explicit PartCounter(std::string_view text) : text_(text) {}

  std::optional<ConfigShapeProblem> find_problem() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '#') {
        skip_comment();
      } else if (c == '"' || c == '\'') {
        if (!skip_string(c)) return outside_ascii();
        in_name_ = true;
      } else if (is_bare_key_char(c)) {
        ++at_;
        in_name_ = true;
      } else if (c == '.' && in_name_) {
        ++at_;
        in_name_ = false;
        if (++parts_ > kMaxKeyParts) {
          return ConfigShapeProblem{chain_line_, "a key or table header of more than " +
                                                     std::to_string(kMaxKeyParts) +
                                                     " dotted parts"};
        }
      } else if (c == ' ' || c == '\t') {
        ++at_;
      } else if (outside_ascii(c)) {
        return outside_ascii();
      } else {
        end_chain();
        ++at_;
      }
      if (c == '\n') ++line_;
      if (parts_ == 1) chain_line_ = line_;
    }
    return std::nullopt;
  }

 private:
  static bool outside_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
  // The library's test for Unicode white space reaches a point it marks unreachable for many
  // letters (é among them), wherever it meets one outside a comment; an escape reaches no test.
  ConfigShapeProblem outside_ascii() const {
    return ConfigShapeProblem{line_,
                              "a character outside ASCII outside a comment (write it as "
                              "\\uXXXX in a double-quoted string)"};
  }

  void end_chain() {
    in_name_ = false;
    parts_ = 1;
  }

  void skip_comment() {
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
  }

  // Skips a basic or literal string, one line or many, counting the lines it spans; false at a
  // character outside ASCII in it. An unterminated one runs to the end; the library reports it.
  bool skip_string(char quote) {
    const std::string_view triple(quote == '"' ? R"(""")" : "'''");
    const bool multi_line = text_.substr(at_, 3) == triple;
    at_ += multi_line ? 3 : 1;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\\' && quote == '"') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++line_;
        at_ += 2;
        continue;
      }
      if (outside_ascii(c)) return false;
      if (c == '\n') {
        // A one-line string ends at the line's end; the loop above counts that newline.
        if (!multi_line) return true;
        ++line_;
      }
      if (multi_line ? text_.substr(at_, 3) == triple : c == quote) {
        at_ += multi_line ? 3 : 1;
        return true;
      }
      ++at_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  // Where the current run of dotted names began.
  std::size_t chain_line_ = 1;
  std::size_t parts_ = 1;
  bool in_name_ = false;
};

}  // namespace

std::optional<ConfigShapeProblem> config_shape_problem(std::string_view text) {
  if (text.size() > kMaxConfigBytes) {
    return ConfigShapeProblem{0, "larger than " + std::to_string(kMaxConfigBytes / 1024) +
                                     " KiB; a configuration file is a few lines"};
  }
  return PartCounter(text).find_problem();
}

}  // namespace tvremote
