#include "ir/export_csv.hpp"

#include <variant>

#include "ir/catalogue_entries.hpp"
#include "ir/ir_decode.hpp"

namespace tvremote {
namespace {

// "protocol,device,subdevice,function"
std::string frame_columns(const IrFrame& frame) {
  if (const auto* samsung = std::get_if<Samsung32Frame>(&frame)) {
    const std::string device = std::to_string(samsung->device);
    return "Samsung32," + device + "," + device + "," + std::to_string(samsung->command);
  }
  const auto& information = std::get<Rc6Mode6Frame>(frame).information;
  const unsigned function = (unsigned{information[2]} << 8) | information[3];
  return "RC6-6-32," + std::to_string(information[0]) + "," + std::to_string(information[1]) + "," +
         std::to_string(function);
}

}  // namespace

std::string csv_file(int model) {
  // No field holds a comma, a quote or a line break, so none needs quoting.
  std::string text = "key,model,protocol,device,subdevice,function,pronto\n";
  for (const CatalogueEntry* entry : entries_of_model(model)) {
    text += std::string(entry->key) + "," + std::to_string(model) + "," +
            frame_columns(entry->frame) + "," + std::string(entry->pronto) + "\n";
  }
  return text;
}

}  // namespace tvremote
