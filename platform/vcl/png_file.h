// Pictures saved as PNG files (libpng).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

// Writes rows of RGB bytes (width * 3 a row) to the host file path; false on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// Reads an RGB or RGBA PNG file into rows of RGB bytes; false when it is no such file.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace vcl
