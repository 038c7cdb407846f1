// Build-time helper: writes the smallest movie that behaves like the clock movie at start
// (one white frame whose script stops and sends "fullscreen"). The stored window description
// carries it until the clock movie's builder is part of the build.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ws_placeholder_movie OUT.swf\n");
    return 2;
  }
  static const unsigned char kMovie[] = {
      'F', 'W', 'S', 4, 0x3f, 0x00, 0x00, 0x00,              // signature, version, length 63
      0x78, 0x00, 0x06, 0x40, 0x00, 0x00, 0x12, 0xc0, 0x00,  // stage 0..12800 x 0..9600
      0x00, 0x19, 0x01, 0x00,                                // 25 frames/s, 1 frame
      0x43, 0x02, 0xff, 0xff, 0xff,                          // SetBackgroundColor white
      0x1f, 0x03,                                            // DoAction, 31 bytes
      0x07,                                                  //   Stop
      0x83, 0x1a, 0x00,                                      //   GetURL
      'F', 'S', 'C', 'o', 'm', 'm', 'a', 'n', 'd', ':', 'f', 'u', 'l', 'l', 's', 'c', 'r', 'e', 'e',
      'n', 0x00, 't', 'r', 'u', 'e', 0x00,  //     "FSCommand:fullscreen",
                                            //     "true"
      0x00,                                 //   end of actions
      0x40, 0x00,                           // ShowFrame
      0x00, 0x00,                           // End
  };
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(kMovie, 1, sizeof kMovie, f) != sizeof kMovie || std::fclose(f) != 0) {
    std::fprintf(stderr, "ws_placeholder_movie: cannot write %s\n", argv[1]);
    return 2;
  }
  return 0;
}
