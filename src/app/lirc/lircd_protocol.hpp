#pragma once

// lircd's client protocol, as LIRC's irsend and every LIRC-aware program speak it: one command
// a line, answered as
//   BEGIN / <the command line as sent> / SUCCESS or ERROR / [DATA / <n> / n lines] / END
// with lircd's own error texts, so that a client's error handling works unchanged. The remotes
// are the ones the lircd export names, and one more, "learned", whose keys are the app's learned
// keys. Pure: the socket and the sending are elsewhere.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/app_gateway.hpp"
#include "ir/export_lircd.hpp"

namespace tvremote {

// lircd's longest command line and most repeats of one SEND_ONCE or held key.
inline constexpr std::size_t kLircdMaxLine = 256;
inline constexpr int kLircdMaxRepeats = 600;
// The remote whose keys are the learned ones.
inline constexpr std::string_view kLearnedRemote = "learned";

// ListLearned: the learned keys are the app's to say (key.learned: the one asked for, if any).
enum class LircdAction { Reply, SendOnce, SendStart, SendStop, ListLearned };

struct LircdCommand {
  LircdAction action = LircdAction::Reply;
  std::string echo;   // the line as it came, with its newline
  std::string reply;  // Reply: the whole answer
  // The sends: which key of which model, and (SendOnce) how many repeats after the first.
  SendRequest key;
  std::string remote;  // the remote's own spelling, for matching SEND_STOP to SEND_START
  int repeats = 0;
  // SendStart: how long the signal lasts with its lead-out, the pace of a held key.
  unsigned repeat_interval_us = 0;
};

// Both models' remotes, looked up by name as lircd does (case aside).
class LircdRemotes {
 public:
  LircdRemotes();
  const LircdRemote* find(std::string_view name) const;
  // In the order lircd lists them with both models' exports loaded.
  const std::vector<LircdRemote>& all() const { return remotes_; }

 private:
  std::vector<LircdRemote> remotes_;
};

// What one line (without its newline) asks for; every malformed line gets lircd's ERROR.
LircdCommand interpret_lircd_line(std::string_view line, const LircdRemotes& remotes);

// The answer to a ListLearned `command` when the app's learned keys are `keys`.
std::string lircd_learned_list(const LircdCommand& command, const std::vector<std::string>& keys);

// The answers, each framed for the command line `echo` (with its newline).
std::string lircd_success(std::string_view echo, const std::vector<std::string>& data = {});
std::string lircd_error(std::string_view echo, std::string_view message);

}  // namespace tvremote
