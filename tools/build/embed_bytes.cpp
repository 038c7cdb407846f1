// Build-time helper: writes a C++ source that holds a file's bytes.
//   ws_embed_bytes INPUT OUTPUT.cpp SYMBOL
// defines `extern const unsigned char SYMBOL[]` and `extern const unsigned long SYMBOL_size`.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ws_embed_bytes INPUT OUTPUT.cpp SYMBOL\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ws_embed_bytes: cannot read %s\n", argv[1]);
    return 2;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const std::string symbol = argv[3];
  const std::string tmp = std::string(argv[2]) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "ws_embed_bytes: cannot write %s\n", tmp.c_str());
    return 2;
  }
  std::fprintf(out, "// Generated from %s; do not edit.\n", argv[1]);
  std::fprintf(out, "extern const unsigned char %s[];\n", symbol.c_str());
  std::fprintf(out, "extern const unsigned long %s_size;\n", symbol.c_str());
  std::fprintf(out, "alignas(16) const unsigned char %s[] = {\n", symbol.c_str());
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::fprintf(out, "%u,%s", bytes[i], (i % 24 == 23) ? "\n" : "");
  }
  if (bytes.empty()) std::fprintf(out, "0");
  std::fprintf(out, "};\nconst unsigned long %s_size = %zuul;\n", symbol.c_str(), bytes.size());
  if (std::fclose(out) != 0 || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "ws_embed_bytes: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
