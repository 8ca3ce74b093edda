#include "ir/export_csv.hpp"

#include <variant>

#include "ir/ir_decode.hpp"

namespace tvremote {
namespace {

// Between NECx's 4.5 ms leader mark and NEC's 9 ms one, each with a quarter's slack.
constexpr std::uint32_t kNecLeaderFromUs = 6750;
// Leader, 32 bits and the stop mark; more means a repeat follows the frame.
constexpr std::size_t kSamsung32FrameValues = 67;

DatabaseFields samsung32_fields(const CatalogueEntry& entry, const Samsung32Frame& frame) {
  const bool nec_leader = entry.sent.front() >= kNecLeaderFromUs;
  const bool short_repeat = entry.sent.size() > kSamsung32FrameValues;
  // No catalogue entry has a 9 ms leader and a short repeat; NEC1's repeat would be a ditto.
  const std::string_view protocol = nec_leader ? "NEC2" : short_repeat ? "NECx1" : "NECx2";
  return {protocol, frame.device, frame.device, frame.command, std::nullopt};
}

DatabaseFields mce_fields(const Rc6Mode6Frame& frame) {
  // The first information byte is MCE's fixed 128; the third is T, then D's seven bits.
  const auto& information = frame.information;
  return {"MCE", information[2] & 0x7FU, information[1], information[3],
          unsigned{information[2]} >> 7};
}

std::string columns(const CatalogueEntry& entry, const DatabaseFields& fields) {
  return std::string(entry.key) + "," + std::string(fields.protocol) + "," +
         std::to_string(fields.device) + "," + std::to_string(fields.subdevice) + "," +
         std::to_string(fields.function);
}

bool has_row(const DatabaseFields& fields) {
  return fields.toggle.value_or(0) == 0;
}

}  // namespace

DatabaseFields database_fields(const CatalogueEntry& entry) {
  if (const auto* samsung = std::get_if<Samsung32Frame>(&entry.frame)) {
    return samsung32_fields(entry, *samsung);
  }
  return mce_fields(std::get<Rc6Mode6Frame>(entry.frame));
}

std::string csv_file(int model) {
  // No field holds a comma, a quote or a line break, so none needs quoting.
  std::string text = "functionname,protocol,device,subdevice,function\n";
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    const DatabaseFields fields = database_fields(*entry);
    if (has_row(fields)) text += columns(*entry, fields) + "\n";
  }
  return text;
}

std::vector<std::string_view> csv_left_out(int model) {
  std::vector<std::string_view> keys;
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    if (!has_row(database_fields(*entry))) keys.push_back(entry->key);
  }
  return keys;
}

std::string csv_full_file(int model) {
  std::string text = "functionname,protocol,device,subdevice,function,toggle,model,pronto\n";
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    const DatabaseFields fields = database_fields(*entry);
    const std::string toggle = fields.toggle ? std::to_string(*fields.toggle) : "";
    text += columns(*entry, fields) + "," + toggle + "," + std::to_string(model) + "," +
            std::string(entry->pronto) + "\n";
  }
  return text;
}

}  // namespace tvremote
