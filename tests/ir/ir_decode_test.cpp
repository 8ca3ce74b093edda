/*
 * Checks decode_ir_signal by comparing one line of text per frame: describe_frame's text on
 * success, or the error after "error: ". Samsung32 frames start from one nominal frame that each
 * table case damages in place, while RC6 frames are assembled half-bit by half-bit and then turned
 * into mark and space durations. Both kinds end up in an IrSignal, mostly as its repeat sequence,
 * and pass through decoded(). Durations alternate from a mark at index 0, so even indexes are
 * marks and odd ones spaces, which the index arithmetic in the cases relies on.
 */
#include "ir/ir_decode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tvremote {
namespace {

using ::testing::HasSubstr;
using Durations = std::vector<std::uint32_t>;

// A Samsung32 frame at the protocol's nominal timing, in µs.
Durations samsung32_frame(std::uint8_t device, std::uint8_t command) {
  // The full frame has 68 durations, or 34 pairs: the leader, 32 bits of one mark and one space
  // each, and the stop mark with its lead-out. The cases below index into this layout, for example
  // d[66] for the stop mark and d[67] for the lead-out.
  Durations d{4500, 4500};
  // The complement needs the cast because ~ widens the byte to int: for command 04 it gives FB
  // once cut back to eight bits.
  for (std::uint8_t byte : {device, device, command, static_cast<std::uint8_t>(~command)}) {
    // Bits go out lowest first, so device 07 is sent as 1 1 1 0 0 0 0 0. The mark is the same for
    // both values; the space alone tells a 1 from a 0.
    for (int bit = 0; bit < 8; ++bit) {
      d.push_back(560);
      d.push_back(((byte >> bit) & 1) != 0 ? 1690 : 560);
    }
  }
  d.push_back(560);
  d.push_back(45000);
  return d;
}

// Rounds to the nearest whole µs, so 560 at 1.4 gives the 784 that one of the expected messages
// quotes.
std::uint32_t scaled(std::uint32_t duration, double factor) {
  return static_cast<std::uint32_t>(std::lround(duration * factor));
}

// Bits of a Samsung32 frame start at duration 2; bit n's space is duration 3 + 2n.
constexpr std::size_t kBitSpace = 3;

// Folds both outcomes into one string, so a table can hold a successful reading and an error in
// the same column.
std::string decoded(const IrSignal& signal) {
  const auto frame = decode_ir_signal(signal);
  return frame ? describe_frame(*frame) : "error: " + frame.error();
}

TEST(IrDecode, Samsung32AcceptsTheSpreadOfRealRemotesAndRejectsBrokenFrames) {
  struct Case {
    std::string name;
    // Edits a fresh nominal frame in place; it may also change the length, as the cases with a
    // lost leader or stop pair do.
    std::function<void(Durations&)> change;
    std::string result;
  };
  const std::string ok = "samsung32 device=07 command=04";
  // Bits are numbered through the whole frame, so bit 8 is the lowest of the second device byte
  // and bit 24 the lowest of the complement. Shortening their spaces to 560 turns a 1 into a 0: 07
  // reads as 06 and FB as FA. Losing the leader and losing the stop pair both leave 66 durations,
  // but only the first is accepted.
  const Case cases[] = {
      {"nominal", [](Durations&) {}, ok},
      {"all 20 % short",
       [](Durations& d) {
         for (auto& x : d) x = scaled(x, 0.8);
       },
       ok},
      {"all 20 % long",
       [](Durations& d) {
         for (auto& x : d) x = scaled(x, 1.2);
       },
       ok},
      {"9 ms leader mark", [](Durations& d) { d[0] = 9000; }, ok},
      {"bit marks 30 % long, read against themselves",
       [](Durations& d) {
         // Starting at 2 and stepping by 2 touches the bit marks and the stop mark but leaves the
         // leader and all spaces as they were. The marks become 728 µs and are still accepted.
         for (std::size_t i = 2; i < d.size(); i += 2) d[i] = scaled(d[i], 1.3);
       },
       ok},
      {"bit marks 40 % long",
       [](Durations& d) {
         for (std::size_t i = 2; i < d.size(); i += 2) d[i] = scaled(d[i], 1.4);
       },
       "error: samsung32 frame: bit marks of about 784 µs, expected about 560 µs"},
      {"one bit mark 30 % off the others, as a receiver may hear it",
       [](Durations& d) { d[2] = scaled(d[2], 1.3); }, ok},
      {"one bit mark half again as long as the others",
       [](Durations& d) { d[2] = scaled(d[2], 1.5); },
       "error: samsung32 frame: bit 0: mark 840 µs, expected about 560 µs like the other marks"},
      {"a space longer than a 1", [](Durations& d) { d[kBitSpace + 2 * 3] = 3200; },
       "error: samsung32 frame: bit 3: space 3200 µs is neither a 0"},
      {"a space shorter than a 0", [](Durations& d) { d[kBitSpace + 2 * 3] = 200; },
       "error: samsung32 frame: bit 3: space 200 µs is neither a 0"},
      {"leader mark of 2 ms", [](Durations& d) { d[0] = 2000; },
       "error: samsung32 frame: leader mark 2000 µs"},
      {"leader lost", [](Durations& d) { d.erase(d.begin(), d.begin() + 2); }, ok},
      {"second device byte differs", [](Durations& d) { d[kBitSpace + 2 * 8] = 560; },
       "error: samsung32 frame: the device byte is sent twice but reads 07 then 06"},
      {"complement does not match", [](Durations& d) { d[kBitSpace + 2 * 24] = 560; },
       "error: samsung32 frame: command 04 is followed by FA, not by its complement FB"},
      {"stop pair missing", [](Durations& d) { d.resize(d.size() - 2); },
       "error: samsung32 frame: expected 34 burst pairs (leader, 32 bits, stop), found 66"},
      {"stop mark too long", [](Durations& d) { d[66] = 1000; },
       "error: samsung32 frame: stop mark 1000 µs"},
      {"no lead-out gap", [](Durations& d) { d[67] = 560; },
       "error: samsung32 frame: lead-out 560 µs is too short"},
      {"unknown leader",
       [](Durations& d) {
         // Both leader durations have to change to make the leader unknown. With only the mark
         // wrong and the 4500 µs space kept, as in the 2 ms case, the error still speaks of a
         // samsung32 frame.
         d[0] = 1000;
         d[1] = 1000;
       },
       "error: leader mark 1000 µs and space 1000 µs match neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one case's damage does not carry over into the next.
    Durations frame = samsung32_frame(0x07, 0x04);
    c.change(frame);
    EXPECT_THAT(decoded(IrSignal{38029, {}, frame}), HasSubstr(c.result));
  }
}

// RC6 mode 6 frames built from half-bits of one unit each; true is a mark.
struct Rc6Builder {
  std::vector<bool> halves;

  // A 1 is a mark then a space, a 0 a space then a mark. The trailer bit has halves twice as long,
  // hence the width.
  Rc6Builder& bit(bool one, int width = 1) {
    halves.insert(halves.end(), static_cast<std::size_t>(width), one);
    halves.insert(halves.end(), static_cast<std::size_t>(width), !one);
    return *this;
  }
  // The start bit, three mode bits with the highest first (1 1 0 is 6) and the double-width
  // trailer take 2 + 6 + 4 = 12 half-bits. The 32 information bits add 64, which gives the 76 that
  // the decoder's message expects.
  Rc6Builder& header(bool start = true, std::array<bool, 3> mode = {true, true, false}) {
    bit(start);
    for (bool m : mode) bit(m);
    return bit(false, 2);
  }
  // Sends the highest bit first, the reverse of Samsung32. A smaller count drops the lowest bits:
  // 7 bits of 0x66 send 0 1 1 0 0 1 1.
  Rc6Builder& byte(std::uint8_t value, int bits = 8) {
    for (int i = 7; i > 7 - bits; --i) bit(((value >> i) & 1) != 0);
    return *this;
  }
  Rc6Builder& bytes(std::array<std::uint8_t, 4> values) {
    for (std::uint8_t value : values) byte(value);
    return *this;
  }
  // Leader, the halves with neighbours of one level merged, and a 70 ms lead-out that takes a
  // trailing space half.
  Durations durations(double unit_us = 444.4) const {
    // The leader is six units of mark and two of space. A start bit of 0 begins with a space, so
    // it lengthens the leader's space to three units.
    std::vector<int> units{6, 2};
    for (std::size_t i = 0; i < halves.size(); ++i) {
      // Runs alternate from a mark, so an odd number of runs means that the last one is a mark.
      const bool mark = units.size() % 2 == 1;  // the level of the last run
      if (halves[i] == mark) {
        ++units.back();
      } else {
        units.push_back(1);
      }
    }
    // An even count means the last run is a space, which the lead-out replaces; keeping it would
    // put two spaces side by side and break the alternation. This is why the 31-bit case reports
    // 73 and not 74 half-bits: its last bit is a 1, whose space half goes into the lead-out.
    if (units.size() % 2 == 0) units.pop_back();
    Durations d;
    // Scaling 1 by the product rounds once per run, so two units of 444.4 µs give 889 and not 2 ×
    // 444 = 888.
    for (int u : units) d.push_back(scaled(1, unit_us * u));
    d.push_back(70000);
    return d;
  }
};

TEST(IrDecode, Rc6Mode6ReadsItsInformationBytesAndRejectsBrokenFrames) {
  struct Case {
    std::string name;
    Durations frame;
    std::string result;
  };
  const Case cases[] = {
      {"last bit 0", Rc6Builder{}.header().bytes({0x80, 0x41, 0x27, 0x66}).durations(),
       "rc6-6-32 information=80 41 27 66"},
      {"last bit 1", Rc6Builder{}.header().bytes({0x80, 0x41, 0xA7, 0xCD}).durations(),
       "rc6-6-32 information=80 41 A7 CD"},
      {"unit 15 % short", Rc6Builder{}.header().bytes({0x12, 0x34, 0x56, 0x78}).durations(378),
       "rc6-6-32 information=12 34 56 78"},
      {"unit 15 % long", Rc6Builder{}.header().bytes({0x12, 0x34, 0x56, 0x78}).durations(511),
       "rc6-6-32 information=12 34 56 78"},
      {"toggled trailer",
       Rc6Builder{}
           .bit(true)
           .bit(true)
           .bit(true)
           .bit(false)
           .bit(true, 2)
           .bytes({1, 2, 3, 4})
           .durations(),
       "rc6-6-32 information=01 02 03 04"},
      {"start bit 0", Rc6Builder{}.header(false).bytes({0x80, 0x41, 0x27, 0x66}).durations(),
       "error: rc6 frame: the start bit is 0, expected 1"},
      {"mode 0",
       Rc6Builder{}.header(true, {false, false, false}).bytes({0x80, 0x41, 0x27, 0x66}).durations(),
       "error: rc6 frame: the mode is not 6"},
      {"31 information bits",
       Rc6Builder{}.header().byte(0x80).byte(0x41).byte(0x27).byte(0x66, 7).durations(),
       "error: rc6 frame: expected 76 half-bits after the leader, found 73"},
      {"no change in the middle of a bit",
       [] {
         Rc6Builder b;
         b.header().bytes({0x80, 0x41, 0x27, 0x66});
         // Skips the 12 header half-bits and five whole bits, then makes the second half of
         // information bit 5 equal to its first. In 0x80 that bit is a 0, so its two space halves
         // join the space of the next 0 into a run of three, a length the decoder accepts; the
         // fault shows only when the bits are read.
         b.halves[12 + 2 * 5 + 1] = b.halves[12 + 2 * 5];
         return b.durations();
       }(),
       "error: rc6 frame: information bit 5 has no change of level in its middle"},
      {"a run of five half-bits",
       [] {
         Durations d = Rc6Builder{}.header().bytes({0x80, 0x41, 0x27, 0x66}).durations();
         // Five units of 444.4 µs. The message counts durations from 1, so index 10 is duration
         // 11.
         d[10] = 2222;
         return d;
       }(),
       "error: rc6 frame: duration 11 (2222 µs) is not 1, 2 or 3 half-bits"},
      {"no lead-out",
       [] {
         Durations d = Rc6Builder{}.header().bytes({0x80, 0x41, 0x27, 0x66}).durations();
         // The last bit of 0x66 is a 0 and ends on a mark, so without the lead-out the frame ends
         // on that mark.
         d.pop_back();
         return d;
       }(),
       "error: rc6 frame: the frame does not end with a lead-out space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(decoded(IrSignal{36045, {}, c.frame}), HasSubstr(c.result));
  }
}

TEST(IrDecode, ReadsTheOnceSequenceWhenThereIsOne) {
  const Durations frame = samsung32_frame(0x05, 0x3D);
  // These six durations are no complete frame, so the first check below fails if the repeat
  // sequence is read while a once sequence exists.
  const Durations repeat_pairs{4500, 4500, 560, 560, 560, 96000};
  EXPECT_EQ(decoded(IrSignal{38029, frame, repeat_pairs}), "samsung32 device=05 command=3D");
  EXPECT_EQ(decoded(IrSignal{38029, {}, frame}), "samsung32 device=05 command=3D");
  EXPECT_THAT(decoded(IrSignal{38029, {}, {}}), HasSubstr("the signal has no frame"));
}

}  // namespace
}  // namespace tvremote
