/*
 * Renders the catalogue's Pronto texts during compilation and exposes them as CodeList's arrays
 * and as a table searchable by name. TVREMOTE_CODE_KEYS is expanded repeatedly with different
 * macros, giving the recipes, the Field enumerators, the member definitions and the name table.
 * Their common order holds it together: a Field's number is also its index in kRecipes and
 * text_index. Each recipe is rendered into kCatalogue, codes_of takes views of those texts for the
 * members, and kFields spans the members.
 */
#include "ir/code_list.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "ir/code_list_entry.hpp"
#include "ir/code_list_irregular.hpp"
#include "ir/code_list_render.hpp"

namespace tvremote {
namespace {

enum class Shape { kSameText, kTwoTexts, kModel1Only };

struct FieldRecipe {
  Shape shape;
  CodeEntry model1;
  CodeEntry model2;  // kTwoTexts only
};

// The key is dropped, as a recipe is found by its position alone. Same and single fields repeat
// their entry as model2 only to fill the struct; render_catalogue does not read it for those
// shapes. The trailing comma lets the expansions follow one another as array elements.
#define TVREMOTE_SAME(key, entry) FieldRecipe{Shape::kSameText, entry, entry},
#define TVREMOTE_PAIR(key, model1, model2) FieldRecipe{Shape::kTwoTexts, model1, model2},
#define TVREMOTE_SINGLE(key, model1) FieldRecipe{Shape::kModel1Only, model1, model1},
constexpr FieldRecipe kRecipes[] = {
    TVREMOTE_CODE_KEYS(TVREMOTE_SAME, TVREMOTE_PAIR, TVREMOTE_SINGLE)};
#undef TVREMOTE_SAME
#undef TVREMOTE_PAIR
#undef TVREMOTE_SINGLE

#define TVREMOTE_ENUMERATOR(key, ...) key,
// Without explicit values the enumerators count from 0 in list order, which makes the cast in
// text_of a valid index.
enum class Field : std::size_t {
  TVREMOTE_CODE_KEYS(TVREMOTE_ENUMERATOR, TVREMOTE_ENUMERATOR, TVREMOTE_ENUMERATOR)
};
#undef TVREMOTE_ENUMERATOR

constexpr std::size_t kFieldCount = std::size(kRecipes);
// Adding or removing a key stops the build here until the number is changed to match.
static_assert(kFieldCount == 212);

// One field of each shape would give 1 + 2 + 1 = 4 texts. This must agree with how far
// render_catalogue advances next: a write past the end of texts would fail the constant
// evaluation.
constexpr std::size_t count_texts() {
  std::size_t count = 0;
  for (const FieldRecipe& recipe : kRecipes) count += recipe.shape == Shape::kTwoTexts ? 2 : 1;
  return count;
}

// Every text once; a field whose models share a text points both at it.
struct RenderedCatalogue {
  std::array<ProntoText, count_texts()> texts;
  std::array<std::array<std::size_t, 2>, kFieldCount> text_index;
};

// If the first field shares its text and the second has two, the first gets indices {0, 0}. The
// second starts as {1, 1}, then its second index becomes 2, and the third field starts at text 3.
constexpr RenderedCatalogue render_catalogue() {
  RenderedCatalogue catalogue{};
  std::size_t next = 0;
  for (std::size_t field = 0; field < kFieldCount; ++field) {
    const FieldRecipe& recipe = kRecipes[field];
    catalogue.text_index[field] = {next, next};
    catalogue.texts[next++] = render_entry(recipe.model1);
    if (recipe.shape == Shape::kTwoTexts) {
      catalogue.text_index[field][1] = next;
      catalogue.texts[next++] = render_entry(recipe.model2);
    }
  }
  return catalogue;
}

// The views handed out below point into this object, so it needs static storage and must not
// become a local or a temporary.
constexpr RenderedCatalogue kCatalogue = render_catalogue();

// For a field with one model, index 1 would quietly give the Model 1 text again; codes_of<1>
// avoids asking for it.
constexpr std::string_view text_of(Field field, std::size_t model_index) {
  const auto& index = kCatalogue.text_index[static_cast<std::size_t>(field)];
  return kCatalogue.texts[index[model_index]].view();
}

template <std::size_t Models>
constexpr std::array<std::string_view, Models> codes_of(Field field) {
  std::array<std::string_view, Models> codes;
  for (std::size_t i = 0; i < Models; ++i) codes[i] = text_of(field, i);
  return codes;
}

// The worked examples, checked as the catalogue is compiled.
// clang-format off
// CMD_NUM_1, Model 1: timing set T4, upper case.
static_assert(text_of(Field::CMD_NUM_1, 0) ==
              "0000 006C 0000 0022 00AD 00AD 0016 0041 0016 0041 0016 0041 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0041 0016 0041 0016 0041 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0041 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0016 0041 0016 0041 0016 0016 0016 0041 0016 0041 0016 0041 0016 0041 0016 0041 0016 06FB");
// CMD_NUM_1, Model 2: timing set T5, the pairs in lower case.
static_assert(text_of(Field::CMD_NUM_1, 1) ==
              "0000 006D 0000 0022 00ac 00ac 0016 0040 0016 0040 0016 0040 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0040 0016 0040 0016 0040 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0040 0016 0015 0016 0015 0016 0015 0016 0015 0016 0015 0016 0040 0016 0040 0016 0015 0016 0040 0016 0040 0016 0040 0016 0040 0016 0040 0016 071c");
// CMD_TV_CHANNEL_DOWN, Model 1: timing set T3, once then three repeat pairs, lower case.
static_assert(text_of(Field::CMD_TV_CHANNEL_DOWN, 0) ==
              "0000 006d 0022 0003 00a9 00a8 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 003f 0015 003f 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 0015 003f 0015 0015 0015 0015 0015 0015 0015 003f 0015 003f 0015 003f 0015 003f 0015 0015 0015 003f 0015 003f 0015 003f 0015 0702 00a9 00a8 0015 0015 0015 0e6e");
// CMD_TV_ACT, Model 1: RC6, last bit 0.
static_assert(text_of(Field::CMD_TV_ACT, 0) ==
              "0000 0073 0000 001F 0060 0020 0010 0010 0010 0010 0010 0020 0010 0020 0030 0020 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0020 0020 0010 0010 0010 0010 0010 0010 0010 0010 0020 0020 0010 0010 0020 0020 0010 0010 0020 0010 0010 0010 0010 0020 0020 0010 0010 0020 0010 0010 0020 0010 0010 0020 0010 09CD");
// CMD_TV_ACT, Model 2: RC6, model bit 1.
static_assert(text_of(Field::CMD_TV_ACT, 1) ==
              "0000 0073 0000 001F 0060 0020 0010 0010 0010 0010 0010 0020 0010 0020 0030 0020 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0010 0020 0020 0010 0010 0010 0010 0010 0010 0010 0010 0020 0010 0010 0020 0020 0020 0010 0010 0020 0010 0010 0010 0010 0020 0020 0010 0010 0020 0010 0010 0020 0010 0010 0020 0010 09CD");
// clang-format on

}  // namespace

// constinit makes the build fail if a member would need initialising at run time, so static
// initialisers in other source files can read the arrays whatever order they run in. Keys with a
// shared text are defined here too, as two views of the same characters.
#define TVREMOTE_DEFINE_TWO(key, ...) \
  constinit const std::array<std::string_view, 2> CodeList::key = codes_of<2>(Field::key);
#define TVREMOTE_DEFINE_ONE(key, ...) \
  constinit const std::array<std::string_view, 1> CodeList::key = codes_of<1>(Field::key);
TVREMOTE_CODE_KEYS(TVREMOTE_DEFINE_TWO, TVREMOTE_DEFINE_TWO, TVREMOTE_DEFINE_ONE)
#undef TVREMOTE_DEFINE_TWO
#undef TVREMOTE_DEFINE_ONE

namespace {

// The name is the spelling of the key itself. The span takes its length from the member array, 2
// or 1, and make_entries relies on that to know how many models a field has.
#define TVREMOTE_FIELD(key, ...) CodeField{#key, CodeList::key},
constinit const std::array<CodeField, kFieldCount> kFields{
    {TVREMOTE_CODE_KEYS(TVREMOTE_FIELD, TVREMOTE_FIELD, TVREMOTE_FIELD)}};
#undef TVREMOTE_FIELD

}  // namespace

std::span<const CodeField> CodeList::fields() {
  return kFields;
}

// A linear search for the exact, case-sensitive name. The pointer leads into the constant table,
// so it stays valid for the whole run.
const CodeField* find_code_field(std::string_view name) {
  const auto found = std::find_if(kFields.begin(), kFields.end(),
                                  [name](const CodeField& field) { return field.name == name; });
  return found == kFields.end() ? nullptr : &*found;
}

}  // namespace tvremote
