#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ir_signal.hpp"

namespace tvremote {

struct SignalRecord;

// What a record's text says that follows from its signal alone (and whether it was heard),
// as members of the record's JSON object: the keys, decode, carrier and duration; then the
// model to use and the durations, with the object's closing brace.
struct SignalText {
  std::string what;
  std::string rest;
};

// A record as the page shows it, as JSON text: time, the catalogue keys that send exactly this
// signal (for a received one, those that carry its frame), what it decodes to, its duration,
// the outcome, and the durations for its waveform. A received signal whose frame only one
// model's entries carry names that model as "use_model".
std::string signal_record_json(const SignalRecord& record);

// The same text, for records written one after another: the text of a signal is made once for
// a signal sent again, since a few keys, pressed over and over, are most of what a monitor
// sees. One thread at a time.
class SignalRecordWriter {
 public:
  std::string json(const SignalRecord& record);

 private:
  struct KnownSignal {
    IrSignal signal;
    bool received;
    SignalText text;
  };
  // The texts of the latest different signals, the latest first.
  static constexpr std::size_t kRecentTexts = 8;

  std::vector<KnownSignal> recent_texts_;
};

}  // namespace tvremote
