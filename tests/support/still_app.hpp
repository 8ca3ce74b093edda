/*
 * Implements WebGateway with fixed answers, given inside the call itself, so code that talks to a
 * gateway can be tested without a running app. The handlers take() a call first and answer only if
 * that succeeds. The exception is a click on "stuckBtn", whose call is stored unanswered.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "web/web_gateway.hpp"

namespace tvremote::testing_support {

// An app with one screen that never changes. A click on "okBtn" is answered at once; one on
// "stuckBtn" is kept and never answered, as by a loop that hangs.
class StillApp final : public WebGateway {
 public:
  // Publishes at once, because a feed's latest() is null until its first publication.
  StillApp() {
    Snapshot snapshot;
    snapshot.version = 1;
    snapshot.scene = "still";
    feed_.publish(snapshot);
  }

  SnapshotFeed& snapshots() override { return feed_; }
  std::chrono::milliseconds answer_timeout() const override {
    return std::chrono::milliseconds(200);
  }
  void click(const std::string& name, AppCallPtr<ClickReply> call) override {
    if (name == "stuckBtn") {
      // Stored without take(), so the call stays unclaimed; a second stuck click replaces the one
      // held.
      stuck = std::move(call);
    } else if (call->take()) {
      // Any name other than "okBtn" gets UnknownObject, so "powerBtn" does too.
      call->answer(ClickReply{
          name == "okBtn" ? ClickOutcome::Clicked : ClickOutcome::UnknownObject, 1, {}, {}});
    }
  }
  void press_back(AppCallPtr<std::uint64_t> call) override {
    if (call->take()) call->answer(std::uint64_t{1});
  }
  void set_paused(bool, AppCallPtr<std::uint64_t> call) override {
    if (call->take()) call->answer(std::uint64_t{1});
  }
  void act_on_overlay(const std::string&, OverlayAction, AppCallPtr<OverlayReply> call) override {
    if (call->take()) call->answer(OverlayReply{OverlayOutcome::UnknownOverlay, 1, {}});
  }
  void send_key(const SendRequest&, AppCallPtr<SendReply> call) override {
    if (call->take()) call->answer(SendReply{SendOutcome::UnknownKey, false, "no keys", 1});
  }
  void use_model(int, AppCallPtr<UseModelReply> call) override {
    if (call->take()) call->answer(UseModelReply{false, "no store", 1});
  }
  void remote_state(AppCallPtr<RemoteState> call) override {
    if (call->take()) call->answer(RemoteState{1, 1, "none", false, 1});
  }
  std::vector<LogLineView> log_since(std::uint64_t) override { return {}; }

  // Public, so that a test can reach the unanswered call.
  AppCallPtr<ClickReply> stuck;

 private:
  SnapshotFeed feed_;
};

}  // namespace tvremote::testing_support
