// Shared pieces of watchsaver-tool's subcommands.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ws::tool {

// A usage or input error: printed as one line, exit status 2.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A regular file of at most kMostInputBytes, or standard input for "-" (tools/files.h).
std::vector<uint8_t> ReadFile(const std::string& path);
// Through a new temporary file renamed into place, never over what is not a regular file, so
// that no partial file is ever left (tools/files.h).
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);
// "WxH" with both in 1..16384.
void ParseSize(const std::string& text, int& width, int& height);

int Simulate(const std::vector<std::string>& args);
int Render(const std::vector<std::string>& args);
int Bench(const std::vector<std::string>& args);

}  // namespace ws::tool
