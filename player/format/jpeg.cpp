// JPEG images of the movie: a shared tables stream (quantisation and Huffman tables) and, per
// image, an abbreviated stream that relies on those tables. The streams are merged into one
// complete stream here and handed to the platform's decoder (gfx/jpeg_decoder.h), which yields
// premultiplied 0xAARRGGBB pixels (opaque, so premultiplying changes nothing).
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/jpeg_decoder.h"
#include "player/format/jpeg_stream.h"
#include "player/format/movie.h"

namespace ws::player::format {
namespace {

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA;
constexpr uint8_t kDQT = 0xDB, kDHT = 0xC4, kDAC = 0xCC, kDRI = 0xDD;

// Markers that stand alone, without a length: start and end of image, restarts, TEM.
bool Standalone(uint8_t marker) {
  return marker == kSOI || marker == kEOI || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Frame headers: SOF0 to SOF15 but for DHT, JPG and DAC, which share their range.
bool FrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != kDHT && marker != 0xC8 && marker != kDAC;
}

std::string Hex(uint8_t marker) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "FF%02X", marker);
  return buf;
}

// One marker segment: the marker and its bytes, from the 0xFF to the segment's end.
struct Segment {
  uint8_t marker = 0;
  std::span<const uint8_t> bytes;
};

// Walks the marker segments of `s` up to its scan. `on_segment` sees each segment before the
// scan; the return is the offset of the scan's marker, s.size() when the stream has none, or
// nothing with `error` set when the stream is malformed. `what` names the stream in messages.
template <typename OnSegment>
std::optional<size_t> WalkToScan(std::span<const uint8_t> s, const char* what, OnSegment on_segment,
                                 std::string* error) {
  size_t pos = 0;
  auto fail = [&](const std::string& problem) -> std::optional<size_t> {
    if (error)
      *error = std::string(what) + " stream, offset " + std::to_string(pos) + ": " + problem;
    return std::nullopt;
  };
  while (pos < s.size()) {
    if (s[pos] != 0xFF) return fail("a marker was expected");
    while (pos + 1 < s.size() && s[pos + 1] == 0xFF) ++pos;  // fill bytes
    if (pos + 1 >= s.size()) return fail("the stream ends inside a marker");
    const uint8_t marker = s[pos + 1];
    size_t size = 2;
    if (!Standalone(marker)) {
      if (pos + 4 > s.size()) return fail("segment " + Hex(marker) + " has no length");
      const size_t length = static_cast<size_t>(s[pos + 2]) << 8 | s[pos + 3];
      if (length < 2 || pos + 2 + length > s.size())
        return fail("segment " + Hex(marker) + " runs past the end of the stream");
      size = 2 + length;
    }
    if (marker == kSOS) return pos;
    on_segment(Segment{marker, s.subspan(pos, size)});
    pos += size;
  }
  return s.size();
}

}  // namespace

bool MergeJpegTables(std::span<const uint8_t> tables, std::span<const uint8_t> data,
                     std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  out.reserve(tables.size() + data.size() + 4);
  out.push_back(0xFF);
  out.push_back(kSOI);
  auto append = [&out](std::span<const uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  // From the tables stream only the tables: its own markers (JFIF and the like) would repeat
  // the image's.
  const auto tables_end = WalkToScan(
      tables, "tables",
      [&](const Segment& seg) {
        if (seg.marker == kDQT || seg.marker == kDHT || seg.marker == kDAC || seg.marker == kDRI)
          append(seg.bytes);
      },
      error);
  if (!tables_end) return false;
  const auto scan = WalkToScan(
      data, "image",
      [&](const Segment& seg) {
        if (seg.marker != kSOI && seg.marker != kEOI) append(seg.bytes);
      },
      error);
  if (!scan) return false;
  if (*scan >= data.size()) {
    if (error) *error = "image stream: no scan";
    return false;
  }
  append(data.subspan(*scan));
  if (out.size() < 4 || out[out.size() - 2] != 0xFF || out.back() != kEOI) {
    out.push_back(0xFF);  // a stream cut after its last scan still ends as a stream should
    out.push_back(kEOI);
  }
  return true;
}

namespace {

// The size the first frame header of `s` names, walking its segments up to its scan (`what`
// names the stream in messages). False with `error` set when the stream is malformed, names
// no size, or, when `need_scan`, has no scan.
bool FrameSizeBeforeScan(std::span<const uint8_t> s, const char* what, bool need_scan, int& width,
                         int& height, std::string* error) {
  bool found = false;
  std::string local_error;
  const auto scan = WalkToScan(
      s, what,
      [&](const Segment& seg) {
        // Length (2), precision (1), height (2), width (2).
        if (found || !FrameHeader(seg.marker) || seg.bytes.size() < 9) return;
        height = seg.bytes[5] << 8 | seg.bytes[6];
        width = seg.bytes[7] << 8 | seg.bytes[8];
        found = true;
      },
      &local_error);
  if (!scan) {
    if (error) *error = local_error;
    return false;
  }
  if (need_scan && *scan >= s.size()) {
    if (error) *error = std::string(what) + " stream: no scan";
    return false;
  }
  if (!found || width <= 0 || height <= 0) {
    if (error) *error = found ? "the frame header names an empty image" : "no frame header";
    return false;
  }
  return true;
}

}  // namespace

bool JpegFrameSize(std::span<const uint8_t> stream, int& width, int& height, std::string* error) {
  return FrameSizeBeforeScan(stream, "image", false, width, height, error);
}

int JpegScans(std::span<const uint8_t> stream) {
  // Within a scan's coded data a 0xFF byte is followed by 0x00 or a restart marker, so every
  // FF DA pair starts a scan.
  int scans = 0;
  for (size_t i = 0; i + 1 < stream.size(); ++i)
    scans += stream[i] == 0xFF && stream[i + 1] == kSOS;
  return scans;
}

bool ProbeJpeg(std::span<const uint8_t> tables, std::span<const uint8_t> data, int& width,
               int& height, std::string* error) {
  // What merging the two streams checks, and the frame header, which only the image stream
  // gives the merged one, without the copy that merging makes.
  const auto ignore = [](const Segment&) {};
  return WalkToScan(tables, "tables", ignore, error) &&
         FrameSizeBeforeScan(data, "image", true, width, height, error);
}

bool DecodeJpeg(JpegImage& image, std::string* error, std::vector<uint32_t>* reuse) {
  if (image.decoded) return !image.failed;
  image.decoded = true;
  Bitmap& bmp = *image.bitmap;
  const size_t n = static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.height);
  if (reuse && reuse->capacity() >= n && bmp.pixels.capacity() < n) {
    bmp.pixels.swap(*reuse);
    bmp.pixels.resize(n);  // every pixel is written below
  } else {
    bmp.pixels.assign(n, 0u);
  }
  std::vector<uint8_t> stream;
  std::string problem;
  bool ok = MergeJpegTables(image.tables, image.data, stream, &problem);
  if (ok) {
    ok = gfx::DecodeJpegStream(stream, bmp.width, bmp.height, bmp.pixels.data(), &problem);
    if (!ok) problem = std::string(gfx::JpegDecoderName()) + ": " + problem;
  }
  if (!ok) {
    std::fill(bmp.pixels.begin(), bmp.pixels.end(), 0u);
    image.failed = true;
    if (error) *error = problem;
  }
  // The streams stay: the engine lets go of the pixels of an image it no longer shows and
  // decodes it again when it shows again.
  return ok;
}

}  // namespace ws::player::format
