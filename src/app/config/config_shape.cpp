#include "app/config/config_shape.hpp"

#include <algorithm>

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
      if (letters_end_line_ && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#') {
        return outside_ascii();
      }
      if (c == '#') {
        skip_comment();
      } else if (c == '"' || c == '\'') {
        const bool plain_value = last_significant_ == '=' && plain_statement_ && !in_header_;
        if (!skip_string(c, plain_value)) return outside_ascii();
        letters_end_line_ = string_held_letters_;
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
        plain_statement_ = true;
        equals_seen_ = false;
        letters_end_line_ = false;
      } else if (c == '=') {
        plain_statement_ = plain_statement_ && !equals_seen_;
        equals_seen_ = true;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '.' && c != '"' && c != '\'' &&
                 !is_bare_key_char(c)) {
        plain_statement_ = false;
      } else if (equals_seen_ && c != ' ' && c != '\t' && c != '\r') {
        // Something between the `=` and a string, or a value that is not one.
        plain_statement_ = plain_statement_ && (c == '"' || c == '\'') && last_significant_ == '=';
      }
      line_start_ = c == '\n' || (line_start_ && (c == ' ' || c == '\t'));
      if (c != ' ' && c != '\t') last_significant_ = c;
      if (parts_ == 1) chain_line_ = line_;
    }
    return std::nullopt;
  }

 private:
  static bool outside_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
  static bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  // The library's test for Unicode white space reaches a point it marks unreachable for many
  // letters (é among them) wherever it looks for white space. It reads such a letter soundly in
  // a string that is the whole value of a plain `key = "value"` line, and in a comment; around
  // other strings (after a value, in an unfinished array, as a multi-line key, after a
  // backslash) the fuzzer found it reading the letter where it looks for white space.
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
  // character outside ASCII where the library would test it for white space, in a string that
  // does not stand where a key or a value does, or in one that is cut short or holds a control
  // character. An unterminated one
  // runs to the end; the library reports it.
  bool skip_string(char quote, bool letters_allowed) {
    const std::string_view triple(quote == '"' ? R"(""")" : "'''");
    const bool multi_line = text_.substr(at_, 3) == triple;
    at_ += multi_line ? 3 : 1;
    // The library reads such characters soundly only in a string it reads to its end.
    bool& non_ascii = string_held_letters_;
    non_ascii = false;
    bool broken = false;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\\' && quote == '"') {
        const bool line_ending = multi_line && at_ + 1 < text_.size() &&
                                 (text_[at_ + 1] == '\n' || text_[at_ + 1] == ' ' ||
                                  text_[at_ + 1] == '\t' || text_[at_ + 1] == '\r');
        if (!line_ending) {
          // An escape names an ASCII character; the library tests what follows a backslash.
          if (at_ + 1 < text_.size() && outside_ascii(text_[at_ + 1])) return false;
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
        if (in_header_ || !letters_allowed) return false;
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
  char last_significant_ = '\n';
  // This line so far is a plain key and at most one `=` before a string.
  bool plain_statement_ = true;
  bool equals_seen_ = false;
  // The last string held a letter outside ASCII: nothing but a comment may follow on its line.
  bool string_held_letters_ = false;
  bool letters_end_line_ = false;
};

// In a file with a letter outside ASCII, a control character that TOML refuses anyway (a NUL,
// an escape) is refused first: the library was seen to read such letters unsoundly on its way
// to that error.
std::optional<ConfigShapeProblem> control_among_letters(std::string_view text) {
  const auto is_letter = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (std::none_of(text.begin(), text.end(), is_letter)) return std::nullopt;
  std::size_t line = 1;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') ++line;
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f) {
      return ConfigShapeProblem{line,
                                "a control character in a file with characters outside "
                                "ASCII"};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ConfigShapeProblem> config_shape_problem(std::string_view text) {
  if (text.size() > kMaxConfigBytes) {
    return ConfigShapeProblem{0, "larger than " + std::to_string(kMaxConfigBytes / 1024) +
                                     " KiB; a configuration file is a few lines"};
  }
  if (std::optional<ConfigShapeProblem> control = control_among_letters(text)) return control;
  return PartCounter(text).find_problem();
}

}  // namespace tvremote
