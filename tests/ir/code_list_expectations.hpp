/*
 * Builds, at compile time, a table of what each catalogue key should decode to and how its text
 * should be written, for one or two models. kSetLooks describes the shared timing sets; from_set()
 * turns a set number and a command into a Want, while rc6() and irregular() build one without a
 * set. same(), pair() and single() then wrap one or two of these into a KeyRow, and kKeyRows lists
 * the rows in field order. Because the tables are constexpr, a set number out of range stops the
 * build and does not surface in a test run.
 */
#pragma once

// What the catalogue must hold, key by key, written down apart from the catalogue's own tables
// so that a wrong row there shows up.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tvremote::catalogue_test {

// Matters only for the hex digits A to F. With kUpperCarrier a carrier word such as 006D keeps its
// capital while letters in the other words are small; sets T5, T18, T21 and T22 are written that
// way.
enum class Case { kUpper, kLower, kUpperCarrier };  // kUpperCarrier: only the carrier upper
// Says which parts a code has: a repeated part, a part sent once, or both. Among the timing sets
// only T18 uses kOnce and only T3 and T27 use kOnceRepeat; the others use kRepeat.
enum class Layout { kRepeat, kOnce, kOnceRepeat };
// Selects which fields of a Want carry meaning. A kTimingSet entry leads to durations through its
// set number; kRc6 and kIrregular entries name no set, so this table holds no durations to expect
// for them.
enum class Kind { kTimingSet, kRc6, kIrregular };

// The six durations of a timing set, in carrier periods.
struct SetDurations {
  // Kept apart from leader_space because the two are not equal in all sets. T1 has 170 and 170
  // periods, but T10 has 347 and 173, and T3 differs by a single period, 169 and 168.
  std::uint16_t leader_mark;
  std::uint16_t leader_space;
  // Shared by zeros and ones, so only the space after it tells them apart. In T1 a zero lasts 20 +
  // 20 = 40 periods and a one 20 + 63 = 83.
  std::uint16_t bit_mark;
  // Often equal to bit_mark but not derived from it: T6 has a mark of 23 periods and a zero space
  // of 19.
  std::uint16_t zero_space;
  // Roughly three times the zero space, as 63 against 20 in T1, which leaves a wide gap between
  // the two bit values.
  std::uint16_t one_space;
  // Can be the only difference between sets: T8, T14 and T16 agree in everything else and end in
  // 1779, 1778 and 1777 periods. A comparison that allowed even one period of tolerance could not
  // tell them apart.
  std::uint16_t lead_out;
};

// How the entries of each timing set are written.
struct SetLook {
  // Part of what identifies a set, and not the same for all: T4, T7 and T10 have 0x006C, T13 has
  // 0x006E and the rest have 0x006D.
  std::uint16_t carrier_word;
  Layout layout;
  // Can be all that separates two sets: T15 and T21 have the same carrier, layout and durations,
  // and differ only in kUpper against kUpperCarrier. Merging them by their numbers would lose the
  // expected spelling.
  Case letter_case;
  // Not copied into a Want by from_set(). Code that needs the durations for an entry goes back to
  // kSetLooks with timing_set - 1 as the index.
  SetDurations durations;
};

// clang-format off
inline constexpr std::array<SetLook, 27> kSetLooks{{
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AA, 0x00AA, 0x0014, 0x0014, 0x003F, 0x0706}},  // T1
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AA, 0x00AA, 0x0014, 0x0014, 0x003F, 0x070A}},  // T2
    {0x006D, Layout::kOnceRepeat, Case::kLower, {0x00A9, 0x00A8, 0x0015, 0x0015, 0x003F, 0x0702}},  // T3
    {0x006C, Layout::kRepeat, Case::kUpper, {0x00AD, 0x00AD, 0x0016, 0x0016, 0x0041, 0x06FB}},  // T4
    {0x006D, Layout::kRepeat, Case::kUpperCarrier, {0x00AC, 0x00AC, 0x0016, 0x0015, 0x0040, 0x071C}},  // T5
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AC, 0x00AC, 0x0017, 0x0013, 0x003E, 0x0746}},  // T6
    {0x006C, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0016, 0x0016, 0x0040, 0x0700}},  // T7
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F3}},  // T8
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0015, 0x0015, 0x0041, 0x0700}},  // T9
    {0x006C, Layout::kRepeat, Case::kUpper, {0x015B, 0x00AD, 0x0016, 0x0016, 0x0041, 0x064D}},  // T10
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AC, 0x00AB, 0x0015, 0x0016, 0x0041, 0x0689}},  // T11
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AA, 0x00AA, 0x0014, 0x0014, 0x003F, 0x0708}},  // T12
    {0x006E, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F0}},  // T13
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F2}},  // T14
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AC, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0689}},  // T15
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06F1}},  // T16
    {0x006D, Layout::kRepeat, Case::kUpper, {0x0157, 0x00AC, 0x0015, 0x0016, 0x0041, 0x0689}},  // T17
    {0x006D, Layout::kOnce, Case::kUpperCarrier, {0x00AD, 0x00AD, 0x0015, 0x0015, 0x0041, 0x0728}},  // T18
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00A9, 0x00A9, 0x0014, 0x0014, 0x003F, 0x0705}},  // T19
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x06FE}},  // T20
    {0x006D, Layout::kRepeat, Case::kUpperCarrier, {0x00AC, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0689}},  // T21
    {0x006D, Layout::kRepeat, Case::kUpperCarrier, {0x00AC, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0680}},  // T22
    {0x006D, Layout::kRepeat, Case::kUpper, {0x0157, 0x00AC, 0x0015, 0x0015, 0x0040, 0x0689}},  // T23
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AB, 0x00AB, 0x0014, 0x0014, 0x0040, 0x0715}},  // T24
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00D1, 0x00D1, 0x0019, 0x0019, 0x004D, 0x08B1}},  // T25
    {0x006D, Layout::kRepeat, Case::kUpper, {0x00AA, 0x00AA, 0x0014, 0x0014, 0x0040, 0x06F9}},  // T26
    {0x006D, Layout::kOnceRepeat, Case::kLower, {0x00A9, 0x00A8, 0x0015, 0x0015, 0x003F, 0x0703}},  // T27
}};
// clang-format on

// One entry: what it decodes to and how it is written.
struct Want {
  // Read this first: the builders below fill fields that do not apply with 0, so a 0 in timing_set
  // or model_bit can mean "not used".
  Kind kind;
  // Counts from 1, matching the T1 to T27 notes in kSetLooks, while the array counts from 0. The 0
  // in other kinds is no set at all and must not be used to look one up.
  int timing_set;  // kTimingSet only
  // from_set() fills in 0x07 and rc6() fills in 0. Irregular rows give their own, for example 0x05
  // for CMD_TV_AUDIO and 0x07 for CMD_TV_PLAY.
  std::uint8_t device;
  // Not unique among keys, so it cannot be turned back into one. CMD_TV_MENU_HOME and CMD_TV_HUB
  // both expect set 4 with 0x79, and CMD_TV_CONTENT has the same command in set 1.
  std::uint8_t command;
  // In the RC6 rows this is 0 for model 1 and 1 for model 2, and it is the only field in which
  // their two entries differ.
  int model_bit;  // RC6 only
  // This and the two fields after it describe how the entry is written. They are held here for all
  // kinds, so a check of the text's form need not ask which kind it has.
  std::uint16_t carrier_word;
  Layout layout;
  Case letter_case;
};

// Takes the written form from the set and only the command from the caller. For example,
// from_set(5, 0x25) reads kSetLooks[4] and gives device 0x07, command 0x25, carrier 0x006D,
// kRepeat and kUpperCarrier.
constexpr Want from_set(int set, std::uint8_t command) {
  // A set is known by its position alone, so a row put in the middle of kSetLooks would shift the
  // meaning of each later number. at() checks the range: 28 gives index 27, past the end, and 0
  // wraps to a huge index, so both are refused.
  const SetLook& look = kSetLooks.at(static_cast<std::size_t>(set - 1));
  // The device is fixed at 0x07 for timing-set entries; a code for another device has to be
  // described with irregular().
  return {Kind::kTimingSet, set, 0x07, command, 0, look.carrier_word, look.layout,
          look.letter_case};
}
// The RC6 rows share one carrier word, layout and letter case, so a row states only its command
// and model bit. rc6(0x66, 0) and rc6(0x66, 1) are the two models' entries for CMD_TV_ACT.
constexpr Want rc6(std::uint8_t command, int model_bit) {
  return {Kind::kRc6, 0, 0, command, model_bit, 0x0073, Layout::kRepeat, Case::kUpper};
}
// Nothing is looked up here, so the row itself has to state the device, the carrier and the
// written form. The last two parameters come in the opposite order to the fields of Want; as they
// are different enum class types, swapping them in a call does not compile.
constexpr Want irregular(std::uint8_t device, std::uint8_t command, std::uint16_t carrier_word,
                         Case letter_case, Layout layout) {
  // Set number and model bit are both 0 because neither applies to this kind.
  return {Kind::kIrregular, 0, device, command, 0, carrier_word, layout, letter_case};
}

// One catalogue key with the entry expected for each model. The size given for kKeyRows has to be
// kept equal to the number of rows: a row too many does not compile, but a row too few does, and
// leaves a row with an empty key at the end.
struct KeyRow {
  // A view that does not own its text. The rows pass string literals, which live as long as the
  // program, so the view stays valid.
  std::string_view key;
  Want model1;
  // Empty when the key has an entry for model 1 alone, as for CMD_TV_MENU and CMD_TV_PHOTOS, so
  // test it before reading it.
  std::optional<Want> model2;
  // Stronger than equal Wants: it expects the two models' texts themselves to match. It is also
  // false when there is no second entry, so false alone does not mean that two different texts
  // exist.
  bool same_text;
};

// Stores the one entry for both models, so a check that walks model by model needs no special case
// for shared keys.
constexpr KeyRow same(std::string_view key, Want both) {
  return {key, both, both, true};
}
// The two entries may differ in command as well as in form. CMD_TV_MUTE has 0x0F in set 4 and in
// set 5, while CMD_TV_TOOLS has 0x1A in set 4 and 0x4B in set 1. The arguments are not compared:
// same_text is false whatever is passed, so a key whose texts match belongs in same().
constexpr KeyRow pair(std::string_view key, Want model1, Want model2) {
  return {key, model1, model2, false};
}
// Leaves model2 empty instead of repeating model 1, which keeps a key without a second entry
// distinct from one whose two entries are equal.
constexpr KeyRow single(std::string_view key, Want model1) {
  return {key, model1, std::nullopt, false};
}

// In the catalogue's field order.
inline constexpr std::array<KeyRow, 212> kKeyRows{{
    same("CMD_TV_CONTENT", from_set(1, 0x79)),
    same("CMD_TV_DIGIT_SEPARATOR", from_set(1, 0x23)),
    same("CMD_TV_DMA", from_set(1, 0x63)),
    same("CMD_TV_E_MODE", from_set(1, 0x94)),
    same("CMD_TV_MTS_SAP", from_set(2, 0x00)),
    same("CMD_TV_SRS", from_set(2, 0x6E)),
    same("CMD_TV_SLEEP", from_set(2, 0x03)),
    same("CMD_TV_ACCESSIBILITY", from_set(4, 0x59)),
    same("CMD_TV_AMBIENT_MODE", from_set(4, 0xF6)),
    same("CMD_TV_APP_YOUTUBE", from_set(4, 0xFA)),
    same("CMD_TV_AUTO_PROGRAM", from_set(4, 0x3A)),
    same("CMD_TV_EXIT_APP", from_set(4, 0x76)),
    same("CMD_TV_EXTRA", from_set(4, 0xAF)),
    same("CMD_TV_HELP", from_set(4, 0x3F)),
    same("CMD_TV_INPUT_AMAZON_PRIME", from_set(4, 0xF4)),
    same("CMD_TV_INPUT_AV3", from_set(4, 0xEC)),
    same("CMD_TV_INPUT_DTV", from_set(4, 0x43)),
    same("CMD_TV_INPUT_GAME", from_set(4, 0x40)),
    same("CMD_TV_INPUT_PC1", from_set(4, 0x69)),
    same("CMD_TV_INPUT_PC2", from_set(4, 0xD8)),
    same("CMD_TV_INPUT_SHAHID", from_set(4, 0xCD)),
    same("CMD_TV_INPUT_TV_PLUS", from_set(4, 0xB4)),
    same("CMD_TV_INPUT_USB", from_set(4, 0x8C)),
    same("CMD_TV_INPUT_ZEE5", from_set(4, 0xB1)),
    same("CMD_TV_JOYPAD", from_set(4, 0xCE)),
    same("CMD_TV_JOYPAD_2", from_set(4, 0xD2)),
    same("CMD_TV_KEYPAD_OPTION", from_set(4, 0xD3)),
    same("CMD_TV_MENU_HOME", from_set(4, 0x79)),
    same("CMD_TV_MULTIVIEW", from_set(4, 0xEF)),
    same("CMD_TV_NUMBER_PAD", from_set(4, 0x9C)),
    same("CMD_TV_SMART_HUB_ALTERNATE", from_set(4, 0x76)),
    same("CMD_TV_HUB", from_set(4, 0x79)),
    same("CMD_TV_MENUT", from_set(4, 0x1A)),
    same("CMD_TV_LAST", from_set(4, 0x13)),
    same("CMD_TV_INPUT", from_set(4, 0x01)),
    same("CMD_TV_MANUAL", from_set(4, 0x3F)),
    same("CMD_TV_LIST", from_set(4, 0x6B)),
    same("CMD_TV_ADD", from_set(4, 0x25)),
    same("CMD_TV_AV", from_set(4, 0x01)),
    same("CMD_TV_BACK", from_set(4, 0x58)),
    same("CMD_TV_CC", from_set(5, 0x25)),
    same("CMD_TV_DIGIT_100", from_set(5, 0x23)),
    same("CMD_TV_ENTER", from_set(5, 0x68)),
    same("CMD_TV_EXIT", from_set(5, 0x2D)),
    same("CMD_TV_FORMAT_PANORAMA", from_set(5, 0xE2)),
    same("CMD_TV_FORMAT_SCROLL", from_set(5, 0x3E)),
    same("CMD_TV_FORMAT_WIDE", from_set(5, 0xE4)),
    same("CMD_TV_PICTURE_MODE_CUSTOM", from_set(5, 0xBC)),
    same("CMD_TV_PIP", from_set(5, 0x20)),
    same("CMD_TV_PIP_INPUT", from_set(5, 0x24)),
    same("CMD_TV_PIP_POSITION", from_set(5, 0x22)),
    same("CMD_TV_PIP_SIZE", from_set(5, 0x2F)),
    same("CMD_TV_PIP_SWAP", from_set(5, 0x21)),
    same("CMD_TV_POWER_ON", from_set(5, 0x99)),
    same("CMD_TV_PREVIOUS_CHANNEL", from_set(5, 0x13)),
    same("CMD_TV_SOUND", from_set(5, 0x2B)),
    same("CMD_TV_FORWARD_NEXT", from_set(8, 0x48)),
    same("CMD_TV_REVERSE_PREVIOUS", from_set(8, 0x45)),
    same("CMD_TV_PAUSE", from_set(9, 0x4A)),
    same("CMD_TV_RECORD", from_set(9, 0x49)),
    same("CMD_TV_E_MANUAL", from_set(9, 0x3F)),
    same("CMD_TV_PREVIOUS", from_set(9, 0x45)),
    same("CMD_TV_SOCIAL_TV", from_set(9, 0x64)),
    same("CMD_TV_SMART_HUB", from_set(9, 0x79)),
    same("CMD_TV_3_SPEED", from_set(10, 0x3C)),
    same("CMD_TV_DTS", from_set(10, 0x6E)),
    same("CMD_TV_INPUT_BLUETOOTH", from_set(10, 0xD1)),
    same("CMD_TV_MENU_MAIN", from_set(10, 0x1A)),
    same("CMD_TV_AMAZON", from_set(11, 0xF4)),
    same("CMD_TV_APP_NETFLIX", from_set(11, 0xF3)),
    same("CMD_TV_BLUETOOTH_SCAN", from_set(11, 0xD1)),
    same("CMD_TV_BROWSER", from_set(11, 0x37)),
    same("CMD_TV_CLOCK_SET", from_set(11, 0x87)),
    same("CMD_TV_DTS_TRUSOUND", from_set(11, 0x6E)),
    same("CMD_TV_INPUT_HDMI_4", from_set(11, 0xC5)),
    same("CMD_TV_INPUT_YAHOO_HOT_APPS", from_set(11, 0x53)),
    same("CMD_TV_NETFLIX", from_set(11, 0xF3)),
    same("CMD_TV_RECOMENDED_SECOND_PRESS", from_set(11, 0xB5)),
    same("CMD_TV_YAHOO_HOT_APPS", from_set(11, 0x53)),
    same("CMD_TV_ANYNET", from_set(12, 0x97)),
    same("CMD_TV_BLANK", from_set(13, 0x24)),
    same("CMD_TV_LOCK", from_set(13, 0x77)),
    same("CMD_TV_MAGIC_INFO", from_set(13, 0x30)),
    same("CMD_TV_MAGIC_INFO_LITE", from_set(13, 0x5B)),
    same("CMD_TV_SPORTS", from_set(13, 0xB8)),
    same("CMD_TV_CAMERA", from_set(14, 0x1E)),
    same("CMD_TV_HISTORY", from_set(14, 0xD0)),
    same("CMD_TV_CHANNEL_ADD_DELETE", from_set(15, 0x19)),
    same("CMD_TV_DISPLAY", from_set(15, 0x1F)),
    same("CMD_TV_DNIE_TOGGLE", from_set(15, 0x6D)),
    same("CMD_TV_DTV", from_set(15, 0x43)),
    same("CMD_TV_FORMAT_ZOOM_1", from_set(15, 0x53)),
    same("CMD_TV_FORMAT_ZOOM_2", from_set(15, 0xE1)),
    same("CMD_TV_FREEZE", from_set(15, 0x42)),
    same("CMD_TV_INPUT_ANYNET", from_set(15, 0x97)),
    same("CMD_TV_INPUT_DVI_1", from_set(15, 0xFF)),
    same("CMD_TV_INPUT_VIDEO_1", from_set(15, 0xC1)),
    same("CMD_TV_INPUT_VIDEO_2", from_set(15, 0xF8)),
    same("CMD_TV_INPUT_VIDEO_3", from_set(15, 0xF9)),
    same("CMD_TV_PICTURE", from_set(15, 0x28)),
    same("CMD_TV_PICTURE_MODE_MOVIE_1", from_set(15, 0xDE)),
    same("CMD_TV_PICTURE_MODE_MOVIE_2", from_set(15, 0xDD)),
    same("CMD_TV_PICTURE_MODE_USER_1", from_set(15, 0xDC)),
    same("CMD_TV_PICTURE_MODE_USER_2", from_set(15, 0xDB)),
    same("CMD_TV_PICTURE_MODE_USER_3", from_set(15, 0xDA)),
    same("CMD_TV_SURROUND", from_set(15, 0x6E)),
    same("CMD_TV_TV", from_set(15, 0x1B)),
    same("CMD_TV_V_CHIP", from_set(15, 0x5B)),
    same("CMD_TV_FAMILY_STORY", from_set(16, 0xC6)),
    same("CMD_TV_MORE", from_set(16, 0xD2)),
    same("CMD_TV_RECOMEND", from_set(16, 0xD3)),
    same("CMD_TV_SUPPORT", from_set(16, 0x3F)),
    same("CMD_TV_STATUS", from_set(16, 0xD5)),
    same("CMD_TV_SEARCH", from_set(16, 0x73)),
    same("CMD_TV_FORMAT_14_is_to_9", from_set(17, 0xD7)),
    same("CMD_TV_FORMAT_AUTO", from_set(17, 0xE5)),
    same("CMD_TV_INPUT_IEEE_1", from_set(17, 0x8D)),
    same("CMD_TV_INPUT_IEEE_2", from_set(17, 0xE6)),
    same("CMD_TV_INPUT_IEEE_3", from_set(17, 0xE7)),
    same("CMD_TV_INPUT_S_VIDEO_3", from_set(17, 0xFB)),
    same("CMD_TV_FORMAT_16_is_to_9", from_set(18, 0xE4)),
    same("CMD_TV_FORMAT_4_is_to3", from_set(18, 0xE3)),
    same("CMD_TV_INPUT_AV1", from_set(18, 0x84)),
    same("CMD_TV_INPUT_AV2", from_set(18, 0xEB)),
    same("CMD_TV_INPUT_COMPONENT_1", from_set(18, 0x86)),
    same("CMD_TV_INPUT_COMPONENT_2", from_set(18, 0x88)),
    same("CMD_TV_INPUT_HDMI_1", from_set(18, 0xE9)),
    same("CMD_TV_INPUT_HDMI_3", from_set(18, 0xC2)),
    same("CMD_TV_INPUT_HDMI_ANTENNA_TOGGLE", from_set(18, 0x8B)),
    same("CMD_TV_INPUT_PC_ANTENNA_TOGGLE", from_set(18, 0x69)),
    same("CMD_TV_INPUT_S_VIDEO_1", from_set(18, 0x85)),
    same("CMD_TV_INPUT_S_VIDEO_2", from_set(18, 0xED)),
    same("CMD_TV_INPUT_USB_WISELINK", from_set(18, 0x8C)),
    same("CMD_TV_PICTURE_MODE_DYNAMIC", from_set(18, 0xBD)),
    same("CMD_TV_PICTURE_MODE_MOVIE", from_set(18, 0xDE)),
    same("CMD_TV_PICTURE_MODE_STANDARD", from_set(18, 0xDF)),
    same("CMD_TV_POWER_OFF", from_set(18, 0x98)),
    same("CMD_TV_GAME", from_set(19, 0x40)),
    same("CMD_TV_INFO_LINK", from_set(20, 0x93)),
    same("CMD_TV_MEDIA_PLAY", from_set(20, 0x8C)),
    same("CMD_TV_INPUT_ANTENNA", from_set(21, 0x1B)),
    same("CMD_TV_INPUT_ANTENNA_1", from_set(22, 0x1B)),
    same("CMD_TV_INPUT_COMPONENT_3", from_set(23, 0xC3)),
    same("CMD_TV_INPUT_DVI_2", from_set(23, 0xFF)),
    same("CMD_TV_INPUT_SCROLL", from_set(24, 0x01)),
    same("CMD_TV_INPUT_VGA_1", from_set(25, 0x69)),
    same("CMD_TV_INPUT_VGA_2", from_set(25, 0xD8)),
    same("CMD_TV_R_SURF", from_set(26, 0x3D)),
    same("CMD_TV_TURBO_SOUND", from_set(26, 0x64)),
    same("CMD_TV_CAPTION", from_set(27, 0x25)),
    same("CMD_TV_CHANNEL_LIST", irregular(0x07, 0x6B, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_FAVORITE", irregular(0x07, 0x44, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_AUDIO", irregular(0x05, 0x3D, 0x006D, Case::kLower, Layout::kRepeat)),
    same("CMD_TV_PLAY", irregular(0x07, 0x47, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_STOP", irregular(0x07, 0x46, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_ADD_DELETE", irregular(0x07, 0x19, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_ENERGY_SAVING", irregular(0x07, 0x77, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_INTERNET", irregular(0x07, 0x93, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_MENU_DIGITAL_TUNER", irregular(0x07, 0x8E, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_NEXT", irregular(0x07, 0x4E, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT", irregular(0x07, 0x2C, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_CANCEL", irregular(0x07, 0x2D, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_HOLD", irregular(0x07, 0x58, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_INDEX", irregular(0x07, 0x1A, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_MODE", irregular(0x07, 0x01, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_NEXT_PAGE", irregular(0x07, 0x12, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_PREVIOUS_PAGE",
         irregular(0x07, 0x10, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_REVEAL", irregular(0x07, 0x1F, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_SIZE", irregular(0x07, 0x4B, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_STORE", irregular(0x07, 0x6B, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_TELETEXT_SUB_PAGE", irregular(0x07, 0x6B, 0x006D, Case::kUpper, Layout::kRepeat)),
    same("CMD_TV_PROGRAM", irregular(0x05, 0x6A, 0x006D, Case::kLower, Layout::kRepeat)),
    same("CMD_TV_THEME", irregular(0x05, 0x6A, 0x006D, Case::kLower, Layout::kRepeat)),
    same("CMD_TV_INDEX", irregular(0x05, 0x6A, 0x006D, Case::kLower, Layout::kRepeat)),
    same("CMD_TV_LINE_IN", irregular(0x07, 0x01, 0x006C, Case::kLower, Layout::kOnceRepeat)),
    pair("CMD_TV_POWER_TOGGLE", irregular(0x07, 0x02, 0x006D, Case::kLower, Layout::kOnceRepeat),
         from_set(1, 0x02)),
    pair("CMD_TV_CHANNEL_UP", irregular(0x07, 0x12, 0x006D, Case::kLower, Layout::kOnceRepeat),
         from_set(2, 0x32)),
    pair("CMD_TV_CHANNEL_DOWN", from_set(3, 0x10), from_set(2, 0x33)),
    pair("CMD_TV_CURSOR_LEFT", from_set(4, 0x65), from_set(5, 0x65)),
    pair("CMD_TV_CURSOR_RIGHT", from_set(4, 0x62), from_set(5, 0x62)),
    pair("CMD_TV_CURSOR_ENTER", from_set(4, 0x68), from_set(6, 0x68)),
    pair("CMD_TV_CURSOR_UP", from_set(4, 0x60), from_set(5, 0x60)),
    pair("CMD_TV_CURSOR_DOWN", from_set(4, 0x61), from_set(5, 0x61)),
    pair("CMD_NUM_0", from_set(4, 0x11), from_set(5, 0x11)),
    pair("CMD_NUM_1", from_set(4, 0x04), from_set(5, 0x04)),
    pair("CMD_NUM_2", from_set(4, 0x05), from_set(5, 0x05)),
    pair("CMD_NUM_3", from_set(4, 0x06), from_set(5, 0x06)),
    pair("CMD_NUM_4", from_set(4, 0x08), from_set(5, 0x08)),
    pair("CMD_NUM_5", from_set(4, 0x09), from_set(5, 0x09)),
    pair("CMD_NUM_6", from_set(4, 0x0A), from_set(5, 0x0A)),
    pair("CMD_NUM_7", from_set(4, 0x0C), from_set(5, 0x0C)),
    pair("CMD_NUM_8", from_set(4, 0x0D), from_set(5, 0x0D)),
    pair("CMD_NUM_9", from_set(4, 0x0E), from_set(5, 0x0E)),
    pair("CMD_TV_RED_A", from_set(7, 0x6C),
         irregular(0x07, 0x6C, 0x006D, Case::kUpper, Layout::kRepeat)),
    pair("CMD_TV_GREEN_B", from_set(7, 0x14),
         irregular(0x07, 0x14, 0x006D, Case::kUpper, Layout::kRepeat)),
    pair("CMD_TV_YELLOW_C", from_set(7, 0x15),
         irregular(0x07, 0x15, 0x006D, Case::kUpper, Layout::kRepeat)),
    pair("CMD_TV_BLUE_D", from_set(7, 0x16),
         irregular(0x07, 0x16, 0x006D, Case::kUpper, Layout::kRepeat)),
    pair("CMD_TV_MUTE", from_set(4, 0x0F), from_set(5, 0x0F)),
    pair("CMD_TV_VOLUME_UP", from_set(4, 0x07), from_set(5, 0x07)),
    pair("CMD_TV_VOLUME_DOWN", from_set(4, 0x0B), from_set(5, 0x0B)),
    pair("CMD_TV_TOOLS", from_set(4, 0x1A), from_set(1, 0x4B)),
    single("CMD_TV_MENU", from_set(4, 0x61)),
    single("CMD_TV_PHOTOS", from_set(4, 0x1A)),
    pair("CMD_TV_3D", from_set(4, 0x9F), from_set(9, 0x9F)),
    pair("CMD_TV_GUIDE", from_set(4, 0x4F),
         irregular(0x07, 0x4F, 0x006D, Case::kUpper, Layout::kRepeat)),
    pair("CMD_TV_INFO", from_set(4, 0x1F), from_set(2, 0x1F)),
    pair("CMD_TV_RETURN", from_set(4, 0x58), from_set(2, 0x58)),
    pair("CMD_TV_ACT", rc6(0x66, 0), rc6(0x66, 1)),
    pair("CMD_TV_LANGUAGE", rc6(0x26, 0), rc6(0x26, 1)),
    pair("CMD_TV_ORIGINAL", rc6(0xCD, 0), rc6(0xCD, 1)),
    pair("CMD_TV_REMINDER", rc6(0x9F, 0), rc6(0x9F, 1)),
    pair("CMD_TV_TV_RADIO", rc6(0xB0, 0), rc6(0xB0, 1)),
}};

}  // namespace tvremote::catalogue_test
