// The reader's one error. The player's surface (player.h) hands it on as player::MovieError.
#pragma once

#include <stdexcept>

namespace ws::player::format {

// A movie that cannot be read. what() names the problem and where: the tag and byte offset.
class MovieError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ws::player::format
