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
// A receiver moves each duration by up to a fifth, so one mark may be that much off a median
// that is itself a little off.
constexpr double kMarkSpread = 0.4;
// For telling a frame apart from other protocols: the largest leader space of the catalogue's
// timing sets (5.5 ms) with a fifth more, and 2.25 ms (NEC's repeat code) kept out.
constexpr double kLeaderSpaceFewestUs = 2500, kLeaderSpaceMostUs = 7200;
// A leader mark of about 8 bit marks (4.5 ms) or 16 (the NEC-style 9 ms mark); its space about
// 8. Wide enough for either a fifth off a frame's bit mark that is itself a little off.
constexpr double kLeaderMarkFewest = 5, kLeaderMarkMost = 24;
constexpr double kLeaderSpaceFewest = 5, kLeaderSpaceMost = 13;
// A 0's space is about one bit mark, a 1's about three; the split lies between them.
constexpr double kZeroSpaceFewest = 0.4, kOneSpaceMost = 5;
constexpr double kSplitFewest = 1.3, kSplitMost = 2.4, kRepeatSplit = 1.6;
constexpr std::size_t kFewestOfEach = 8;  // the command and its complement hold 8 of each
constexpr double kLeadOutFewestMarks = 6;
constexpr std::size_t kBodyDurations = 2 * 33;          // 32 bits, stop mark and lead-out
constexpr std::size_t kDurations = 2 + kBodyDurations;  // with the leader
// A repeat burst: leader, one mark and space, stop mark and lead-out.
constexpr std::size_t kRepeatDurations = 6;

Error fail(const std::string& why) {
  return Error{"samsung32 frame: " + why};
}

bool near_share(std::uint32_t duration_us, double nominal_us, double share) {
  return std::abs(duration_us - nominal_us) <= nominal_us * share;
}

bool within_marks(std::uint32_t duration_us, double mark_us, double fewest, double most) {
  return duration_us >= fewest * mark_us && duration_us <= most * mark_us;
}

// The median of the marks from `first` on.
double median_mark(std::span<const std::uint32_t> d, std::size_t first) {
  std::vector<std::uint32_t> marks;
  for (std::size_t i = first; i < d.size(); i += 2) marks.push_back(d[i]);
  std::nth_element(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(marks.size() / 2),
                   marks.end());
  return marks[marks.size() / 2];
}

bool looks_like(std::span<const std::uint32_t> d) {
  return d[1] >= kLeaderSpaceFewestUs && d[1] <= kLeaderSpaceMostUs;
}

Expected<double> bit_mark_of(std::span<const std::uint32_t> d, std::size_t first) {
  const double mark = median_mark(d, first);
  if (!near_share(static_cast<std::uint32_t>(mark), kNominalBitMarkUs, kBitMarkSpread)) {
    return fail("bit marks of about " + us(static_cast<std::uint32_t>(std::lround(mark))) +
                ", expected about 560 µs");
  }
  return mark;
}

// Why the leader is none of a frame read against `mark`; empty when it is one.
std::string leader_fault(std::span<const std::uint32_t> d, double mark) {
  if (!within_marks(d[0], mark, kLeaderMarkFewest, kLeaderMarkMost)) {
    return "leader mark " + us(d[0]) + ", expected about 8 or 16 bit marks (4500 or 9000 µs)";
  }
  if (!within_marks(d[1], mark, kLeaderSpaceFewest, kLeaderSpaceMost)) {
    return "leader space " + us(d[1]) + ", expected about 8 bit marks (4500 µs)";
  }
  return {};
}

// The space that parts the 0s from the 1s of the 32 bits from `d[0]` on: in the widest gap
// between their spaces, so that a receiver's drift of both kinds moves the split with them.
double one_space_split(std::span<const std::uint32_t> d, double mark) {
  std::vector<std::uint32_t> spaces;
  for (std::size_t bit = 0; bit < 32; ++bit) spaces.push_back(d[1 + 2 * bit]);
  std::sort(spaces.begin(), spaces.end());
  double split = kRepeatSplit * mark;
  double widest = 0;
  for (std::size_t i = kFewestOfEach - 1; i + kFewestOfEach < spaces.size(); ++i) {
    const double gap = static_cast<double>(spaces[i + 1]) / std::max<std::uint32_t>(spaces[i], 1);
    if (gap > widest) {
      widest = gap;
      split = std::sqrt(static_cast<double>(spaces[i]) * spaces[i + 1]);
    }
  }
  return std::clamp(split, kSplitFewest * mark, kSplitMost * mark);
}

// The 32 bits, stop mark and lead-out that follow the leader.
Expected<IrFrame> decode_body(std::span<const std::uint32_t> d, double mark) {
  const std::string mark_text = us(static_cast<std::uint32_t>(std::lround(mark)));
  const double split = one_space_split(d, mark);
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t bit = 0; bit < 32; ++bit) {
    const std::uint32_t bit_mark = d[2 * bit];
    const std::uint32_t space = d[1 + 2 * bit];
    if (!near_share(bit_mark, mark, kMarkSpread)) {
      return fail("bit " + std::to_string(bit) + ": mark " + us(bit_mark) + ", expected about " +
                  mark_text + " like the other marks");
    }
    if (space >= split && space <= kOneSpaceMost * mark) {
      bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | (1U << (bit % 8)));
    } else if (space < kZeroSpaceFewest * mark || space >= split) {
      return fail("bit " + std::to_string(bit) + ": space " + us(space) +
                  " is neither a 0 (about one bit mark) nor a 1 (about three)");
    }
  }
  if (!near_share(d[64], mark, kMarkSpread)) {
    return fail("stop mark " + us(d[64]) + ", expected about " + mark_text);
  }
  if (d[65] < kLeadOutFewestMarks * mark) {
    return fail("lead-out " + us(d[65]) + " is too short to end a frame");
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

Expected<IrFrame> decode(std::span<const std::uint32_t> d) {
  if (d.size() != kDurations) {
    return fail("expected 34 burst pairs (leader, 32 bits, stop), found " +
                std::to_string(d.size()) + " durations");
  }
  const Expected<double> mark = bit_mark_of(d, 2);
  if (!mark) return Error{mark.error()};
  if (std::string fault = leader_fault(d, *mark); !fault.empty()) return fail(fault);
  return decode_body(d.subspan(2), *mark);
}

// A frame whose leader the receiver did not hear: it starts at the first bit.
Expected<IrFrame> decode_without_leader(std::span<const std::uint32_t> d) {
  if (d.size() != kBodyDurations) return fail("not a frame without its leader");
  const Expected<double> mark = bit_mark_of(d, 0);
  if (!mark) return Error{mark.error()};
  return decode_body(d, *mark);
}

bool is_repeat_burst(std::span<const std::uint32_t> d) {
  if (d.size() != kRepeatDurations || !looks_like(d)) return false;
  const double mark = (d[2] + d[4]) / 2.0;
  return near_share(static_cast<std::uint32_t>(mark), kNominalBitMarkUs, kBitMarkSpread) &&
         leader_fault(d, mark).empty() &&
         within_marks(d[3], mark, kZeroSpaceFewest, kRepeatSplit) &&
         d[5] >= kLeadOutFewestMarks * mark;
}

}  // namespace samsung32

namespace rc6 {

Error fail(const std::string& why) {
  return Error{"rc6 frame: " + why};
}

constexpr double kUnitUs = 16 / 36000.0 * 1e6;  // 16 periods of the 36 kHz carrier
constexpr double kUnitSpread = 0.3;             // of a frame's unit from the nominal one
constexpr int kMaxMergedUnits = 3;              // a double-width half and a normal one
constexpr std::size_t kHalves = 2 * (1 + 3 + 32) + 4;
constexpr int kLeaderMarkUnits = 6;
constexpr int kLeaderSpaceUnits = 2;
constexpr double kLeaderSpread = 0.25;  // for telling the leader apart from other protocols
// Of a duration from its whole number of units: a receiver's fifth either way, and a little of
// the frame's own unit being off.
constexpr double kLowestShare = 0.72, kHighestShare = 1.32;
// Two readings of a duration a fifth off (2.4 units: 2 long or 3 short) are both tried; a
// signal that is no frame at all gives up after this many steps.
constexpr int kMostSearchSteps = 4096;

// Where a frame's durations start, and what they hold before the first half-bit.
enum class Opening {
  Leader,      // the leader mark, then the leader space and the start bit's space half (if any)
  LeaderLost,  // the start bit's mark: the receiver missed the leader
};

// The frame's own unit: the durations before the lead-out span the half-bits (the last space
// half may merge into the lead-out) and the leader, so their sum tells it closely, however much
// each one strays.
double unit_of(std::span<const std::uint32_t> d, Opening opening) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < d.size(); ++i) sum += d[i];
  const double units = static_cast<double>(kHalves) - 0.5 +
                       (opening == Opening::Leader ? kLeaderMarkUnits + kLeaderSpaceUnits : 0);
  return sum / units;
}

// The numbers of half-bits that duration `i` may stand for, the likeliest first.
std::vector<int> readings(std::uint32_t duration, double unit, std::size_t i, Opening opening) {
  const bool leader_space = opening == Opening::Leader && i == 1;
  const int before = leader_space ? kLeaderSpaceUnits : 0;
  std::vector<std::pair<double, int>> found;
  for (int halves = leader_space ? 0 : 1; halves <= kMaxMergedUnits; ++halves) {
    const double share = duration / ((before + halves) * unit);
    if (share >= kLowestShare && share <= kHighestShare)
      found.emplace_back(std::abs(std::log(share)), halves);
  }
  std::sort(found.begin(), found.end());
  std::vector<int> halves;
  halves.reserve(found.size());
  for (const auto& [distance, count] : found) halves.push_back(count);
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

// The start bit, three mode bits, the double-width trailer and 32 information bits.
struct BitLayout {
  std::size_t first;
  std::size_t width;
};
std::vector<BitLayout> bit_layout() {
  std::vector<BitLayout> layout;
  std::size_t first = 0;
  for (std::size_t bit = 0; bit < 1 + 3 + 1 + 32; ++bit) {
    const std::size_t width = bit == 4 ? 2 : 1;
    layout.push_back({first, width});
    first += 2 * width;
  }
  return layout;
}

std::string bit_name(std::size_t bit) {
  static const std::array<const char*, 5> kHeader{"the start bit", "mode bit 1", "mode bit 2",
                                                  "mode bit 3", "the trailer bit"};
  return bit < kHeader.size() ? kHeader[bit] : "information bit " + std::to_string(bit - 5);
}

Expected<IrFrame> frame_of(const std::vector<bool>& halves) {
  Rc6Mode6Frame frame;
  const std::vector<BitLayout> layout = bit_layout();
  for (std::size_t bit = 0; bit < layout.size(); ++bit) {
    auto value = bit_at(halves, layout[bit].first, layout[bit].width, bit_name(bit));
    if (!value) return Error{value.error()};
    if (bit == 0 && !*value) return fail("the start bit is 0, expected 1");
    if (bit >= 1 && bit <= 3 && *value != (bit != 3)) return fail("the mode is not 6 (bits 110)");
    if (bit < 5) continue;
    auto& byte = frame.information[(bit - 5) / 8];
    byte = static_cast<std::uint8_t>((byte << 1) | (*value ? 1 : 0));
  }
  return IrFrame{frame};
}

// Whether the bits whose halves are all in `halves` are those of a mode 6 frame.
bool prefix_fits(const std::vector<bool>& halves) {
  const std::vector<BitLayout> layout = bit_layout();
  for (std::size_t bit = 0; bit < layout.size(); ++bit) {
    if (layout[bit].first + 2 * layout[bit].width > halves.size()) break;
    auto value = bit_at(halves, layout[bit].first, layout[bit].width, bit_name(bit));
    if (!value || (bit == 0 && !*value) || (bit >= 1 && bit <= 3 && *value != (bit != 3)))
      return false;
  }
  return true;
}

struct Reading {
  std::span<const std::uint32_t> d;
  double unit;
  Opening opening;
  int steps = 0;
};

// Manchester halves of one unit each after the leader; true is a mark. A start bit 0 begins
// with a space half, which merges into the leader space. Each duration as its likeliest number
// of half-bits, so that a frame that is none says where it breaks.
Expected<std::vector<bool>> likeliest_halves(const Reading& r) {
  std::vector<bool> halves;
  const std::size_t first = r.opening == Opening::Leader ? 1 : 0;
  for (std::size_t i = first; i + 1 < r.d.size(); ++i) {
    const std::vector<int> counts = readings(r.d[i], r.unit, i, r.opening);
    if (counts.empty()) {
      return fail("duration " + std::to_string(i + 1) + " (" + us(r.d[i]) +
                  ") is not 1, 2 or 3 half-bits of about 444 µs");
    }
    halves.insert(halves.end(), static_cast<std::size_t>(counts.front()), i % 2 == 0);
  }
  // A last bit 1 ends in a space half, which merges into the lead-out.
  if (halves.size() == kHalves - 1) halves.push_back(false);
  if (halves.size() != kHalves) {
    return fail("expected " + std::to_string(kHalves) + " half-bits after the leader, found " +
                std::to_string(halves.size()));
  }
  return halves;
}

// Tries the other readings of durations that lie between two numbers of half-bits, keeping
// only those that go on making a mode 6 frame.
bool search(Reading& r, std::size_t i, std::vector<bool>& halves) {
  if (++r.steps > kMostSearchSteps) return false;
  if (i + 1 == r.d.size()) {
    if (halves.size() == kHalves - 1) halves.push_back(false);
    return halves.size() == kHalves && frame_of(halves).ok();
  }
  for (const int count : readings(r.d[i], r.unit, i, r.opening)) {
    const std::size_t before = halves.size();
    halves.insert(halves.end(), static_cast<std::size_t>(count), i % 2 == 0);
    if (halves.size() <= kHalves && prefix_fits(halves) && search(r, i + 1, halves)) return true;
    halves.resize(before);
  }
  return false;
}

Expected<IrFrame> decode(std::span<const std::uint32_t> d, Opening opening) {
  if (d.size() % 2 != 0 || d.back() < 6 * kUnitUs) {
    return fail("the frame does not end with a lead-out space");
  }
  Reading reading{d, unit_of(d, opening), opening};
  if (std::abs(reading.unit - kUnitUs) > kUnitUs * kUnitSpread) {
    return fail("half-bits of about " + us(static_cast<std::uint32_t>(std::lround(reading.unit))) +
                ", expected about 444 µs");
  }
  auto halves = likeliest_halves(reading);
  if (halves) {
    auto frame = frame_of(*halves);
    if (frame) return frame;
    halves = Error{frame.error()};
  }
  std::vector<bool> searched;
  searched.reserve(kHalves);
  const std::size_t first = opening == Opening::Leader ? 1 : 0;
  if (search(reading, first, searched)) return frame_of(searched);
  return Error{halves.error()};
}

bool has_leader(std::span<const std::uint32_t> d) {
  const double mark_units = d[0] / kUnitUs, space_units = d[1] / kUnitUs;
  return std::abs(mark_units - kLeaderMarkUnits) <= kLeaderMarkUnits * kLeaderSpread &&
         space_units >= kLeaderSpaceUnits * (1 - kLeaderSpread) &&
         space_units <= (kLeaderSpaceUnits + 1) * (1 + kLeaderSpread);
}

}  // namespace rc6

}  // namespace

Expected<IrFrame> decode_ir_signal(const IrSignal& signal) {
  const std::vector<std::uint32_t>& d = signal.once.empty() ? signal.repeat : signal.once;
  if (d.size() < 2) return Error{"the signal has no frame: fewer than two durations"};
  if (rc6::has_leader(d)) return rc6::decode(d, rc6::Opening::Leader);
  if (samsung32::looks_like(d)) return samsung32::decode(d);
  // Receivers often miss the leader while their gain settles.
  if (auto frame = samsung32::decode_without_leader(d)) return frame;
  if (auto frame = rc6::decode(d, rc6::Opening::LeaderLost)) return frame;
  return Error{"leader mark " + us(d[0]) + " and space " + us(d[1]) +
               " match neither Samsung32 (4500 or 9000 µs, then 4500 µs) nor RC6 (2667 µs, then "
               "889 µs), and the rest is no frame of either whose leader was lost"};
}

bool is_repeat_burst(const std::vector<std::uint32_t>& durations) {
  return durations.size() >= 2 && samsung32::is_repeat_burst(durations);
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
