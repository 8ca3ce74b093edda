/*
 * Finds the key's entry first, then turns the model number, which counts from 1, into an index.
 */
#include "app/catalogue_lookup.hpp"

#include <cstddef>
#include <string>

#include "ir/code_list.hpp"

namespace tvremote {

Expected<std::string_view> catalogue_code(std::string_view key, int model) {
  const CodeField* field = find_code_field(key);
  if (field == nullptr) {
    return Error{"no key \"" + std::string(key) +
                 "\" in the catalogue; `tvremote codes` lists every key"};
  }
  const std::size_t models = field->codes.size();
  // Model 0 would pass the upper check and then index at -1, hence the first test. With two codes,
  // model 2 reads index 1 and model 3 is refused.
  if (model < 1 || static_cast<std::size_t>(model) > models) {
    return Error{std::string(key) + " has no entry for model " + std::to_string(model) +
                 (models == 1 ? "; it has model 1 only" : "; models are 1 and 2")};
  }
  return field->codes[static_cast<std::size_t>(model - 1)];
}

}  // namespace tvremote
