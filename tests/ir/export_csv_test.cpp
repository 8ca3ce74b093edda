#include "ir/export_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ir/catalogue_entries.hpp"
#include "ir/export_reading.hpp"

namespace tvremote {
namespace {

using namespace export_reading;

// One transmission of a row, built from the published definition of its protocol: durations
// in units with their sign (mark positive), merged where two of one level meet.
class IrpBuilder {
 public:
  explicit IrpBuilder(double unit_us) : unit_us_(unit_us) {}

  void duration(double units) {
    const double us = units * unit_us_;
    if (!values_.empty() && (values_.back() > 0) == (us > 0)) {
      values_.back() += us;
    } else {
      values_.push_back(us);
    }
  }
  // `zero` and `one` are the bit's two durations; `msb` sends the top bit first.
  void bits(unsigned value, int count, std::array<double, 2> zero, std::array<double, 2> one,
            bool msb) {
    for (int i = 0; i < count; ++i) {
      const int bit = msb ? count - 1 - i : i;
      for (double units : ((value >> bit) & 1U) != 0 ? one : zero) duration(units);
    }
  }
  // A space that makes the transmission so far `extent_us` long (IRP's ^).
  void extent(double extent_us) {
    double total = 0;
    for (double value : values_) total += std::abs(value);
    duration(-(extent_us - total - extent_done_) / unit_us_);
    extent_done_ += extent_us;
  }
  // Ending on the last mark, as the app sends.
  Durations sent() const {
    Durations durations;
    for (double value : values_) durations.push_back(static_cast<std::uint32_t>(std::abs(value)));
    if (values_.back() < 0) durations.pop_back();
    return durations;
  }

 private:
  double unit_us_;
  double extent_done_ = 0;
  std::vector<double> values_;
};

struct Rebuilt {
  std::uint32_t carrier_hz = 0;
  Durations sent;
};

// {38.4k,564}<1,-1|1,-3>(L,-8,D:8,S:8,F:8,~F:8,1,^108m) with L=8 (NECx) or 16 (NEC), and for
// NECx1 the first of its repeats (8,-8,D:1,1,^108m).
Rebuilt nec(const std::string& protocol, unsigned d, unsigned s, unsigned f) {
  IrpBuilder irp(564);
  const std::array<double, 2> zero{1, -1};
  const std::array<double, 2> one{1, -3};
  irp.duration(protocol.starts_with("NECx") ? 8 : 16);
  irp.duration(-8);
  for (unsigned byte : {d, s, f, ~f & 0xFFU}) irp.bits(byte, 8, zero, one, false);
  irp.duration(1);
  irp.extent(108'000);
  if (protocol == "NECx1") {
    irp.duration(8);
    irp.duration(-8);
    irp.bits(d, 1, zero, one, false);
    irp.duration(1);
  }
  return {38'400, irp.sent()};
}

// {36k,444,msb}<-1,1|1,-1>(6,-2,1:1,6:3,-2,2,128:8,S:8,T:1,D:7,F:8,^107m)
Rebuilt mce(unsigned d, unsigned s, unsigned f, unsigned t) {
  IrpBuilder irp(444);
  const std::array<double, 2> zero{-1, 1};
  const std::array<double, 2> one{1, -1};
  irp.duration(6);
  irp.duration(-2);
  irp.bits(1, 1, zero, one, true);
  irp.bits(6, 3, zero, one, true);
  irp.duration(-2);
  irp.duration(2);
  irp.bits(128, 8, zero, one, true);
  irp.bits(s, 8, zero, one, true);
  irp.bits(t, 1, zero, one, true);
  irp.bits(d, 7, zero, one, true);
  irp.bits(f, 8, zero, one, true);
  return {36'000, irp.sent()};
}

struct Row {
  std::string protocol;
  unsigned device = 0;
  unsigned subdevice = 0;
  unsigned function = 0;
  unsigned toggle = 0;
};

// The parameter ranges of the published list: every field 0..255, but MCE's D 0..127.
void expect_in_range(const Row& row) {
  EXPECT_LE(row.device, row.protocol == "MCE" ? 127U : 255U);
  EXPECT_LE(row.subdevice, 255U);
  EXPECT_LE(row.function, 255U);
  EXPECT_LE(row.toggle, 1U);
}

Rebuilt rebuild(const Row& row) {
  if (row.protocol == "MCE") return mce(row.device, row.subdevice, row.function, row.toggle);
  EXPECT_TRUE(row.protocol == "NECx2" || row.protocol == "NECx1" || row.protocol == "NEC2")
      << row.protocol;
  return nec(row.protocol, row.device, row.subdevice, row.function);
}

// The rebuilt frame carries the entry's frame, and the transmission has the entry's shape:
// as many values, each of the first frame within a quarter of what the app sends (a 4.5 ms
// leader is not a 9 ms one).
void expect_rebuilds(const Row& row, const CatalogueEntry& entry) {
  expect_in_range(row);
  const Rebuilt rebuilt = rebuild(row);
  EXPECT_EQ(decoded(rebuilt.sent, rebuilt.carrier_hz), entry.frame);
  ASSERT_EQ(rebuilt.sent.size(), entry.sent.size()) << row.protocol;
  for (std::size_t i = 0; i < entry.sent.size() && entry.sent[i] < kLeadOutUs; ++i) {
    EXPECT_NEAR(rebuilt.sent[i], entry.sent[i], entry.sent[i] * 0.25) << "value " << i;
  }
  EXPECT_NEAR(rebuilt.carrier_hz, entry.signal.carrier_hz, entry.signal.carrier_hz * 0.1);
}

// functionname -> its row, checking the header and that each name comes once.
std::map<std::string, Row> read_rows(const std::string& text, const std::string& header) {
  const std::vector<std::string> lines = lines_of(text);
  std::map<std::string, Row> rows;
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return rows;
  EXPECT_EQ(lines[0], header);
  const std::size_t columns = split(header, ',').size();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i] + ",", ',');
    EXPECT_EQ(cells.size(), columns) << lines[i];
    if (cells.size() < 5) continue;
    Row row{cells[1], number(cells[2]), number(cells[3]), number(cells[4]), 0};
    if (columns > 5 && !cells[5].empty()) row.toggle = number(cells[5]);
    EXPECT_TRUE(rows.emplace(cells[0], row).second) << "twice: " << cells[0];
  }
  return rows;
}

TEST(ExportCsv, EveryRowRebuildsTheFrameTheAppSends) {
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    const std::map<std::string, Row> rows =
        read_rows(csv_file(model), "functionname,protocol,device,subdevice,function");
    const std::vector<std::string_view> left_out = csv_left_out(model);
    const std::vector<const CatalogueEntry*> entries = entries_of_model(model);
    EXPECT_EQ(rows.size() + left_out.size(), entries.size());
    std::map<std::string, int> rows_of_protocol;
    for (const CatalogueEntry* entry : entries) {
      SCOPED_TRACE(std::string(entry->key));
      const auto found = rows.find(std::string(entry->key));
      const bool is_left_out =
          std::find(left_out.begin(), left_out.end(), entry->key) != left_out.end();
      EXPECT_NE(found == rows.end(), !is_left_out);
      if (found == rows.end()) continue;
      ++rows_of_protocol[found->second.protocol];
      expect_rebuilds(found->second, *entry);
    }
    EXPECT_EQ(rows_of_protocol["NEC2"], 12) << "the 9 ms leaders";
    EXPECT_EQ(rows_of_protocol["MCE"], model == 1 ? 5 : 0);
  }
}

TEST(ExportCsv, OnlyFramesWithMcesToggleSetAreLeftOut) {
  EXPECT_TRUE(csv_left_out(1).empty());
  const std::vector<std::string_view> expected{"CMD_TV_ACT", "CMD_TV_LANGUAGE", "CMD_TV_ORIGINAL",
                                               "CMD_TV_REMINDER", "CMD_TV_TV_RADIO"};
  EXPECT_EQ(csv_left_out(2), expected);
}

TEST(ExportCsv, TheFullFormHoldsEveryEntryWithItsToggleModelAndPronto) {
  for (int model : {1, 2}) {
    SCOPED_TRACE("model " + std::to_string(model));
    const std::string text = csv_full_file(model);
    const std::map<std::string, Row> rows =
        read_rows(text, "functionname,protocol,device,subdevice,function,toggle,model,pronto");
    const std::vector<const CatalogueEntry*> entries = entries_of_model(model);
    ASSERT_EQ(rows.size(), entries.size());
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CatalogueEntry& entry = *entries[i];
      SCOPED_TRACE(std::string(entry.key));
      const std::vector<std::string> cells = split(lines[i + 1], ',');
      ASSERT_EQ(cells.size(), 8U);
      EXPECT_EQ(cells[0], entry.key);
      EXPECT_EQ(cells[5].empty(), cells[1] != "MCE");
      EXPECT_EQ(number(cells[6]), static_cast<std::uint32_t>(model));
      EXPECT_EQ(cells[7], entry.pronto);
      expect_rebuilds(rows.at(cells[0]), entry);
    }
  }
}

}  // namespace
}  // namespace tvremote
