#pragma once

#include <filesystem>
#include <memory>

#include "app/lirc/ir_receiver.hpp"

namespace tvremote {

// The kernel's IR receiver (/dev/lircN) in LIRC_MODE_MODE2. A device that goes away is logged
// once and opened again at each tick until it is back.
class LircReceiveSource final : public ReceiveSource {
 public:
  // Refuses a device that cannot be opened or cannot receive mode2 values.
  static Expected<std::unique_ptr<ReceiveSource>> open(const std::filesystem::path& device,
                                                       Log& log, LircSystemCalls& calls);
  ~LircReceiveSource() override;
  LircReceiveSource(const LircReceiveSource&) = delete;
  LircReceiveSource& operator=(const LircReceiveSource&) = delete;

  bool pump(RecordingStream& stream, std::chrono::milliseconds tick) override;

 private:
  LircReceiveSource(std::filesystem::path device, Log& log, LircSystemCalls& calls, int fd);
  // The descriptor in mode2, or the reason why not.
  static Expected<int> open_device(const std::filesystem::path& device, LircSystemCalls& calls);
  void lost(const std::string& why);

  std::filesystem::path device_;
  Log& log_;
  LircSystemCalls& calls_;
  int fd_ = -1;
};

}  // namespace tvremote
