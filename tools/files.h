// Files as the companion command reads and writes them, carefully: it reads regular files only,
// up to a stated size, and writes a file through a new temporary one in the same folder (a
// unique name, created exclusively, so never through a link someone put there) that is renamed
// over the target once whole; a target that exists and is not a regular file (a device, a
// link, a folder) is never replaced. Errors name the path and what is wrong, in one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ws::tool {

// The most a file the command reads may hold: a movie's budget is 64 MiB inflated, and no
// script of input comes near it.
inline constexpr size_t kMostInputBytes = size_t{64} << 20;

// Reads `path` whole into `out` ("-" is standard input). False, with `error` set, when it
// cannot be opened, is not a regular file (standard input may be a pipe), holds more than
// `most_bytes`, or a read fails.
bool ReadInputFile(const std::string& path, size_t most_bytes, std::vector<uint8_t>& out,
                   std::string& error);

// Writes `path` with `write`, which gets the temporary file and returns false (setting its
// `why`) when it cannot write it all. False, with `error` set and nothing left behind, when
// anything fails.
bool ReplaceFile(const std::string& path,
                 const std::function<bool(std::FILE*, std::string& why)>& write,
                 std::string& error);

}  // namespace ws::tool
