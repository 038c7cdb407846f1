#include "saver/frm_screen_saver.h"

#include <cstdlib>

#include "clock/update_clocks.h"

namespace ws::saver {

void frmScreenSaver::Form_Load() {
  platform_.SetWindowState(platform::WindowState::Maximized);
  platform_.ShowCursor(false);
  LayOut();
  platform_.SetBackColor(0xFFFFFF);
  module1_.FirstActivityPending = true;
}

void frmScreenSaver::LayOut() {
  constexpr float kUnit = platform::kTwipsPerLayoutUnit;
  constexpr float kMargins = 10.0f;  // layout units: 5 on each side
  platform_.SetWindowHeight(platform_.ScreenHeightTwips());
  platform_.SetWindowWidth(platform_.ScreenWidthTwips());
  // All in single precision; the player's size is read back as the player reports it, so
  // that a size snapped to whole pixels is centred as it really is.
  swfPlay_->SetHeight(platform_.ScreenHeightTwips() / kUnit - kMargins);
  swfPlay_->SetWidth(platform_.ScreenWidthTwips() / kUnit - kMargins);
  const float player_width = swfPlay_->Width();
  const float window_width = platform_.GetWindowWidth();
  swfPlay_->SetLeft((window_width / kUnit - player_width) / 2.0f);
  const float player_height = swfPlay_->Height();
  swfPlay_->SetTop((platform_.ScreenHeightTwips() / kUnit - player_height) / 2.0f);
}

void frmScreenSaver::Resize() {
  LayOut();
}

void frmScreenSaver::Deactivate() {
  EndSaver();
}

void frmScreenSaver::MouseDown(int16_t, int16_t, float x, float y) {
  CheckActivity(x, y);
}
void frmScreenSaver::MouseMove(int16_t, int16_t, float x, float y) {
  CheckActivity(x, y);
}
void frmScreenSaver::KeyDown(int16_t, int16_t) {
  CheckActivity(-1.0f, -1.0f);
}

void frmScreenSaver::CheckActivity(float x, float y) {
  if (x == module1_.LastX && y == module1_.LastY) return;
  module1_.LastX = x;
  module1_.LastY = y;
  if (x == -1.0f || !module1_.FirstActivityPending) EndSaver();
  // The forgiven first report: wait a second, events going on, then spend the grace.
  module1_.Pause(1);
  module1_.FirstActivityPending = false;
}

void frmScreenSaver::RaiseEvent(int32_t dispid, std::span<const movie::Variant> args) {
  if (dispid != movie::kDispidFSCommand) return;  // the player's other events are not handled
  const auto command = args.size() > 0 ? movie::TextOf(args[0]) : std::nullopt;
  const auto argument = args.size() > 1 ? movie::TextOf(args[1]) : std::nullopt;
  swfPlay_FSCommand(command.value_or(std::string_view{}), argument.value_or(std::string_view{}));
}

void frmScreenSaver::swfPlay_FSCommand(std::string_view command, std::string_view) {
  // The movie sends "fullscreen" each time its cycle of watches starts over. That is the movie
  // looping, not the user: it may spend a pending grace, but once the grace is spent it
  // changes nothing.
  if (command == "fullscreen" && !module1_.FirstActivityPending) return;
  if (module1_.LastX == -1.0f || !module1_.FirstActivityPending) EndSaver();
  module1_.FirstActivityPending = false;
}

void frmScreenSaver::tmrAnimation_Timer() {
  UpdateClocks();
}

void frmScreenSaver::UpdateClocks() {
  clock::UpdateClocks(platform_, *swfPlay_);
}

void frmScreenSaver::EndSaver() {
  platform_.ShowCursor(true);
  platform_.EndProgram();
  std::abort();  // not reached: ending the program does not return
}

}  // namespace ws::saver
