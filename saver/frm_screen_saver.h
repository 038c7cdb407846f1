// frmScreenSaver: the saver's only window. Its load handler lays it over the screen with the
// player in the middle; its handlers watch for activity and end the program; its timer keeps
// the watches on time.
#pragma once

#include <cstdint>
#include <string_view>

#include "movie/automation.h"
#include "movie/swf_play.h"
#include "platform/platform.h"
#include "saver/module1.h"

namespace ws::saver {

class frmScreenSaver final : public platform::WindowEvents, public movie::EventSink {
 public:
  frmScreenSaver(platform::Platform& platform, Module1& module1)
      : platform_(platform), module1_(module1) {}

  // The player component built from the window's stored description.
  void AttachPlayer(movie::swfPlay* player) { swfPlay_ = player; }
  movie::swfPlay& swfPlay() { return *swfPlay_; }

  void Form_Load();

  // Window events.
  void MouseDown(int16_t button, int16_t shift, float x, float y) override;
  void MouseMove(int16_t button, int16_t shift, float x, float y) override;
  void KeyDown(int16_t key_code, int16_t shift) override;
  // The screen changed: the window and the player are laid over it again as at load.
  void Resize() override;
  // Another program has the keyboard: keys typed now would go there, unseen. The saver ends
  // as activity ends it.
  void Deactivate() override;

  // The player's events arrive here by dispatch identifier.
  void RaiseEvent(int32_t dispid, std::span<const movie::Variant> args) override;
  void swfPlay_FSCommand(std::string_view command, std::string_view args);

  // The tick of tmrAnimation.
  void tmrAnimation_Timer();

 private:
  // The load handler's layout: the window the screen's size, the player the screen less the
  // margin, centred.
  void LayOut();
  void CheckActivity(float x, float y);
  [[noreturn]] void EndSaver();
  void UpdateClocks();

  platform::Platform& platform_;
  Module1& module1_;
  movie::swfPlay* swfPlay_ = nullptr;
};

}  // namespace ws::saver
