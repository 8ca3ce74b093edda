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
        if (c == '[' && line_start_) in_header_ = true;
        end_chain();
        ++at_;
      }
      if (c == '\n') {
        ++line_;
        in_header_ = false;
      }
      line_start_ = c == '\n' || (line_start_ && (c == ' ' || c == '\t'));
      if (parts_ == 1) chain_line_ = line_;
    }
    return std::nullopt;
  }

 private:
  static bool outside_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
  static bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  // The library's test for Unicode white space reaches a point it marks unreachable for many
  // letters (é among them) where it looks for white space: between the parts of a line, inside
  // a table header, and after a line-ending backslash of a multi-line string. Inside a quoted
  // string or key, and in a comment, it reads them soundly.
  ConfigShapeProblem outside_ascii() const {
    return ConfigShapeProblem{line_,
                              "a character outside ASCII outside a quoted string or a comment "
                              "(put the value in double quotes)"};
  }

  void end_chain() {
    in_name_ = false;
    parts_ = 1;
  }

  void skip_comment() {
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
  }

  // Skips a basic or literal string, one line or many, counting the lines it spans; false at a
  // character outside ASCII where the library would test it for white space, or in a string
  // that is cut short or holds a control character. An unterminated one
  // runs to the end; the library reports it.
  bool skip_string(char quote) {
    const std::string_view triple(quote == '"' ? R"(""")" : "'''");
    const bool multi_line = text_.substr(at_, 3) == triple;
    at_ += multi_line ? 3 : 1;
    // The library reads such characters soundly only in a string it reads to its end.
    bool non_ascii = false;
    bool broken = false;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\\' && quote == '"') {
        const bool line_ending = multi_line && at_ + 1 < text_.size() &&
                                 (text_[at_ + 1] == '\n' || text_[at_ + 1] == ' ' ||
                                  text_[at_ + 1] == '\t' || text_[at_ + 1] == '\r');
        if (!line_ending) {
          if (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++line_;
          at_ += 2;
          continue;
        }
        // The library skips the white space after it, testing each character for it.
        ++at_;
        while (at_ < text_.size() && is_ascii_space(text_[at_])) {
          if (text_[at_] == '\n') ++line_;
          ++at_;
        }
        if (at_ < text_.size() && outside_ascii(text_[at_])) return false;
        continue;
      }
      if (outside_ascii(c)) {
        if (in_header_) return false;
        non_ascii = true;
      }
      if (c == '\n') {
        // A one-line string ends at the line's end; the loop above counts that newline.
        if (!multi_line) return !non_ascii;
        ++line_;
      }
      if (multi_line ? text_.substr(at_, 3) == triple : c == quote) {
        at_ += multi_line ? 3 : 1;
        return !(non_ascii && broken);
      }
      broken = broken || is_forbidden_control(c, multi_line);
      ++at_;
    }
    return !non_ascii;
  }

  // A control character that no TOML string may hold as it is.
  static bool is_forbidden_control(char c, bool multi_line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t' || (multi_line && (c == '\n' || c == '\r'))) return false;
    return byte < 0x20 || byte == 0x7f;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  // Where the current run of dotted names began.
  std::size_t chain_line_ = 1;
  std::size_t parts_ = 1;
  bool in_name_ = false;
  // Only white space so far on this line; a `[` there opens a table header.
  bool line_start_ = true;
  bool in_header_ = false;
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
