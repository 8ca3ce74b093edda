/*
 * Turns the text of an IR setting into an emitter in two steps. parse_emitter_setting() only reads
 * the text and touches no device; make_emitter() then builds the emitter, searching for a
 * transmitter when the kind is Auto. A null emitter is a valid outcome, and emitter_can_send()
 * answers false for it.
 */
#include "runtime/emitters/emitter_setting.hpp"

#include "runtime/emitters/capture_emitter.hpp"
#include "runtime/emitters/lirc_emitter.hpp"

namespace tvremote {
namespace {

constexpr std::string_view kForms = "auto, lirc, lirc:DEVICE, capture:FILE or none";

Error refused(std::string_view text, std::string_view why) {
  return Error{"IR setting \"" + std::string(text) + "\" " + std::string(why) + "; use " +
               std::string(kForms)};
}

}  // namespace

Expected<EmitterSetting> parse_emitter_setting(std::string_view text) {
  if (text == "auto") return EmitterSetting{EmitterKind::Auto, {}};
  if (text == "none") return EmitterSetting{EmitterKind::None, {}};
  if (text == "lirc") return EmitterSetting{EmitterKind::Lirc, kDefaultLircDevice};

  // Only the first colon splits, so capture:a:b names the file a:b. Without a colon `kind` is the
  // whole text, and a bare capture is refused as unknown.
  const std::size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view target = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  if (colon == std::string_view::npos || (kind != "lirc" && kind != "capture")) {
    return refused(text, "is unknown");
  }
  if (target.empty()) {
    return refused(text, kind == "lirc" ? "names no device" : "names no file");
  }
  return EmitterSetting{kind == "lirc" ? EmitterKind::Lirc : EmitterKind::Capture,
                        std::filesystem::path(target)};
}

std::unique_ptr<IrEmitter> make_emitter(const EmitterSetting& setting, Log& log) {
  switch (setting.kind) {
    case EmitterKind::None:
      return nullptr;
    case EmitterKind::Lirc:
      return std::make_unique<LircEmitter>(setting.target, log);
    case EmitterKind::Capture:
      return std::make_unique<CaptureEmitter>(setting.target, log);
    case EmitterKind::Auto:
      break;
  }
  if (const auto device = first_lirc_transmitter()) {
    log.info("IR emitter: " + device->string() + ", the first transmitter that can send");
    return std::make_unique<LircEmitter>(*device, log);
  }
  log.info("IR emitter: none, no IR transmitter that can send was found");
  return nullptr;
}

bool emitter_can_send(const EmitterSetting& setting, const IrEmitter* made) {
  if (made == nullptr) return false;
  // A named lirc device was not probed when its emitter was made, so it is probed here, on each
  // call. For the other kinds an emitter that exists is enough.
  return setting.kind != EmitterKind::Lirc || is_lirc_transmitter(setting.target);
}

}  // namespace tvremote
