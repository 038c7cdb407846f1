// The saver as the platform starts it: the window built from its stored description, with its
// player and timer, then the load handler, then the window shown.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "movie/swf_play.h"
#include "platform/platform.h"
#include "saver/form_description.h"
#include "saver/frm_screen_saver.h"
#include "saver/module1.h"

namespace ws::saver {

// The stored window description that the program carries, and the movie inside it.
std::span<const uint8_t> EmbeddedForm();
std::span<const uint8_t> EmbeddedMovie();

class SaverProgram {
 public:
  // Builds the window, the player (which loads its movie and runs frame 1) and the timer from
  // the stored description. Throws FormError, movie::RecordError or player::MovieError.
  SaverProgram(platform::Platform& platform, std::span<const uint8_t> form_block);

  // Runs the load handler, then shows the window. No event is handled in between.
  void Start();

  frmScreenSaver& form() { return form_; }
  movie::swfPlay& player() { return *player_; }
  const movie::swfPlay& player() const { return *player_; }
  Module1& module1() { return module1_; }
  const FormDescription& description() const { return description_; }

 private:
  platform::Platform& platform_;
  FormDescription description_;
  Module1 module1_;
  frmScreenSaver form_;
  std::unique_ptr<movie::swfPlay> player_;
};

// Starts the saver from the embedded description and runs it until it ends.
int RunSaver(platform::Platform& platform);

}  // namespace ws::saver
