#include "ir/ir_recording.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace tvremote {
namespace {

enum class Level { kPulse, kSpace };

// Lines that mode2 prints about itself before the data.
constexpr std::array<std::string_view, 4> kToolNotes{
    "Using driver ", "Trying device: ", "Using device: ", "Warning: "};
constexpr std::string_view kBlanks = " \t\r";

// Error messages show at most this much of a bad word.
constexpr std::size_t kShownChars = 24;

// A file's bytes reach a terminal only as text: control characters (an escape sequence, a NUL)
// and bytes outside ASCII are shown as \xNN.
std::string shown(std::string_view word) {
  std::string text = "\"";
  for (const char c : word.substr(0, kShownChars)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      text += c;
      continue;
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    text += "\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  if (word.size() > kShownChars) text += "...";
  return text + "\"";
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t start = line.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kBlanks, end);
  }
  return words;
}

// The number in `digits`, part of `word` (a duration or a carrier).
Expected<std::uint32_t> parse_value(std::string_view digits, std::string_view word) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  const std::string range = "; values are whole numbers from 1 to 4294967295";
  if (error == std::errc::result_out_of_range)
    return Error{shown(word) + " is out of range" + range};
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    return Error{shown(word) +
                 " is not a number; expected \"pulse N\", \"space N\", \"timeout N\", "
                 "\"carrier N\" or values like \"+560 -560\" in microseconds"};
  }
  if (value == 0) return Error{shown(word) + " is 0" + range};
  return value;
}

std::uint32_t saturated_sum(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t sum = std::uint64_t{a} + b;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

class RecordingReader {
 public:
  explicit RecordingReader(RecordingStream::SignalSink on_signal)
      : on_signal_(std::move(on_signal)) {}

  Expected<bool> next_line(std::string_view line) {
    ++line_number_;
    if (auto error = read_line(line, line_number_); !error.empty()) {
      return Error{"line " + std::to_string(line_number_) + ": " + error};
    }
    return true;
  }
  std::size_t next_line_number() const { return line_number_ + 1; }

  Expected<bool> finish() {
    if (open()) end_signal(kSignalGapUs);
    if (signals_ == 0) {
      return Error{"no pulse in the text; expected a recording of ir-ctl --receive or mode2"};
    }
    return true;
  }

 private:
  bool open() const { return !current_.durations.empty(); }
  Level last_level() const {
    return current_.durations.size() % 2 == 1 ? Level::kPulse : Level::kSpace;
  }

  // The reason the line cannot be read, or nothing.
  std::string read_line(std::string_view line, std::size_t number) {
    const std::size_t hash = line.find('#');
    const std::string_view content = line.substr(0, hash);
    const std::size_t first = content.find_first_not_of(kBlanks);
    if (first != std::string_view::npos) {
      for (std::string_view note : kToolNotes) {
        if (content.substr(first).starts_with(note)) return {};
      }
      if (std::string error = read_words(words_of(content), number); !error.empty()) return error;
    }
    if (hash != std::string_view::npos) read_comment(words_of(line.substr(hash + 1)), number);
    return {};
  }

  // ir-ctl ends each message it receives with a comment such as "# timeout 125000" or
  // "# carrier 38000Hz, timeout 125000"; other comments are only read by people.
  void read_comment(const std::vector<std::string_view>& words, std::size_t number) {
    std::optional<std::uint32_t> timeout;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      std::string_view value = words[i + 1];
      if (value.ends_with(',')) value.remove_suffix(1);
      if (words[i] == "carrier" && value.ends_with("Hz")) value.remove_suffix(2);
      const Expected<std::uint32_t> parsed = parse_value(value, value);
      if (!parsed) continue;
      if (words[i] == "carrier") carrier_hz_ = *parsed;
      if (words[i] == "timeout") timeout = *parsed;
    }
    if (timeout) end_after_timeout(*timeout, number);
  }

  std::string read_words(const std::vector<std::string_view>& words, std::size_t number) {
    const std::string_view keyword = words.front();
    if (keyword == "pulse" || keyword == "space" || keyword == "timeout" || keyword == "carrier") {
      if (words.size() != 2) {
        return shown(keyword) + " takes one number, e.g. \"" + std::string(keyword) + " 560\"";
      }
      const Expected<std::uint32_t> value = parse_value(words[1], words[1]);
      if (!value) return value.error();
      if (keyword == "pulse") add(Level::kPulse, *value, number);
      if (keyword == "space") add(Level::kSpace, *value, number);
      if (keyword == "timeout") end_after_timeout(*value, number);
      if (keyword == "carrier") carrier_hz_ = *value;
      return {};
    }
    for (std::string_view word : words) {
      Level level = next_bare_;
      std::string_view digits = word;
      if (word.front() == '+' || word.front() == '-') {
        level = word.front() == '+' ? Level::kPulse : Level::kSpace;
        digits.remove_prefix(1);
      }
      const Expected<std::uint32_t> value = parse_value(digits, word);
      if (!value) return value.error();
      add(level, *value, number);
    }
    return {};
  }

  void add(Level level, std::uint32_t duration, std::size_t line) {
    next_bare_ = level == Level::kPulse ? Level::kSpace : Level::kPulse;
    // Receivers report no pulse right after a pulse: the receiver stopped between them and the
    // text does not say so.
    if (level == Level::kPulse && open() && last_level() == Level::kPulse) end_signal(kSignalGapUs);
    if (!open()) {
      if (level == Level::kSpace) return;  // the silence before a signal
      current_.first_line = line;
    }
    current_.last_line = line;
    std::vector<std::uint32_t>& durations = current_.durations;
    // A long silence may come in several pieces.
    if (level == Level::kSpace && last_level() == Level::kSpace) {
      durations.back() = saturated_sum(durations.back(), duration);
    } else {
      durations.push_back(duration);
    }
    if (level == Level::kSpace && durations.back() >= kSignalGapUs) end_signal(durations.back());
  }

  void end_after_timeout(std::uint32_t duration, std::size_t line) {
    next_bare_ = Level::kPulse;
    if (!open()) return;
    current_.last_line = line;
    if (last_level() == Level::kPulse) {
      current_.durations.push_back(duration);
    } else {
      current_.durations.back() = saturated_sum(current_.durations.back(), duration);
    }
    end_signal(current_.durations.back());
  }

  // Ends the signal with a space of at least `lead_out`.
  void end_signal(std::uint32_t lead_out) {
    std::vector<std::uint32_t>& durations = current_.durations;
    if (last_level() == Level::kPulse) {
      durations.push_back(lead_out);
    } else {
      durations.back() = std::max(durations.back(), lead_out);
    }
    current_.carrier_hz = carrier_hz_;
    ++signals_;
    on_signal_(std::move(current_));
    current_ = RecordedSignal{};
    next_bare_ = Level::kPulse;
  }

  RecordingStream::SignalSink on_signal_;
  std::size_t signals_ = 0;
  std::size_t line_number_ = 0;
  RecordedSignal current_;
  std::uint32_t carrier_hz_ = 0;
  Level next_bare_ = Level::kPulse;
};

RecordingStream::RecordingStream(SignalSink on_signal)
    : reader_(std::make_unique<RecordingReader>(std::move(on_signal))) {}

RecordingStream::~RecordingStream() = default;

Expected<bool> RecordingStream::feed(std::string_view bytes) {
  for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    // A line that came whole in this piece is read where it lies, without a copy.
    std::string_view line = bytes.substr(0, end);
    if (!line_.empty()) {
      line_.append(line);
      line = line_;
    }
    const Expected<bool> read = reader_->next_line(line);
    line_.clear();
    if (!read) return read;
    bytes.remove_prefix(end + 1);
  }
  if (line_.size() + bytes.size() > kMaxRecordingLineBytes) {
    return Error{"line " + std::to_string(reader_->next_line_number()) + ": longer than " +
                 std::to_string(kMaxRecordingLineBytes) + " bytes; a recording's lines are short"};
  }
  line_.append(bytes);
  return true;
}

Expected<bool> RecordingStream::finish() {
  const Expected<bool> last = reader_->next_line(line_);
  line_.clear();
  if (!last) return last;
  return reader_->finish();
}

Expected<std::vector<RecordedSignal>> read_recording(std::string_view text) {
  std::vector<RecordedSignal> signals;
  RecordingStream stream(
      [&signals](RecordedSignal&& signal) { signals.push_back(std::move(signal)); });
  if (Expected<bool> fed = stream.feed(text); !fed) return Error{fed.error()};
  if (Expected<bool> done = stream.finish(); !done) return Error{done.error()};
  return signals;
}

}  // namespace tvremote
