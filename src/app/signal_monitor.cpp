/*
 * Numbers each signal and keeps the latest ones twice: as records for since(), and as ready-made
 * JSON events for events(). Both lists change under one lock and drop their oldest entry together,
 * so they cover the same signals.
 */
#include "app/signal_monitor.hpp"

#include <memory>
#include <utility>

#include "web/event_stream.hpp"

namespace tvremote {

void SignalMonitor::set_on_record(std::function<void(const SignalRecord&)> on_record) {
  on_record_ = std::move(on_record);
}

void SignalMonitor::record(SignalRecord record) {
  {
    std::lock_guard lock(mutex_);
    record.seq = ++last_seq_;
    if (records_.size() == kMonitoredSignals) records_.pop_front();
    records_.push_back(record);
    // Made once per signal: every snapshot until the next one shares it.
    auto events = std::make_shared<std::vector<SignalEvent>>();
    events->reserve(kMonitoredSignals);
    // Copied rather than edited in place, since a reader may still hold the previous list; when
    // that is full, its first event is left out.
    if (events_)
      events->assign(events_->begin() + (events_->size() == kMonitoredSignals ? 1 : 0),
                     events_->end());
    events->push_back(signal_event(record.seq, writer_.json(record)));
    events_ = std::move(events);
  }
  // With the mutex released, the callback can call since() or events() without deadlock.
  if (on_record_) on_record_(record);
}

std::vector<SignalRecord> SignalMonitor::since(std::uint64_t since) const {
  std::lock_guard lock(mutex_);
  std::vector<SignalRecord> fresh;
  for (const SignalRecord& record : records_) {
    if (record.seq > since) fresh.push_back(record);
  }
  return fresh;
}

SignalLog SignalMonitor::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::uint64_t SignalMonitor::last_seq() const {
  std::lock_guard lock(mutex_);
  return last_seq_;
}

}  // namespace tvremote
