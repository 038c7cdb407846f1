// What one movie may cost the engine. Every budget is enforced where its cost arises:
//  - while the movie is read, a movie that passes one is refused: MovieError names the budget
//    and the tag and byte offset where it was passed;
//  - while it plays, the work that would pass one is cut off there, the player goes on, and the
//    cut-off is reported once through the diagnostic callback (Settings::on_diagnostic).
// The numbers are chosen so that any movie of 1 MB or less plays ten frames at 320 x 240
// within a few seconds and a few hundred megabytes, and the clock movie stays far inside
// every one of them (docs/architecture.md lists both).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ws::player::budget {

// --- reading ----------------------------------------------------------------------------------
// A compressed movie's body, inflated.
inline constexpr size_t kInflatedBytes = size_t{64} << 20;
// Every record the reader builds (frames, placements, edges, styles, glyphs, texts, scripts,
// image streams), counted by the memory it takes, not by the bytes it came from.
inline constexpr size_t kModelBytes = size_t{64} << 20;
// One image, and one side of it.
inline constexpr size_t kImagePixels = size_t{1} << 24;
inline constexpr int kImageSide = 16384;
// The scans of one JPEG image: each is a pass of decoding over the whole picture (a progressive
// image's encoders make about ten).
inline constexpr int kJpegScans = 64;
// Sprites within sprites.
inline constexpr int kSpriteNesting = 64;

// --- the display tree -------------------------------------------------------------------------
// Instances on stage at once (the main timeline not counted); placements beyond are not made.
inline constexpr size_t kInstances = 10000;
// Script-made copies on stage at once; clones beyond are not made.
inline constexpr size_t kClones = 1000;

// --- scripts ----------------------------------------------------------------------------------
// Work of one burst: everything the engine does for one outside event (the start, a tick, a
// go-to from the host, a pointer event). One step is an action, a frame that a go-to or a
// rebuild replays, a display-list change it applies, or an instance looked at for a path or a
// drawn size. What is left when it is spent does not run.
inline constexpr uint64_t kBurstSteps = 100000;
// Calls of another frame's scripts within one another.
inline constexpr int kCallDepth = 32;
// The longest string a script may make, in bytes.
inline constexpr size_t kStringBytes = size_t{64} << 10;
// String bytes that the scripts of one burst may make, all strings together.
inline constexpr size_t kBurstStringBytes = size_t{16} << 20;
// Values on the script stack.
inline constexpr size_t kStackValues = 10000;
// Every script variable, its name and its text, on all instances together.
inline constexpr size_t kVariableBytes = size_t{16} << 20;

// --- images -----------------------------------------------------------------------------------
// Decoded images, all together (four bytes a pixel): as much as one image of the largest size;
// images beyond are drawn transparent.
inline constexpr size_t kDecodedPixels = size_t{16} << 20;

// --- drawing ----------------------------------------------------------------------------------
// Painting work of one frame, in units of about one pixel painted (a segment of an outline or
// a cell of coverage counts a few): a fixed part and a part for every pixel of the view, up to
// a most that holds on views of any size. Whatever a frame would draw beyond it is not drawn.
inline constexpr uint64_t kFrameWorkBase = uint64_t{8} << 20;
inline constexpr uint64_t kFrameWorkPerPixel = 32;
inline constexpr uint64_t kFrameWorkMost = uint64_t{64} << 20;
// The budget of one frame on a view of `pixels`.
constexpr uint64_t FrameWork(uint64_t pixels) {
  const uint64_t grown = kFrameWorkBase + kFrameWorkPerPixel * pixels;
  return grown < kFrameWorkMost ? grown : kFrameWorkMost;
}
// Cells of coverage that one shape or one line style holds at once, 16 bytes each; a shape
// that needs more is not drawn.
inline constexpr size_t kShapeCells = size_t{4} << 20;

// --- pointer input ----------------------------------------------------------------------------
// Edges tested against the pointer for one pointer event; buttons beyond are not hit.
inline constexpr uint64_t kHitTestEdges = 1000000;

// --- reports ----------------------------------------------------------------------------------
// Diagnostics of one burst (trace output included); the rest are counted in one last line.
inline constexpr int kBurstDiagnostics = 100;

}  // namespace ws::player::budget
