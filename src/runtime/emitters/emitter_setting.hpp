#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/expected.hpp"
#include "platform/log.hpp"
#include "runtime/emitters/ir_emitter.hpp"

namespace tvremote {

// Where IR signals go: `auto | lirc[:DEVICE] | capture:FILE | none`.
enum class EmitterKind { Auto, Lirc, Capture, None };

inline constexpr std::string_view kDefaultLircDevice = "/dev/lirc0";

struct EmitterSetting {
  EmitterKind kind = EmitterKind::Auto;
  std::filesystem::path target;  // the device for lirc, the file for capture

  bool operator==(const EmitterSetting&) const = default;
};

// `lirc` alone means kDefaultLircDevice. Anything else than the four forms is refused with a
// message that lists them.
Expected<EmitterSetting> parse_emitter_setting(std::string_view text);

// The emitter of a setting; null for `none`, and for `auto` when no transmitter can send.
// `auto` logs which one it chose.
std::unique_ptr<IrEmitter> make_emitter(const EmitterSetting& setting, Log& log);

// Whether `made`, the emitter of `setting`, can send now: none cannot, and a named lirc device
// must be a transmitter that opens (`auto` picked one that was).
bool emitter_can_send(const EmitterSetting& setting, const IrEmitter* made);

}  // namespace tvremote
