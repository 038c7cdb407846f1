// The movie format's numbers, in one place: tag codes, action codes, and the bits of a button's
// records and transitions, as the published format has them. The reader, the action machine,
// the player, the engine's tests and the hand-written movies of testing/ all use this table. The
// build-time movie writer keeps its own copy on purpose: the clock movie's tests read what it
// writes with this reader, so a number wrong in one cannot hide.
#pragma once

#include <cstdint>

namespace ws::player::format {

// Tag codes: the upper ten bits of a tag's header.
enum class Tag : uint16_t {
  End = 0,
  ShowFrame = 1,
  DefineShape = 2,
  PlaceObject = 4,
  RemoveObject = 5,
  DefineBits = 6,
  DefineButton = 7,
  JPEGTables = 8,
  SetBackgroundColor = 9,
  DefineFont = 10,
  DefineText = 11,
  DoAction = 12,
  DefineFontInfo = 13,
  DefineBitsJPEG2 = 21,
  DefineShape2 = 22,
  PlaceObject2 = 26,
  RemoveObject2 = 28,
  DefineShape3 = 32,
  DefineText2 = 33,
  DefineButton2 = 34,
  DefineSprite = 39,
  FrameLabel = 43,
  DefineMorphShape = 46,
};

// Action codes of the version-4 action set.
enum class ActionCode : uint8_t {
  End = 0x00,
  NextFrame = 0x04,
  PrevFrame = 0x05,
  Play = 0x06,
  Stop = 0x07,
  ToggleQuality = 0x08,
  StopSounds = 0x09,
  Add = 0x0A,
  Subtract = 0x0B,
  Multiply = 0x0C,
  Divide = 0x0D,
  Equals = 0x0E,
  Less = 0x0F,
  And = 0x10,
  Or = 0x11,
  Not = 0x12,
  StringEquals = 0x13,
  StringLength = 0x14,
  StringExtract = 0x15,
  Pop = 0x17,
  ToInteger = 0x18,
  GetVariable = 0x1C,
  SetVariable = 0x1D,
  SetTarget2 = 0x20,
  StringAdd = 0x21,
  GetProperty = 0x22,
  SetProperty = 0x23,
  CloneSprite = 0x24,
  RemoveSprite = 0x25,
  Trace = 0x26,
  StartDrag = 0x27,
  EndDrag = 0x28,
  StringLess = 0x29,
  RandomNumber = 0x30,
  MBStringLength = 0x31,
  CharToAscii = 0x32,
  AsciiToChar = 0x33,
  GetTime = 0x34,
  MBStringExtract = 0x35,
  MBCharToAscii = 0x36,
  MBAsciiToChar = 0x37,
  GotoFrame = 0x81,
  GetURL = 0x83,
  WaitForFrame = 0x8A,
  SetTarget = 0x8B,
  GoToLabel = 0x8C,
  WaitForFrame2 = 0x8D,
  Push = 0x96,
  Jump = 0x99,
  GetURL2 = 0x9A,
  If = 0x9D,
  Call = 0x9E,
  GotoFrame2 = 0x9F,
};

// An action whose code is 0x80 or above is followed by a 16-bit length and that many bytes of
// operands; the others are one byte long.
constexpr bool HasOperands(uint8_t code) {
  return code >= 0x80;
}

// Which states of a button a button record draws in (bits of the record's first byte).
enum ButtonStateBit : uint8_t {
  kButtonUp = 0x01,
  kButtonOver = 0x02,
  kButtonDown = 0x04,
  kButtonHitTest = 0x08,
};

// Transition condition bits of a button's action list.
enum ButtonCondition : uint16_t {
  kIdleToOverUp = 0x0001,
  kOverUpToIdle = 0x0002,
  kOverUpToOverDown = 0x0004,
  kOverDownToOverUp = 0x0008,
  kOverDownToOutDown = 0x0010,
  kOutDownToOverDown = 0x0020,
  kOutDownToIdle = 0x0040,
  kIdleToOverDown = 0x0080,
  kOverDownToIdle = 0x0100,
};

}  // namespace ws::player::format
