/*
 * Learns remote keys by name and keeps them in memory and in a file. learn() names the key,
 * heard() collects its presses, and at kPressesToLearn finish_learning() takes their median,
 * writes the file and then adopts the new list. These calls share learning_, presses_ and last_:
 * an empty learning_ means that no key is being learned, and last_ holds the sentence on the
 * latest step that state() puts into the reply.
 */
#include "app/key_learner.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/data/private_file.hpp"
#include "ir/catalogue_entries.hpp"
#include "ir/ir_decode.hpp"

namespace tvremote {
namespace {

// "; the catalogue sends it as CMD_TV_POWER_TOGGLE (models 1 and 2)", when a catalogue entry
// carries the signal's frame: a person then needs no learned key for it.
std::string catalogue_note(const IrSignal& signal) {
  const Expected<IrFrame> frame = decode_ir_signal(signal);
  // A signal that does not decode gets no note; it can still be learned from its durations.
  if (!frame) return {};
  const std::vector<const CatalogueEntry*> entries = entries_carrying(*frame);
  if (entries.empty()) return "; " + describe_frame(*frame) + ", which no catalogue key sends";
  std::string text = "; the catalogue sends it as ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Two entries of one key are merged when they stand next to each other: A for model 1, A for
    // model 2, B for model 1 gives "A (models 1 and 2), B (model 1)".
    const bool both = i + 1 < entries.size() && entries[i + 1]->key == entries[i]->key;
    if (i != 0) text += ", ";
    text += std::string(entries[i]->key) +
            (both ? " (models 1 and 2)" : " (model " + std::to_string(entries[i]->model) + ")");
    if (both) ++i;
  }
  return text;
}

}  // namespace

Expected<std::vector<LearnedKey>> read_learned_keys_file(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return std::vector<LearnedKey>{};
  std::ifstream in(file, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) return Error{"cannot read " + file.string()};
  Expected<std::vector<LearnedKey>> keys = read_learned_keys(text);
  if (!keys) return Error{file.string() + ": " + keys.error()};
  return keys;
}

Expected<std::unique_ptr<KeyLearner>> KeyLearner::open(std::filesystem::path file,
                                                       Hearing hearing) {
  Expected<std::vector<LearnedKey>> keys = read_learned_keys_file(file);
  if (!keys) return Error{keys.error()};
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<KeyLearner>(
      new KeyLearner(std::move(file), hearing, std::move(keys).value()));
}

KeyLearner::KeyLearner(std::filesystem::path file, Hearing hearing, std::vector<LearnedKey> keys)
    : file_(std::move(file)), hearing_(hearing), keys_(std::move(keys)) {}

LearnReply KeyLearner::learn(const LearnRequest& request) {
  if (!request.name) return state();
  // Taken before anything changes: a refused request leaves a learning already under way, and its
  // presses, as they were.
  LearnReply refused = state();
  if (hearing_ == Hearing::None) {
    refused.outcome = LearnOutcome::NoReceiver;
    refused.failure = "this app hears no IR: start it with --ir-receive to learn keys";
    return refused;
  }
  if (std::string fault = learned_name_fault(*request.name); !fault.empty()) {
    refused.outcome = LearnOutcome::BadName;
    refused.failure = std::move(fault);
    return refused;
  }
  learning_ = *request.name;
  // Presses heard for an earlier, unfinished name must not enter this key's median.
  presses_.clear();
  last_ = "press \"" + learning_ + "\" on the TV's own remote";
  return state();
}

void KeyLearner::heard(const RecordedSignal& signal) {
  if (learning_.empty() || is_repeat_burst(signal.durations)) return;
  presses_.push_back(signal);
  last_ = "press " + std::to_string(presses_.size()) + " of " + std::to_string(kPressesToLearn) +
          " heard" + catalogue_note(IrSignal{signal.carrier_hz, signal.durations, {}});
  if (presses_.size() == kPressesToLearn) finish_learning();
}

void KeyLearner::finish_learning() {
  // Both are emptied before anything can fail, so learning ends here either way, and another try
  // needs a new learn() request.
  const std::string name = std::exchange(learning_, {});
  const std::vector<RecordedSignal> presses = std::exchange(presses_, {});
  Expected<LearnedKey> key = median_of_presses(name, presses);
  if (!key) {
    last_ = "\"" + name + "\" was not learned: " + key.error() + "; learn it again";
    return;
  }
  // The change is made on a copy: if the write fails, keys_ still matches what find() answered
  // before.
  std::vector<LearnedKey> keys = keys_;
  const auto same = std::find_if(keys.begin(), keys.end(),
                                 [&name](const LearnedKey& kept) { return kept.name == name; });
  if (same != keys.end()) {
    *same = *key;
  } else {
    keys.push_back(*key);
  }
  const Expected<void> written = write_private_file(file_, learned_keys_text(keys));
  if (!written) {
    last_ = "\"" + name + "\" was not learned: " + written.error();
    return;
  }
  keys_ = std::move(keys);
  last_ = "learned \"" + name + "\" from " + std::to_string(presses.size()) + " presses" +
          catalogue_note(signal_of(*key));
}

LearnReply KeyLearner::state() const {
  LearnReply reply;
  reply.receiver = hearing_ == Hearing::Receiver;
  reply.learning = learning_;
  reply.presses_heard = presses_.size();
  reply.presses_needed = kPressesToLearn;
  reply.last = last_;
  for (const LearnedKey& key : keys_) reply.keys.push_back(key.name);
  return reply;
}

// The pointer leads into keys_, which finish_learning() replaces, so use it at once and do not
// keep it across a later heard().
const LearnedKey* KeyLearner::find(std::string_view name) const {
  const auto found = std::find_if(keys_.begin(), keys_.end(),
                                  [name](const LearnedKey& key) { return key.name == name; });
  return found == keys_.end() ? nullptr : &*found;
}

}  // namespace tvremote
