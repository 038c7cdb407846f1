// What the engine tells of itself for tests and tools: one node of its display tree, and how
// much of each budget a movie has used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/model/model.h"

namespace ws::player {

// One node of the display tree, for tests and tools.
struct InstanceInfo {
  std::string path;  // host form: "Tarnvik/date"; "" for the main timeline
                     // (an instance without a name is written "#depth": "Tarnvik/#16";
                     // every path argument below accepts that form too)
  std::string name;  // instance name ("" when none)
  int depth = 0;
  uint16_t character = 0;
  std::string kind;  // "sprite", "shape", "morph", "text", "button", "bitmap"
  Matrix matrix;
  ColorTransform cx;
  uint16_t ratio = 0;
  int current_frame = 0;  // 1-based, sprites only
  int frame_count = 0;
  bool playing = false;
  bool visible = true;
  double rotation = 0;  // degrees, as _rotation reads it
};

// How much of each budget (player/budgets.h) a movie has used: the largest use seen since the
// player was made, for tests and tools.
struct BudgetUse {
  size_t model_bytes = 0;         // the reader's records
  size_t instances = 0;           // on stage at once
  size_t clones = 0;              // script-made copies on stage at once
  uint64_t burst_steps = 0;       // the steps of one burst
  size_t stack_values = 0;        // on the script stack
  size_t string_bytes = 0;        // the longest string a script made
  size_t burst_string_bytes = 0;  // the string bytes of one burst
  size_t variable_bytes = 0;      // all script variables
  size_t decoded_pixels = 0;      // all decoded images
  uint64_t frame_work = 0;        // the painting work of one frame (painters that count it)
  uint64_t hit_test_edges = 0;    // the edges tested for one pointer event
};

}  // namespace ws::player
