#pragma once

// What the fuzz targets share: a scratch directory for the readers that take files, made once
// a process and the process's working directory, so that relative picture paths of definitions
// name files in it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tisk::fuzz {

// The scratch directory, ending with '/'.
const std::string& ScratchDir();
// Writes `bytes` to the file `name` of the scratch directory and returns its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tisk::fuzz
