#pragma once

namespace tvremote {

// The source of frame time for the engine, in seconds from an arbitrary origin. It never goes
// backwards.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  // Seconds from an arbitrary origin on a clock that also runs while the machine is
  // suspended; now() stops then. For ages that must include a night asleep. Never goes back.
  virtual double now_counting_sleep() const = 0;
};

// Wall time from the monotonic clocks: what the app runs on. Any thread.
class RealClock final : public Clock {
 public:
  double now() const override;
  double now_counting_sleep() const override;
};

}  // namespace tvremote
