#pragma once

namespace tvremote {

// config/tvremote.example.toml as built in: every key it sets holds the value the app uses
// when the key is missing (a test holds it to that).
extern const char* const kExampleConfig;

}  // namespace tvremote
