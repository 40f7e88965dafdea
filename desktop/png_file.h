#pragma once
// Writes screenshots as PNG with zlib (which SDL and fluidsynth load anyway) rather than an image
// library: 8-bit RGB, no row filters, one IDAT chunk.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace desktop {

// rgb: width * height pixels, 3 bytes each, rows from the top. False (and logged) when the file
// cannot be written or the sizes do not match.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgb);

// CRC-32 as PNG chunks use it.
std::uint32_t pngCrc(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace desktop
