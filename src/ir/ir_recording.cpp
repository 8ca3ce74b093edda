/*
 * Splits a stream of infrared pulses and spaces into separate signals. Text goes from feed_text()
 * through read_line() to read_words() and read_comment(), while kernel values enter at
 * read_mode2_value(); both routes meet in add() and end_after_timeout(). These grow current_ until
 * end_signal() moves it to signals_, where take_signals() collects it. A text needs finish_text()
 * after its last piece, or its last line and open signal stay behind. The carrier and the level of
 * the next bare number outlive a single line, so lines must be fed in order.
 */
#include "ir/ir_recording.hpp"

#include <linux/lirc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace tvremote {
namespace {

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
  // The limit counts input bytes, not output: 24 control characters become 96 characters of \xNN.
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
    // The last word has no blank after it, so find_first_of() gives npos; clamping to the line's
    // size keeps the length right and lets the next search end the loop.
    const std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    words.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kBlanks, end);
  }
  return words;
}

// The number in `digits`, part of `word` (a duration or a carrier).
Expected<std::uint32_t> parse_value(std::string_view digits, std::string_view word) {
  std::uint32_t value = 0;
  // from_chars() takes no sign for an unsigned type, so "--5" fails even after read_words() has
  // removed one sign, as does a lone "+". It stops at the first non-digit, hence the check of end:
  // "560us" is refused, not read as 560.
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

// Adds in 64 bits and caps the result, since a wrapped sum would turn a very long silence into a
// short space that no longer ends the signal.
std::uint32_t saturated_sum(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t sum = std::uint64_t{a} + b;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(sum, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

RecordingStream::Level RecordingStream::last_level() const {
  // Signals start with a pulse and alternate, so an odd count ends on a pulse. An empty signal
  // gives Space, which is why signal_open() has to be asked separately.
  return current_.durations.size() % 2 == 1 ? Level::Pulse : Level::Space;
}

std::string RecordingStream::read_line(std::string_view line, std::size_t number) {
  const std::size_t hash = line.find('#');
  const std::string_view content = line.substr(0, hash);
  const std::size_t first = content.find_first_not_of(kBlanks);
  if (first != std::string_view::npos) {
    for (std::string_view note : kToolNotes) {
      if (content.substr(first).starts_with(note)) return {};
    }
    // The words come before the comment, so in "+560 -560 +560 # timeout 125000" the timeout ends
    // the signal that those three values belong to.
    if (std::string error = read_words(words_of(content), number); !error.empty()) return error;
  }
  if (hash != std::string_view::npos) read_comment(words_of(line.substr(hash + 1)), number);
  return {};
}

// ir-ctl ends each message it receives with a comment such as "# timeout 125000" or
// "# carrier 38000Hz, timeout 125000"; other comments are only read by people.
void RecordingStream::read_comment(const std::vector<std::string_view>& words, std::size_t number) {
  // Held back until the whole comment is read, so that a carrier on the same line reaches the
  // signal being ended, whichever of the two comes first.
  std::optional<std::uint32_t> timeout;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    std::string_view value = words[i + 1];
    // In "# carrier 38000Hz, timeout 125000" the word "38000Hz," loses its comma, then its unit,
    // leaving 38000. A value that still does not parse is skipped without an error, since ordinary
    // prose can contain these words too.
    if (value.ends_with(',')) value.remove_suffix(1);
    if (words[i] == "carrier" && value.ends_with("Hz")) value.remove_suffix(2);
    const Expected<std::uint32_t> parsed = parse_value(value, value);
    if (!parsed) continue;
    if (words[i] == "carrier") carrier_hz_ = *parsed;
    if (words[i] == "timeout") timeout = *parsed;
  }
  if (timeout) end_after_timeout(*timeout, number);
}

std::string RecordingStream::read_words(const std::vector<std::string_view>& words,
                                        std::size_t number) {
  // Needs at least one word; read_line() calls this only when it has found something other than
  // blanks.
  const std::string_view keyword = words.front();
  if (keyword == "pulse" || keyword == "space" || keyword == "timeout" || keyword == "carrier") {
    if (words.size() != 2) {
      return shown(keyword) + " takes one number, e.g. \"" + std::string(keyword) + " 560\"";
    }
    const Expected<std::uint32_t> value = parse_value(words[1], words[1]);
    if (!value) return value.error();
    if (keyword == "pulse") add(Level::Pulse, *value, number);
    if (keyword == "space") add(Level::Space, *value, number);
    if (keyword == "timeout") end_after_timeout(*value, number);
    if (keyword == "carrier") carrier_hz_ = *value;
    return {};
  }
  // Checked first, so that a bad word leaves the line's earlier values out too.
  std::vector<std::pair<Level, std::uint32_t>> values;
  // Bare numbers start from the level left by earlier input, and a signed one resets the
  // alternation: in "+4500 4500 560" the second value is a space and the third a pulse. A local
  // copy is used so that a refused line leaves next_bare_ alone.
  Level bare = next_bare_;
  for (std::string_view word : words) {
    Level level = bare;
    std::string_view digits = word;
    if (word.front() == '+' || word.front() == '-') {
      level = word.front() == '+' ? Level::Pulse : Level::Space;
      digits.remove_prefix(1);
    }
    const Expected<std::uint32_t> value = parse_value(digits, word);
    if (!value) return value.error();
    values.emplace_back(level, *value);
    bare = level == Level::Pulse ? Level::Space : Level::Pulse;
  }
  for (const auto& [level, value] : values) add(level, value, number);
  return {};
}

void RecordingStream::read_mode2_value(std::uint32_t value) {
  const std::uint32_t amount = value & LIRC_VALUE_MASK;
  // Kernel values have no lines, so their running count, carrier and timeout values included,
  // stands in for the line number.
  const std::size_t number = ++mode2_values_;
  switch (value & LIRC_MODE2_MASK) {
    case LIRC_MODE2_PULSE:
      // Durations of 0 are dropped, as a text may not hold them either; a timeout of 0 is raised
      // to 1 below because it must still end the signal.
      if (amount != 0) add(Level::Pulse, amount, number);
      break;
    case LIRC_MODE2_SPACE:
      if (amount != 0) add(Level::Space, amount, number);
      break;
    case LIRC_MODE2_FREQUENCY:
      carrier_hz_ = amount;
      break;
    case LIRC_MODE2_TIMEOUT:
      end_after_timeout(std::max<std::uint32_t>(amount, 1), number);
      break;
    default:  // the receiver's buffer overflowed: what was open is cut short
      end_after_timeout(kSignalGapUs, number);
      break;
  }
}

std::string RecordingStream::feed_text(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // Keeps an unfinished line for the next call: "pul" followed by "se 560" and a newline is read
    // as one line. After an error the buffer is not cleared, so feeding more would add to the bad
    // line.
    partial_line_.append(bytes.substr(0, end));
    // Tested before looking at whether the line has ended, so input without any newline cannot
    // grow the buffer without limit.
    if (partial_line_.size() > kMaxRecordingLineBytes) {
      return "line " + std::to_string(text_lines_ + 1) + ": longer than " +
             std::to_string(kMaxRecordingLineBytes) + " bytes";
    }
    if (end == std::string_view::npos) break;
    ++text_lines_;
    if (std::string error = read_line(partial_line_, text_lines_); !error.empty()) {
      return "line " + std::to_string(text_lines_) + ": " + error;
    }
    partial_line_.clear();
    bytes.remove_prefix(end + 1);
  }
  return {};
}

std::string RecordingStream::finish_text() {
  // The last line may lack a newline; if the text ended with one, this reads an empty line, which
  // changes nothing.
  ++text_lines_;
  if (std::string error = read_line(partial_line_, text_lines_); !error.empty()) {
    return "line " + std::to_string(text_lines_) + ": " + error;
  }
  partial_line_.clear();
  finish();
  return {};
}

void RecordingStream::finish() {
  // Does nothing if the last signal has already ended, so a second call adds no empty signal.
  if (signal_open()) end_signal(kSignalGapUs);
}

std::vector<RecordedSignal> RecordingStream::take_signals() {
  return std::exchange(signals_, {});
}

void RecordingStream::add(Level level, std::uint32_t duration, std::size_t line) {
  next_bare_ = level == Level::Pulse ? Level::Space : Level::Pulse;
  // Receivers report no pulse right after a pulse: the receiver stopped between them and the
  // text does not say so.
  if (level == Level::Pulse && signal_open() && last_level() == Level::Pulse) {
    end_signal(kSignalGapUs);
  }
  if (!signal_open()) {
    // next_bare_ was set above even though the space is dropped, so a bare number after a leading
    // silence is still a pulse.
    if (level == Level::Space) return;  // the silence before a signal
    current_.first_line = line;
  }
  current_.last_line = line;
  std::vector<std::uint32_t>& durations = current_.durations;
  // A long silence may come in several pieces.
  if (level == Level::Space && last_level() == Level::Space) {
    durations.back() = saturated_sum(durations.back(), duration);
  } else {
    durations.push_back(duration);
  }
  // Tests the merged space, not just the new piece: 12000 followed by 9000 gives 21000 and ends
  // the signal, though neither reaches 20000 alone.
  if (level == Level::Space && durations.back() >= kSignalGapUs) end_signal(durations.back());
}

// A timeout ends the signal however short it is. After a pulse it becomes the closing space; after
// a space of 10000, a timeout of 125000 makes 135000. With no signal open it only makes the next
// bare number a pulse.
void RecordingStream::end_after_timeout(std::uint32_t duration, std::size_t line) {
  next_bare_ = Level::Pulse;
  if (!signal_open()) return;
  current_.last_line = line;
  if (last_level() == Level::Pulse) {
    current_.durations.push_back(duration);
  } else {
    current_.durations.back() = saturated_sum(current_.durations.back(), duration);
  }
  end_signal(current_.durations.back());
}

// Ends the signal with a space of at least `lead_out`.
void RecordingStream::end_signal(std::uint32_t lead_out) {
  std::vector<std::uint32_t>& durations = current_.durations;
  if (last_level() == Level::Pulse) {
    durations.push_back(lead_out);
  } else {
    // A signal finished on an open space of 8000 gets 20000 instead, while a longer space keeps
    // its length.
    durations.back() = std::max(durations.back(), lead_out);
  }
  // Read only now, so a carrier given in the middle of a signal still counts; carrier_hz_ is not
  // reset and also applies to later signals.
  current_.carrier_hz = carrier_hz_;
  signals_.push_back(std::move(current_));
  // A moved-from object has no promised contents, and signal_open() relies on durations being
  // empty.
  current_ = RecordedSignal{};
  next_bare_ = Level::Pulse;
}

Expected<std::vector<RecordedSignal>> read_recording(std::string_view text) {
  RecordingStream stream;
  std::string error = stream.feed_text(text);
  // An error in any line refuses the whole text, including signals that had already ended.
  if (error.empty()) error = stream.finish_text();
  if (!error.empty()) return Error{std::move(error)};
  std::vector<RecordedSignal> signals = stream.take_signals();
  if (signals.empty()) return Error{std::string(kNoPulseInText)};
  return signals;
}

}  // namespace tvremote
