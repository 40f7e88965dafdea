#include "desktop/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include "engine/log.h"

namespace desktop {

namespace {

// zlib's default: a 540 x 960 picture packs about 20 times smaller in about 8 ms (level 1: 18
// times in 3.5 ms); F12 is pressed now and then, not every frame.
constexpr int kPngLevel = 6;

// Remainders of the reflected CRC-32 polynomial for each byte value, so pngCrc() can take a byte
// at a time instead of a bit. The table is built on the first call and kept.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// The length counts the data alone, while the CRC covers type and data, hence start is taken after
// the length. type must have at least four characters.
void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, pngCrc(out.data() + start, out.size() - start));
}

}  // namespace

// The inversion at the start undoes the one at the end, so passing the result for one piece as crc
// continues the sum over the next piece.
std::uint32_t pngCrc(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = crcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        engine::logError("screenshot not written: the picture has the wrong size");
        return false;
    }
    // Each row starts with filter type 0 (none).
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }

    // The game draws flat colours: deflate packs the rows tightly without PNG's row filters,
    // which keeps the file readable by the tools that expect filter 0 on every row.
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(packed);
    if (compress2(z.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), kPngLevel) !=
        Z_OK) {
        engine::logError("screenshot not written to " + path.string() + ": it could not be packed");
        return false;
    }
    z.resize(packed);

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});

    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    f.close();
    if (!f) {
        engine::logError("screenshot not written to " + path.string());
        return false;
    }
    return true;
}

}  // namespace desktop
