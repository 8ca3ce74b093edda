#pragma once

namespace tvremote {

// The source of frame time for the engine, in seconds from an arbitrary origin. It never goes
// backwards.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

// Wall time from the monotonic clock: what the app runs on. Any thread.
class RealClock final : public Clock {
 public:
  double now() const override;
};

}  // namespace tvremote
