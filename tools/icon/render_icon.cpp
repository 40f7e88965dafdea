// tolvek-render-icon SIZE OUT.png: the game's icon (desktop/app_icon.h) as a PNG with its alpha,
// for the desktop's icon theme. Screenshots have no alpha, so the icon writes its own small PNG:
// stored deflate blocks, which every reader takes.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_icon.h"

namespace {

// CRC-32 in the reflected form PNG asks for: the register starts as all ones, takes one table step
// per byte, and is inverted at the end. The table is built on the first call and kept for the
// later ones.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG's lengths and checksums and zlib's Adler-32 need: 13 goes
// out as 0, 0, 0, 13.
void putBig(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data, so those two
// are joined in one body first.
void chunk(std::vector<std::uint8_t>& png, std::string_view type,
           const std::vector<std::uint8_t>& data) {
    putBig(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBig(png, crc32(body.data(), body.size()));
}

// A zlib stream of stored blocks around the raw bytes.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
    // Read as one big-endian number, these two header bytes must be a multiple of 31: 0x7801 is
    // 30721, or 31 * 991.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t at = 0;
    do {
        // A stored block's length has 16 bits, so longer data is split. An icon of 128 pixels has
        // 128 * 513 = 65664 raw bytes: one block of 65535, then a last one of 129.
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        // The low bit marks the last block and the zero bits above it say "stored". The length
        // follows low byte first, then its complement, unlike the big-endian numbers elsewhere in
        // the PNG.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 runs over the raw bytes only, not the block headers.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig(z, (b << 16) | a);
    return z;
}

// The pixels must be size * size * 4 bytes, row after row from the top, since each row is copied
// by its offset with no check.
std::vector<std::uint8_t> rgbaPng(int size, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBig(header, static_cast<std::uint32_t>(size));
    putBig(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    const std::size_t row = static_cast<std::size_t>(size) * 4;
    std::vector<std::uint8_t> raw;
    // One byte more per row, for the filter type in front of it.
    raw.reserve((row + 1) * size);
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // each row unfiltered
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(row * y),
                   rgba.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)));
    }
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    // With a wrong argument count the text is empty, from_chars fails, and the usage is shown
    // before argv[2] is touched.
    const std::string_view sizeText = argc == 3 ? argv[1] : "";
    const auto [end, ec] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The number must fill the whole text: "64px" stops at "p" and is refused.
    const std::vector<std::uint8_t> rgba =
        ec == std::errc() && end == sizeText.data() + sizeText.size() ? desktop::drawAppIcon(size)
                                                                      : std::vector<std::uint8_t>{};
    if (rgba.empty()) {
        std::cerr << "usage: tolvek-render-icon SIZE OUT.png (SIZE 1 to 4096 pixels a side)\n";
        return 2;
    }
    const std::vector<std::uint8_t> png = rgbaPng(size, rgba);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Flushing first brings out a failed open or write, which would otherwise go unnoticed until
    // after the exit code was chosen.
    if (!out.flush()) {
        std::cerr << "tolvek-render-icon: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
