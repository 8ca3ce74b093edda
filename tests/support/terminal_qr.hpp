#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.hpp"

// A QR code drawn in a terminal in UTF-8 half blocks (light in the glyphs, dark in the
// background), read back as a phone's camera would: terminal_qr_pgm() draws the lines as a
// binary PGM picture, each module `scale` pixels wide (escape sequences left out, any other
// character background), and decode_terminal_qr() gives what a real decoder, zbar's `zbarimg`
// at that path, reads off it: none when it finds no code.
namespace tvremote::testing_support {
namespace terminal_qr_detail {

// Which halves of one cell the glyph lights: top, bottom.
struct Halves {
  bool top = false;
  bool bottom = false;
};

inline std::vector<Halves> cells_of(std::string_view line) {
  std::vector<Halves> cells;
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b') {
      const std::size_t end = line.find('m', i);
      i = end == std::string_view::npos ? line.size() : end + 1;
    } else if (line.substr(i, 3) == "\u2588") {
      cells.push_back({true, true});
      i += 3;
    } else if (line.substr(i, 3) == "\u2580") {
      cells.push_back({true, false});
      i += 3;
    } else if (line.substr(i, 3) == "\u2584") {
      cells.push_back({false, true});
      i += 3;
    } else {
      if (line[i] != '\r') cells.push_back({});
      ++i;
    }
  }
  return cells;
}

}  // namespace terminal_qr_detail

inline std::string terminal_qr_pgm(const std::vector<std::string>& lines, int scale = 8) {
  std::vector<std::vector<terminal_qr_detail::Halves>> rows;
  std::size_t width = 0;
  for (const std::string& line : lines) {
    rows.push_back(terminal_qr_detail::cells_of(line));
    width = std::max(width, rows.back().size());
  }
  const std::size_t pixel_width = width * static_cast<std::size_t>(scale);
  std::string picture = "P5\n" + std::to_string(pixel_width) + " " +
                        std::to_string(rows.size() * 2 * static_cast<std::size_t>(scale)) +
                        "\n255\n";
  for (const std::vector<terminal_qr_detail::Halves>& row : rows) {
    for (const bool bottom : {false, true}) {
      std::string pixels;
      for (std::size_t x = 0; x < width; ++x) {
        const terminal_qr_detail::Halves cell =
            x < row.size() ? row[x] : terminal_qr_detail::Halves{};
        const bool light = bottom ? cell.bottom : cell.top;
        pixels.append(static_cast<std::size_t>(scale), light ? '\xff' : '\0');
      }
      for (int copy = 0; copy < scale; ++copy) picture += pixels;
    }
  }
  return picture;
}

inline std::optional<std::string> decode_terminal_qr(const std::filesystem::path& zbarimg,
                                                     const std::vector<std::string>& lines) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tvremote-qr-" + std::to_string(::getpid()) + ".pgm");
  std::ofstream(file, std::ios::binary) << terminal_qr_pgm(lines);
  const ProgramRun run = run_program(zbarimg, {"--raw", "-q", file.string()}, Stderr::Dropped);
  std::filesystem::remove(file);
  if (run.status != 0) return std::nullopt;
  std::string text = run.output;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace tvremote::testing_support
