#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/expected.hpp"

namespace tvremote {

// A QR code's modules, row by row: true is dark. The terminal's code and the page's picture
// are both drawn from one matrix, so they cannot disagree.
struct QrMatrix {
  int size = 0;  // modules per side, quiet zone not included
  std::vector<bool> dark;

  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < size && y < size && dark[static_cast<std::size_t>(y * size + x)];
  }
};

// The QR code of `text` (byte mode, the smallest version that holds it); an Error when the text
// is too long for any version.
Expected<QrMatrix> make_qr(std::string_view text);

// Modules of light around the code; readers need it to find the code on a busy background.
inline constexpr int kQrQuietZone = 4;

// The code as terminal lines, two module rows per line in UTF-8 half blocks, quiet zone included.
// The glyphs draw the light modules in the foreground colour, and each line sets a white
// foreground on a black background and resets it at its end, so the code reads the same on a
// light terminal as on a dark one.
std::vector<std::string> qr_terminal_lines(const QrMatrix& matrix);

// The code as an SVG picture, one module per user unit, quiet zone included; `label` names it
// for screen readers.
std::string qr_svg(const QrMatrix& matrix, std::string_view label);

}  // namespace tvremote
