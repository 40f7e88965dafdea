#pragma once
// Reads back the PNG files the game writes (8-bit RGB, one zlib stream, filter 0 on every row), so
// that tests compare a picture's pixels.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A picture's size and RGB pixels, rows from the top; empty when the file is not such a PNG.
struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

std::uint32_t big32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

Png readGamePng(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)),
                                      std::istreambuf_iterator<char>());
    Png png;
    std::vector<std::uint8_t> z;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = big32(b, at);
        const std::string type(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               b.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (at + 12 + length > b.size()) return {};
        if (type == "IHDR") {
            png.width = static_cast<int>(big32(b, at + 8));
            png.height = static_cast<int>(big32(b, at + 12));
        } else if (type == "IDAT") {
            z.insert(z.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 8),
                     b.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    const std::size_t row = static_cast<std::size_t>(png.width) * 3 + 1;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(std::max(png.height, 0)));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (png.width <= 0 || uncompress(raw.data(), &rawSize, z.data(), z.size()) != Z_OK) return {};
    raw.resize(rawSize);
    if (png.width <= 0 || raw.size() != row * png.height) return {};
    for (int y = 0; y < png.height; ++y)
        png.rgb.insert(png.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * row + 1),
                       raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    return png;
}

}  // namespace
