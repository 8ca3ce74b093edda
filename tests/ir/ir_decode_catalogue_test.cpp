// Every catalogue entry decodes to its own frame after the timing drift that real receivers
// add, also when the receiver lost the leader; and the signals of other protocols and makers
// decode to none, whole or cut the same way.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/ir_decode.hpp"
#include "ir/ir_recording.hpp"
#include "ir/recording_report.hpp"

namespace tvremote {
namespace {

using Durations = std::vector<std::uint32_t>;
// How a receiver changes duration `index` (even: a mark) of a signal.
using Drift = std::function<double(std::size_t index)>;

IrSignal drifted(const IrSignal& signal, const Drift& drift) {
  IrSignal changed = signal;
  for (Durations* part : {&changed.once, &changed.repeat}) {
    for (std::size_t i = 0; i < part->size(); ++i)
      (*part)[i] = static_cast<std::uint32_t>(std::lround((*part)[i] * drift(i)));
  }
  return changed;
}

// Each entry's signal as `hear` changes it decodes to the entry's own frame.
void expect_every_entry_decodes(const std::string& name,
                                const std::function<IrSignal(const IrSignal&)>& hear) {
  std::size_t decoded = 0;
  for (const CatalogueEntry& entry : catalogue_entries()) {
    const Expected<IrFrame> frame = decode_ir_signal(hear(entry.signal));
    if (frame && *frame == entry.frame) {
      ++decoded;
    } else {
      ADD_FAILURE() << name << ": " << entry.key << " model " << entry.model << ": "
                    << (frame ? describe_frame(*frame) : frame.error());
    }
  }
  EXPECT_EQ(decoded, 422u) << name;
}

TEST(IrDecodeCatalogue, EveryEntrySurvivesTenPercentDrift) {
  std::mt19937 random(20);
  std::uniform_real_distribution<double> jitter(0.9, 1.1);
  const std::vector<std::pair<std::string, Drift>> drifts{
      {"none", [](std::size_t) { return 1.0; }},
      {"all 10 % short", [](std::size_t) { return 0.9; }},
      {"all 10 % long", [](std::size_t) { return 1.1; }},
      {"marks long, spaces short", [](std::size_t i) { return i % 2 == 0 ? 1.1 : 0.9; }},
      {"marks short, spaces long", [](std::size_t i) { return i % 2 == 0 ? 0.9 : 1.1; }},
      {"random within 10 %", [&](std::size_t) { return jitter(random); }},
      {"random within 10 % again", [&](std::size_t) { return jitter(random); }},
  };
  for (const auto& [name, drift] : drifts) {
    expect_every_entry_decodes(name,
                               [&](const IrSignal& signal) { return drifted(signal, drift); });
  }
}

// The frame a receiver hears of an entry: its once sequence, or its repeat sequence without one.
const Durations& frame_of(const IrSignal& signal) {
  return signal.once.empty() ? signal.repeat : signal.once;
}

// Each duration moved by up to `share` either way, the same for the same seed.
Durations jittered(const Durations& d, double share, std::mt19937& random) {
  std::uniform_real_distribution<double> factor(1 - share, 1 + share);
  Durations changed = d;
  for (std::uint32_t& x : changed) x = static_cast<std::uint32_t>(std::lround(x * factor(random)));
  return changed;
}

// A receiver whose gain is still settling misses the leader's mark; the silence of its space
// then runs into the silence before the signal, so the recording starts at the first bit.
Durations leader_lost(const Durations& d) {
  return Durations(d.begin() + 2, d.end());
}

// "+m -s ..." as ir-ctl prints a recording, from duration `first` on; one starting at a space
// is a recording that missed the mark before it.
std::string recording_text(const Durations& d, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < d.size(); ++i) {
    text += (i % 2 == 0 ? "+" : "-") + std::to_string(d[i]) + "\n";
  }
  return text;
}

TEST(IrDecodeCatalogue, EveryEntrySurvivesTwentyPercentJitterAndALostLeader) {
  const std::vector<std::pair<std::string, std::function<Durations(const Durations&)>>> hearings{
      {"±20 % jitter, seed 1",
       [random = std::mt19937(1)](const Durations& d) mutable { return jittered(d, 0.2, random); }},
      {"±20 % jitter, seed 2",
       [random = std::mt19937(2)](const Durations& d) mutable { return jittered(d, 0.2, random); }},
      {"±20 % jitter, seed 3",
       [random = std::mt19937(3)](const Durations& d) mutable { return jittered(d, 0.2, random); }},
      {"leader lost", leader_lost},
      {"leader lost, ±20 % jitter",
       [random = std::mt19937(4)](const Durations& d) mutable {
         return jittered(leader_lost(d), 0.2, random);
       }},
      {"leader mark lost, read from text",
       [](const Durations& d) {
         const auto signals = read_recording(recording_text(d, 1));
         return signals && signals->size() == 1 ? signals->front().durations : Durations{};
       }},
  };
  for (const auto& [name, hear] : hearings) {
    expect_every_entry_decodes(name, [&](const IrSignal& signal) {
      return IrSignal{signal.carrier_hz, hear(frame_of(signal)), {}};
    });
  }
}

// A pulse-distance frame: leader, one (mark, space) per bit least significant first, stop mark.
Durations pulse_distance(std::uint32_t leader_mark, std::uint32_t leader_space,
                         const std::vector<std::uint8_t>& bytes) {
  Durations d{leader_mark, leader_space};
  for (std::uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      d.push_back(560);
      d.push_back(((byte >> bit) & 1) != 0 ? 1690 : 560);
    }
  }
  d.push_back(560);
  d.push_back(40000);
  return d;
}

// Sony's SIRC: a 2400 µs leader, then pulse-width bits (1200 µs a 1, 600 µs a 0) 600 µs apart.
Durations sirc(std::uint16_t bits, int count) {
  Durations d{2400, 600};
  for (int bit = 0; bit < count; ++bit) {
    d.push_back(((bits >> bit) & 1) != 0 ? 1200 : 600);
    d.push_back(600);
  }
  d.back() = 25000;
  return d;
}

// Philips' RC5: 14 Manchester bits of 2 × 889 µs, a 1 being a space then a mark.
Durations rc5(std::uint16_t bits) {
  std::vector<bool> halves;
  for (int bit = 13; bit >= 0; --bit) {
    const bool one = ((bits >> bit) & 1) != 0;
    halves.push_back(!one);
    halves.push_back(one);
  }
  Durations d;
  bool level = false;
  for (bool half : halves) {
    if (d.empty() && !half) continue;  // the signal starts with its first mark
    if (!d.empty() && half == level) {
      d.back() += 889;
    } else {
      d.push_back(889);
      level = half;
    }
  }
  d.push_back(90000);
  return d;
}

TEST(IrDecodeCatalogue, SignalsOfOtherProtocolsAndMakersDecodeToNoFrame) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> any(200, 6000);
  Durations noise(68);
  for (std::uint32_t& x : noise) x = any(random);
  Durations noise_after_leader = noise;
  noise_after_leader[0] = noise_after_leader[1] = 4500;
  // Runs of one to three RC6 half-bits at random, after an RC6 leader.
  std::uniform_int_distribution<std::uint32_t> halves(1, 3);
  Durations rc6_noise{2667, 889};
  for (int i = 0; i < 44; ++i) rc6_noise.push_back(halves(random) * 444);
  rc6_noise.push_back(80000);
  const std::vector<std::pair<std::string, Durations>> foreign{
      {"NEC, device 04 and its complement", pulse_distance(9000, 4500, {0x04, 0xFB, 0x08, 0xF7})},
      {"NEC with a 16-bit address", pulse_distance(9000, 4500, {0x04, 0x82, 0x08, 0xF7})},
      {"NEC's repeat code", {9000, 2250, 560, 96000}},
      {"a 4.5 ms leader with device and complement",
       pulse_distance(4500, 4500, {0x07, 0xF8, 0x02, 0xFD})},
      {"SIRC 12 bits", sirc(0x095, 12)},
      {"SIRC 20 bits", sirc(0x1A95, 20)},
      {"RC5", rc5(0x3000 | (0 << 6) | 12)},
      {"noise", noise},
      {"noise after a Samsung32 leader", noise_after_leader},
      {"half-bits at random after an RC6 leader", rc6_noise},
  };
  std::mt19937 jitter(11);
  for (const auto& [name, durations] : foreign) {
    const std::vector<std::pair<std::string, Durations>> heard{
        {"whole", durations},
        {"leader lost", leader_lost(durations)},
        {"±20 % jitter", jittered(durations, 0.2, jitter)},
        {"leader lost, ±20 % jitter", jittered(leader_lost(durations), 0.2, jitter)},
    };
    for (const auto& [how, d] : heard) {
      const Expected<IrFrame> frame = decode_ir_signal(IrSignal{38000, {}, d});
      EXPECT_FALSE(frame.ok()) << name << ", " << how << ", decoded as " << describe_frame(*frame);
    }
  }
}

}  // namespace
}  // namespace tvremote
