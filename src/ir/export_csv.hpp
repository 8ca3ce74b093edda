#pragma once

// The catalogue as CSV with a header row: key, model, protocol, device, subdevice, function,
// pronto. Numbers are decimal. Samsung32 rows carry the device byte (sent twice, so it is also
// the subdevice) and the command as the function; RC6-6-32 rows carry the first and second
// information bytes as device and subdevice and the last two as a 16-bit function.

#include <string>

namespace tvremote {

// Every entry of `model` (1 or 2), in field order.
std::string csv_file(int model);

}  // namespace tvremote
