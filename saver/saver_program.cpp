#include "saver/saver_program.h"

#include <cstdio>

extern const unsigned char kEmbeddedForm[];
extern const unsigned long kEmbeddedForm_size;

namespace ws::saver {

std::span<const uint8_t> EmbeddedForm() {
  return {kEmbeddedForm, kEmbeddedForm_size};
}

std::span<const uint8_t> EmbeddedMovie() {
  const FormDescription d = ReadFormDescription(EmbeddedForm());
  return movie::ReadStateBlock(d.player.state_block, d.player.state_block_offset).movie;
}

SaverProgram::SaverProgram(platform::Platform& platform, std::span<const uint8_t> form_block)
    : platform_(platform),
      description_(ReadFormDescription(form_block)),
      module1_(platform),
      form_(platform, module1_) {
  if (description_.name != "frmScreenSaver") {
    throw FormError("stored window description: the window is named \"" +
                    Printable(description_.name) + "\", not \"frmScreenSaver\" at offset 98");
  }
  const PlayerRecord& record = description_.player;
  player_ =
      std::make_unique<movie::swfPlay>(platform_, form_, record.state_block,
                                       record.state_block_offset, description_.window.scale_width);
  // The stored place holds only until the load handler lays the player out.
  const float unit = description_.window.scale_width;
  player_->SetLeft(static_cast<float>(record.left) / unit);
  player_->SetTop(static_cast<float>(record.top) / unit);
  player_->SetWidth(static_cast<float>(record.width) / unit);
  player_->SetHeight(static_cast<float>(record.height) / unit);
  form_.AttachPlayer(player_.get());
  platform_.SetWindowEvents(&form_);
  // The timer's tick sets the hands from the clock's whole seconds through the player, whose
  // every change the platform hears of: a platform may sleep through ticks that find nothing
  // to move.
  platform_.StartTimer(
      description_.timer.interval, [this] { form_.tmrAnimation_Timer(); },
      platform::TickInputs::ClockSeconds);
}

void SaverProgram::Start() {
  form_.Form_Load();
  platform_.Trace("load");
  platform_.ShowWindow();
}

int RunSaver(platform::Platform& platform) {
  SaverProgram program(platform, EmbeddedForm());
  program.Start();
  platform.RunEventLoop();
  return 0;
}

}  // namespace ws::saver
