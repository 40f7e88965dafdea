#pragma once
// Writes screenshots as PNG without an image library: the pixels go into stored (uncompressed)
// deflate blocks, which every viewer reads. A 540 x 960 picture is about 1.5 MB.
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
