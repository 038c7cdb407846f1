// The stored window description and the player's state block, written at build time
// (ws_make_form). What they write is read back at start-up by saver/form_description and
// movie/player_record, and ws_make_form checks that it reads back before it writes the file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "movie/player_record.h"

namespace ws::authoring::form {

// Builds the block that carries `movie`.
std::vector<uint8_t> WriteFormDescription(std::span<const uint8_t> movie);

// Writes the state block: magic, movie length, the movie's bytes unchanged, the property block.
// The extent is that of a 6400 x 4800 twip player (the movie's stage).
std::vector<uint8_t> WriteStateBlock(std::span<const uint8_t> movie,
                                     const movie::PlayerProperties& properties);

// The player's extent for a size in twips, as stored: hundredths of a millimetre in the low
// half, kExtentHighHalf in the high half.
uint32_t ExtentWord(int twips);

}  // namespace ws::authoring::form
