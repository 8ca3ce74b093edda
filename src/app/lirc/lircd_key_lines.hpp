#pragma once

// What lircd tells every client of its socket about each key it decodes, the lines that irw
// prints and irexec reads:
//   CODE REPEAT KEY REMOTE
// CODE being the key's number in its remote (as LIST gives it, 16 hexadecimal digits), REPEAT
// how many frames of a held key came before this one (hexadecimal, 2 digits or more). The key
// is the one lircd's own decoder names for the signal with both models' exports loaded. Pure:
// the receiver and the socket are elsewhere.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/lirc/lircd_protocol.hpp"
#include "ir/ir_recording.hpp"

namespace tvremote {

// Why a heard signal ended: a space that was measured (the next signal came, or the receiver's
// timeout), or the receiver going quiet, after which the next signal's distance is unknown.
enum class SignalEnd { Space, Silence };

// A held key sends its frame again after a lead-out of at most 97 ms (either model); a
// receiver's own timeout (125 ms on most) ends a signal with a longer space.
inline constexpr std::uint32_t kHeldRepeatSpaceUs = 110'000;

class LircdKeyLines {
 public:
  // The remotes must outlive this.
  explicit LircdKeyLines(const LircdRemotes& remotes) : remotes_(remotes) {}

  // The line for the next signal heard, or none when no key of the catalogue sends it. A
  // signal that follows the same key's within kHeldRepeatSpaceUs is a repeat of it.
  std::optional<std::string> line_for(const RecordedSignal& signal, SignalEnd end);

 private:
  struct Decoded {
    const LircdRemote* remote = nullptr;
    std::size_t code = 0;  // from 1, in the remote's order
  };
  Decoded decode(const std::vector<std::uint32_t>& durations) const;

  const LircdRemotes& remotes_;
  const LircdRemote* last_remote_ = nullptr;
  std::size_t last_code_ = 0;
  bool last_held_on_ = false;  // the last signal's space was as short as a held key's
  unsigned repeats_ = 0;
};

}  // namespace tvremote
