#pragma once

// The catalogue in the CSV layout of the widely used IR database,
// "functionname,protocol,device,subdevice,function", under the protocol names and within the
// value ranges of the published IRP protocol list, so that a row rebuilds the frame the app
// sends:
//   NECx2  {38.4k,564}<1,-1|1,-3>(8,-8,D:8,S:8,F:8,~F:8,1,^108m)+           4.5 ms leader
//   NECx1  the NECx2 frame, then (8,-8,D:1,1,^108m)* while held             4.5 ms leader and
//          a short repeat after the frame (the repeat's bit is D's lowest; the app's is 0)
//   NEC2   {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m)+          9 ms leader
//   MCE    {36k,444,msb}<-1,1|1,-1>(6,-2,1:1,6:3,-2,2,128:8,S:8,T:1,D:7,F:8,^107m)*
//          RC6 mode 6 with 32 information bits; also listed as RC6-6-32
// Samsung32 frames carry the device twice, so device and subdevice are the same number.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ir/catalogue_entries.hpp"

namespace tvremote {

struct DatabaseFields {
  std::string_view protocol;  // one of the names above
  unsigned device = 0;
  unsigned subdevice = 0;
  unsigned function = 0;
  // MCE's toggle bit T, which the catalogue sets on model 2's RC6 frames; none for NEC.
  std::optional<unsigned> toggle;
};

DatabaseFields database_fields(const CatalogueEntry& entry);

// Every entry of `model` (1 or 2) in field order, but those that csv_left_out() names: a frame
// with MCE's toggle set has no row in this layout, which has no column for it, and a reader
// would send the frame with T=0, another model's.
std::string csv_file(int model);
std::vector<std::string_view> csv_left_out(int model);

// Every entry of `model`: the database's five columns, then toggle (MCE's T, empty for NEC),
// model and the entry's Pronto text.
std::string csv_full_file(int model);

}  // namespace tvremote
