// Engine-internal header.
// The movie's JPEG streams as the platform's decoder wants them. A movie stores the shared
// quantisation and Huffman tables once (JPEGTables) and each image as an abbreviated stream
// without them; some writers also leave an end-of-image / start-of-image pair inside a stream.
// These functions walk the streams' marker segments without decoding any pixel.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ws::player::format {

// One complete stream: a start of image, the table segments of `tables` (which may be empty),
// then the segments of `data`, its scan and what follows. Start- and end-of-image markers
// before the scan are dropped. False with `error` (naming the stream and offset) when a
// segment runs past its stream's end or `data` has no scan.
bool MergeJpegTables(std::span<const uint8_t> tables, std::span<const uint8_t> data,
                     std::vector<uint8_t>& out, std::string* error);

// The image's size from the frame header of a complete stream. False with `error` when there
// is no frame header or it names an empty image.
bool JpegFrameSize(std::span<const uint8_t> stream, int& width, int& height, std::string* error);

}  // namespace ws::player::format
