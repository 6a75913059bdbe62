// Reading a whole small input file (fonts, drawings) into memory for the library object.
#pragma once

#include <fstream>
#include <string>

// The file's bytes; false when it cannot be read, is empty or is larger than maxBytes.
inline bool ReadWholeSmallFile(const std::string& fileName, std::streamoff maxBytes, std::string& bytes) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > maxBytes) return false;
  bytes.assign(static_cast<size_t>(size), '\0');
  in.seekg(0);
  return static_cast<bool>(in.read(bytes.data(), size));
}
