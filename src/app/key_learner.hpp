#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/app_gateway.hpp"
#include "ir/ir_recording.hpp"
#include "ir/learned_keys.hpp"
#include "platform/expected.hpp"

namespace tvremote {

// The file of learned keys in the data directory.
inline constexpr std::string_view kLearnedKeysFile = "learned.ir";

// Whether the app hears the TV's own remote (`--ir-receive`).
enum class Hearing { Receiver, None };

// The keys learned from the TV's own remote, kept in kLearnedKeysFile, and the learning of a new
// one: a person names a key, then presses it kPressesToLearn times; the median of the presses is
// kept under the name (replacing a key of that name), and the file rewritten before the key is
// counted as learned. Main thread only: the receiver's signals come through posted work, and
// every door (the API, the command line's hand-off, the LIRC socket) asks through the gateway.
class KeyLearner {
 public:
  // The keys of the file (none when it is missing). A file that cannot be read, or holds what
  // is not a learned key, is an error that names its line.
  static Expected<std::unique_ptr<KeyLearner>> open(std::filesystem::path file, Hearing hearing);

  // Starts learning `name`, or says where learning stands (no name).
  LearnReply learn(const LearnRequest& request);
  // A signal the receiver heard: while learning, a press. A repeat burst of a held key is not.
  void heard(const RecordedSignal& signal);

  // The learned key of that name; null when there is none. For every door that sends by name.
  const LearnedKey* find(std::string_view name) const;
  const std::vector<LearnedKey>& keys() const { return keys_; }

 private:
  KeyLearner(std::filesystem::path file, Hearing hearing, std::vector<LearnedKey> keys);
  LearnReply state() const;
  void finish_learning();

  std::filesystem::path file_;
  Hearing hearing_;
  std::vector<LearnedKey> keys_;
  std::string learning_;
  std::vector<RecordedSignal> presses_;
  std::string last_;
};

// Reads the learned keys of a data directory without an app running on it.
Expected<std::vector<LearnedKey>> read_learned_keys_file(const std::filesystem::path& file);

}  // namespace tvremote
