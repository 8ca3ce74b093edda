#include "ir/ir_decode.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace tvremote {
namespace {

constexpr double kTolerance = 0.25;

bool near(std::uint32_t duration_us, double nominal_us) {
  return std::abs(duration_us - nominal_us) <= nominal_us * kTolerance;
}

std::string us(std::uint32_t duration_us) {
  return std::to_string(duration_us) + " µs";
}

std::string hex_byte(std::uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(byte));
  return text;
}

namespace samsung32 {

// The frame is read against its own bit mark, the median of its 33 marks, since remotes (and
// the catalogue's timing sets) scale the whole frame: one set sends a 5,496 µs leader with
// 658 µs marks. Leader and spaces are then so many bit marks long.
constexpr double kNominalBitMarkUs = 560;
constexpr double kBitMarkSpread = 0.35;  // of a frame's bit mark from the nominal one
constexpr double kLeaderSpaceUs = 4500;
constexpr double kLeaderSpaceSpread = 0.4;  // for telling a frame apart from other protocols
// A leader of about 8 bit marks (4.5 ms) or 16 (the NEC-style 9 ms mark); its space about 8.
// Wide enough for marks 10 % short and a leader 10 % long, or the other way round.
constexpr double kShortLeaderFewest = 5.5, kShortLeaderMost = 11.5;
constexpr double kLongLeaderFewest = 12.5, kLongLeaderMost = 22;
// A 0's space is about one bit mark, a 1's about three: two tell them apart.
constexpr double kZeroSpaceFewest = 0.4, kOneSpaceFewest = 2, kOneSpaceMost = 4.5;
constexpr double kLeadOutFewestMarks = 6;
constexpr std::size_t kDurations = 2 * 34;  // leader, 32 bits, stop mark and lead-out

Error fail(const std::string& why) {
  return Error{"samsung32 frame: " + why};
}

bool near_share(std::uint32_t duration_us, double nominal_us, double share) {
  return std::abs(duration_us - nominal_us) <= nominal_us * share;
}

bool within_marks(std::uint32_t duration_us, double mark_us, double fewest, double most) {
  return duration_us >= fewest * mark_us && duration_us <= most * mark_us;
}

double median_mark(std::span<const std::uint32_t> d) {
  std::vector<std::uint32_t> marks;
  for (std::size_t i = 2; i < d.size(); i += 2) marks.push_back(d[i]);
  std::nth_element(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(marks.size() / 2),
                   marks.end());
  return marks[marks.size() / 2];
}

bool looks_like(std::span<const std::uint32_t> d) {
  return near_share(d[1], kLeaderSpaceUs, kLeaderSpaceSpread);
}

Expected<IrFrame> decode(std::span<const std::uint32_t> d) {
  if (d.size() != kDurations) {
    return fail("expected 34 burst pairs (leader, 32 bits, stop), found " +
                std::to_string(d.size()) + " durations");
  }
  const double mark = median_mark(d);
  const std::string mark_text = us(static_cast<std::uint32_t>(std::lround(mark)));
  if (!near_share(static_cast<std::uint32_t>(mark), kNominalBitMarkUs, kBitMarkSpread)) {
    return fail("bit marks of about " + mark_text + ", expected about 560 µs");
  }
  if (!within_marks(d[0], mark, kShortLeaderFewest, kShortLeaderMost) &&
      !within_marks(d[0], mark, kLongLeaderFewest, kLongLeaderMost)) {
    return fail("leader mark " + us(d[0]) + ", expected about 8 or 16 bit marks (4500 or 9000 µs)");
  }
  if (!within_marks(d[1], mark, kShortLeaderFewest, kShortLeaderMost)) {
    return fail("leader space " + us(d[1]) + ", expected about 8 bit marks (4500 µs)");
  }
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t bit = 0; bit < 32; ++bit) {
    const std::uint32_t bit_mark = d[2 + 2 * bit];
    const std::uint32_t space = d[3 + 2 * bit];
    if (!near_share(bit_mark, mark, kTolerance)) {
      return fail("bit " + std::to_string(bit) + ": mark " + us(bit_mark) + ", expected about " +
                  mark_text + " like the other marks");
    }
    if (within_marks(space, mark, kOneSpaceFewest, kOneSpaceMost)) {
      bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | (1U << (bit % 8)));
    } else if (!within_marks(space, mark, kZeroSpaceFewest, kOneSpaceFewest)) {
      return fail("bit " + std::to_string(bit) + ": space " + us(space) +
                  " is neither a 0 (about one bit mark) nor a 1 (about three)");
    }
  }
  if (!near_share(d[66], mark, kTolerance)) {
    return fail("stop mark " + us(d[66]) + ", expected about " + mark_text);
  }
  if (d[67] < kLeadOutFewestMarks * mark) {
    return fail("lead-out " + us(d[67]) + " is too short to end a frame");
  }
  if (bytes[0] != bytes[1]) {
    return fail("the device byte is sent twice but reads " + hex_byte(bytes[0]) + " then " +
                hex_byte(bytes[1]));
  }
  if (bytes[3] != static_cast<std::uint8_t>(~bytes[2])) {
    return fail("command " + hex_byte(bytes[2]) + " is followed by " + hex_byte(bytes[3]) +
                ", not by its complement " + hex_byte(static_cast<std::uint8_t>(~bytes[2])));
  }
  return IrFrame{Samsung32Frame{bytes[0], bytes[2]}};
}

}  // namespace samsung32

namespace rc6 {

Error fail(const std::string& why) {
  return Error{"rc6 frame: " + why};
}

constexpr double kUnitUs = 16 / 36000.0 * 1e6;  // 16 periods of the 36 kHz carrier
constexpr int kMaxMergedUnits = 3;              // a double-width half and a normal one
constexpr std::size_t kHalves = 2 * (1 + 3 + 32) + 4;
constexpr int kLeaderSpaceUnits = 2;

// Manchester halves of one unit each after the leader; true is a mark. A start bit 0 begins
// with a space half, which merges into the leader space.
Expected<std::vector<bool>> halves_of(std::span<const std::uint32_t> d) {
  std::vector<bool> halves;
  halves.reserve(kHalves);
  for (std::size_t i = 1; i + 1 < d.size(); ++i) {
    const long units = std::lround(d[i] / kUnitUs);
    const long half_bits = i == 1 ? units - kLeaderSpaceUnits : units;
    const long fewest = i == 1 ? 0 : 1;
    if (half_bits < fewest || half_bits > kMaxMergedUnits ||
        !near(d[i], static_cast<double>(units) * kUnitUs)) {
      return fail("duration " + std::to_string(i + 1) + " (" + us(d[i]) +
                  ") is not 1, 2 or 3 half-bits of about 444 µs");
    }
    halves.insert(halves.end(), static_cast<std::size_t>(half_bits), i % 2 == 0);
  }
  // A last bit 1 ends in a space half, which merges into the lead-out.
  if (halves.size() == kHalves - 1) halves.push_back(false);
  if (halves.size() != kHalves) {
    return fail("expected " + std::to_string(kHalves) + " half-bits after the leader, found " +
                std::to_string(halves.size()));
  }
  return halves;
}

// The bit whose halves start at `first`, each `width` units long; a mark first is a 1.
Expected<bool> bit_at(const std::vector<bool>& halves, std::size_t first, std::size_t width,
                      const std::string& name) {
  const bool opening = halves[first];
  for (std::size_t i = 0; i < width; ++i) {
    if (halves[first + i] != opening || halves[first + width + i] == opening) {
      return fail(name + " has no change of level in its middle");
    }
  }
  return opening;
}

Expected<IrFrame> decode(std::span<const std::uint32_t> d) {
  if (d.size() % 2 != 0 || d.back() < 6 * kUnitUs) {
    return fail("the frame does not end with a lead-out space");
  }
  TRY_VALUE(halves, halves_of(d));

  std::size_t next = 0;
  auto read = [&](std::size_t width, const std::string& name) {
    auto bit = bit_at(halves, next, width, name);
    next += 2 * width;
    return bit;
  };
  const std::array<const char*, 4> header_names{"the start bit", "mode bit 1", "mode bit 2",
                                                "mode bit 3"};
  std::array<bool, 4> header{};
  for (std::size_t i = 0; i < header.size(); ++i) {
    TRY_VALUE(bit, read(1, header_names[i]));
    header[i] = bit;
  }
  if (!header[0]) return fail("the start bit is 0, expected 1");
  if (!header[1] || !header[2] || header[3]) return fail("the mode is not 6 (bits 110)");
  TRY(read(2, "the trailer bit"));

  Rc6Mode6Frame frame;
  for (std::size_t bit = 0; bit < 32; ++bit) {
    TRY_VALUE(value, read(1, "information bit " + std::to_string(bit)));
    auto& byte = frame.information[bit / 8];
    byte = static_cast<std::uint8_t>((byte << 1) | (value ? 1 : 0));
  }
  return IrFrame{frame};
}

}  // namespace rc6

}  // namespace

Expected<IrFrame> decode_ir_signal(const IrSignal& signal) {
  const std::vector<std::uint32_t>& d = signal.once.empty() ? signal.repeat : signal.once;
  if (d.size() < 2) return Error{"the signal has no frame: fewer than two durations"};
  const bool rc6_leader_space = near(d[1], 2 * rc6::kUnitUs) || near(d[1], 3 * rc6::kUnitUs);
  if (near(d[0], 6 * rc6::kUnitUs) && rc6_leader_space) return rc6::decode(d);
  if (samsung32::looks_like(d)) return samsung32::decode(d);
  return Error{"leader mark " + us(d[0]) + " and space " + us(d[1]) +
               " match neither Samsung32 (4500 or 9000 µs, then 4500 µs) nor RC6 (2667 µs, then "
               "889 µs)"};
}

std::string describe_frame(const IrFrame& frame) {
  if (const auto* samsung = std::get_if<Samsung32Frame>(&frame)) {
    return "samsung32 device=" + hex_byte(samsung->device) +
           " command=" + hex_byte(samsung->command);
  }
  std::string text = "rc6-6-32 information=";
  for (std::uint8_t byte : std::get<Rc6Mode6Frame>(frame).information) {
    if (text.back() != '=') text += ' ';
    text += hex_byte(byte);
  }
  return text;
}

}  // namespace tvremote
