// The colour of a scan line, the palette, the renderer and the PNG writer.
// PNG is encoded by stb_image_write (libstb-dev), header-only, so the same
// code builds for Windows, where Debian has no libpng.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "impl.h"
#include "system.h"

namespace machine {

// The palette. Luminance L = bits 1..3 of the colour (0..7) gives the
// brightness Y = 0.06 + 0.88 * L / 7. Hue 0 is grey; hues 1..15 lie on the
// colour circle 24 degrees apart, hue 1 at 160 degrees (an orange-gold), with
// a chroma of 0.16, turned into RGB as YUV (BT.601).
uint32_t paletteRGB(uint8_t colour) {
  const int hue = colour >> 4;
  const int lum = (colour >> 1) & 7;
  const double y = 0.06 + 0.88 * lum / 7.0;
  double u = 0, v = 0;
  if (hue != 0) {
    const double angle = (160.0 + (hue - 1) * 24.0) * M_PI / 180.0;
    u = 0.16 * std::cos(angle);
    v = 0.16 * std::sin(angle);
  }
  auto channel = [](double c) {
    return uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
  };
  const uint32_t r = channel(y + 1.140 * v);
  const uint32_t g = channel(y - 0.395 * u - 0.581 * v);
  const uint32_t b = channel(y + 2.032 * u);
  return (r << 16) | (g << 8) | b;
}

uint32_t Picture::pixel(int x, int y) const {
  const size_t i = (size_t(y) * width + x) * 3;
  return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

// A write counts for the line whose visible part follows it: its own line
// when made before kVisibleStart, else the next one. So the key of a write
// grows with time, and the writes' log is sorted by it.
uint8_t Machine::Impl::colourOnLine(uint16_t reg, uint64_t f, int l) const {
  const uint16_t r = uint16_t(0xD000 | (reg & 0x1F));
  const uint64_t lines = uint64_t(linesPerFrame);
  auto key = [&](const ColourWrite& w) {
    return w.frame * lines + uint64_t(w.scanLine) + (w.cycle >= kVisibleStart ? 1 : 0);
  };
  const uint64_t target = f * lines + uint64_t(l);
  auto it = std::partition_point(colourWrites.begin(), colourWrites.end(),
                                 [&](const ColourWrite& w) { return key(w) <= target; });
  while (it != colourWrites.begin()) {
    --it;
    if (it->reg == r) return it->value;
  }
  return 0;
}

// Keeps the writes from the frame before the last completed one on (one of
// its late writes counts for the next frame's first line), and before them
// the last write of each register, which those frames still show.
void Machine::Impl::trimColourWrites() {
  const uint64_t last = antic.lastFrameNumber();
  const uint64_t keepFrom = last == 0 ? 0 : last - 1;
  const auto cut = std::partition_point(colourWrites.begin(), colourWrites.end(),
                                        [&](const ColourWrite& w) { return w.frame < keepFrom; });
  if (cut == colourWrites.begin()) return;
  std::vector<ColourWrite> kept;
  bool seen[atari::COLBK - atari::COLPM0 + 1] = {};
  for (auto it = cut; it != colourWrites.begin();) {
    --it;
    bool& s = seen[it->reg - atari::COLPM0];
    if (!s) kept.push_back(*it);
    s = true;
  }
  std::reverse(kept.begin(), kept.end());
  kept.insert(kept.end(), cut, colourWrites.end());
  colourWrites.swap(kept);
}

// Playfield left edges in picture pixels (the picture starts at colour
// clock 32; a colour clock is two pixels): narrow at clock 64, normal at 48,
// wide at 32.
static int playfieldLeft(int width) { return width == 1 ? 64 : width == 2 ? 32 : 0; }

Picture Machine::Impl::render() const {
  Picture pic;
  if (!antic.haveLastFrame()) return pic;
  pic.width = kPictureWidth;
  pic.height = kPictureLines;
  pic.firstLine = kFirstDisplayLine;
  pic.rgb.assign(size_t(pic.width) * pic.height * 3, 0);
  const uint64_t f = antic.lastFrameNumber();
  for (int y = 0; y < pic.height; y++) {
    const int l = kFirstDisplayLine + y;
    const LineShot& s = antic.lastFrame()[l];
    const uint32_t bk = paletteRGB(colourOnLine(atari::COLBK, f, l));
    uint8_t* row = &pic.rgb[size_t(y) * pic.width * 3];
    auto put = [&](int x, uint32_t c) {
      row[x * 3] = uint8_t(c >> 16);
      row[x * 3 + 1] = uint8_t(c >> 8);
      row[x * 3 + 2] = uint8_t(c);
    };
    for (int x = 0; x < pic.width; x++) put(x, bk);
    if (s.kind != LineShot::Hires) continue;  // blank, off, or a mode not drawn
    const uint8_t pf2 = colourOnLine(atari::COLPF2, f, l);
    const uint8_t pf1 = colourOnLine(atari::COLPF1, f, l);
    const uint32_t off = paletteRGB(pf2);
    const uint32_t on = paletteRGB(uint8_t((pf2 & 0xF0) | (pf1 & 0x0E)));
    const int left = playfieldLeft(s.width);
    for (int i = 0; i < s.bytes; i++)
      for (int b = 0; b < 8; b++) {
        const int x = left + i * 8 + b;
        if (x < pic.width) put(x, (s.pixels[i] >> (7 - b)) & 1 ? on : off);
      }
  }
  return pic;
}

Picture enlarged(const Picture& pic, int factor) {
  Picture big;
  if (factor < 1 || pic.width <= 0 || pic.height <= 0) return big;
  big.width = pic.width * factor;
  big.height = pic.height * factor;
  big.firstLine = pic.firstLine;
  big.rgb.resize(size_t(big.width) * big.height * 3);
  for (int y = 0; y < big.height; y++)
    for (int x = 0; x < big.width; x++)
      std::copy_n(&pic.rgb[(size_t(y / factor) * pic.width + x / factor) * 3], 3,
                  &big.rgb[(size_t(y) * big.width + x) * 3]);
  return big;
}

std::vector<uint8_t> encodePNG(const Picture& pic) {
  std::vector<uint8_t> bytes;
  if (pic.width <= 0 || pic.height <= 0) return bytes;
  auto write = [](void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(context);
    out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(write, &bytes, pic.width, pic.height, 3, pic.rgb.data(),
                              pic.width * 3))
    bytes.clear();
  return bytes;
}

bool writePNG(const Picture& pic, const std::string& path) {
  const std::vector<uint8_t> bytes = encodePNG(pic);
  if (bytes.empty()) return false;
  std::FILE* f = openFileForWriting(path.c_str());
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  return written && closed;
}

}  // namespace machine
