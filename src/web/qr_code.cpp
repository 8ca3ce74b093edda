#include "web/qr_code.hpp"

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/os_error.hpp"
#include "platform/shared_library.hpp"

namespace tvremote {
namespace {

constexpr std::string_view kTerminalColours = "\x1b[97;40m";
constexpr std::string_view kTerminalReset = "\x1b[0m";

// The XML text of `text`, for an attribute.
std::string xml_escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

struct QrencodeLibrary {
  decltype(&QRcode_encodeData) encode_data;
  decltype(&QRcode_free) free;
};

// Loaded with the first code: only a start that phones may reach draws one.
Expected<QrencodeLibrary> load_qrencode() {
  TRY_VALUE(library, SharedLibrary::open("libqrencode.so.4"));
  QrencodeLibrary qrencode{};
  library.find("QRcode_encodeData", qrencode.encode_data);
  library.find("QRcode_free", qrencode.free);
  TRY(library.all_found());
  return qrencode;
}

}  // namespace

Expected<QrMatrix> make_qr(std::string_view text) {
  const Expected<QrencodeLibrary>& qrencode = loaded_once<QrencodeLibrary, load_qrencode>();
  if (!qrencode) return Error{"no QR code: " + qrencode.error()};
  // Level L: the code is read off a screen, not a worn label, and a smaller code reads from
  // farther away.
  const std::string data(text);
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      qrencode->encode_data(static_cast<int>(data.size()),
                            reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_L),
      qrencode->free);
  if (!code) {
    return Error{"no QR code for a text of " + std::to_string(data.size()) +
                 " bytes: " + last_os_error()};
  }
  QrMatrix matrix;
  matrix.size = code->width;
  const auto modules =
      static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
  matrix.dark.reserve(modules);
  // Bit 0 of each byte is the module's colour; the others say what the module is for.
  for (std::size_t i = 0; i < modules; ++i) matrix.dark.push_back((code->data[i] & 1U) != 0);
  return matrix;
}

std::vector<std::string> qr_terminal_lines(const QrMatrix& matrix) {
  std::vector<std::string> lines;
  const int first = -kQrQuietZone;
  const int end = matrix.size + kQrQuietZone;
  for (int y = first; y < end; y += 2) {
    std::string line(kTerminalColours);
    for (int x = first; x < end; ++x) {
      const bool top_light = !matrix.at(x, y);
      // Past the last row (an odd count) is more quiet zone.
      const bool bottom_light = !matrix.at(x, y + 1);
      if (top_light && bottom_light) {
        line += "\u2588";
      } else if (top_light) {
        line += "\u2580";
      } else if (bottom_light) {
        line += "\u2584";
      } else {
        line += ' ';
      }
    }
    line += kTerminalReset;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string qr_svg(const QrMatrix& matrix, std::string_view label) {
  const std::string side = std::to_string(matrix.size + 2 * kQrQuietZone);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                    "\" shape-rendering=\"crispEdges\" role=\"img\" aria-label=\"" +
                    xml_escaped(label) + "\"><rect width=\"" + side + "\" height=\"" + side +
                    "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
  for (int y = 0; y < matrix.size; ++y) {
    for (int x = 0; x < matrix.size; ++x) {
      if (!matrix.at(x, y)) continue;
      svg += 'M';
      svg += std::to_string(x + kQrQuietZone);
      svg += ' ';
      svg += std::to_string(y + kQrQuietZone);
      svg += "h1v1h-1z";
    }
  }
  svg += "\"/></svg>";
  return svg;
}

}  // namespace tvremote
