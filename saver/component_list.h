// The program's list of external components: the one type that a stored record may name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "movie/automation.h"

namespace ws::saver {

struct ComponentEntry {
  std::string_view file;
  std::string_view type_name;
  std::string_view short_name;
  std::string_view class_id;
  std::array<std::string_view, 2> interface_ids;
  std::array<int32_t, 3> event_dispids;  // in the order the component declares its events
};

inline constexpr std::array<ComponentEntry, 1> kComponentList = {{
    {"VecMovie.ocx",
     "VectorMovieObjectsCtl.VectorMoviePlayer",
     "VectorMoviePlayer",
     "{6B1E42A7-3C9D-11D1-A5F0-00A0C91E7B42}",
     {"{6B1E42A6-3C9D-11D1-A5F0-00A0C91E7B42}", "{6B1E42A5-3C9D-11D1-A5F0-00A0C91E7B42}"},
     {-609, 1958, movie::kDispidFSCommand}},
}};

inline const ComponentEntry* FindComponent(std::string_view type_name) {
  for (const auto& entry : kComponentList) {
    if (entry.type_name == type_name) return &entry;
  }
  return nullptr;
}

}  // namespace ws::saver
