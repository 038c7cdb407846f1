// The action machine: a table of scripts and the value each reports, plus control flow,
// targets and the cut-off of runaway scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/actions/target_path.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

using enum format::ActionCode;

// A stage with a two-frame clip "clip" (frame 2 labelled "two") at depth 1, placed at
// (200, 100) twips, and a main timeline of three frames whose frame 1 runs `script`.
Bytes Stage(const Bytes& script, const Bytes& frame2_script = {}) {
  // The body of a DefineSprite tag opens with two 16-bit fields, the character id and the frame
  // count. Both happen to be 2 here.
  Bytes sprite = U16Bytes(2);
  const Bytes count = U16Bytes(2);
  sprite.insert(sprite.end(), count.begin(), count.end());
  MovieBytes::AppendTag(sprite, Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  // A label belongs to the frame that the next ShowFrame closes, so after the first ShowFrame it
  // names frame 2.
  MovieBytes::AppendTag(sprite, Tag::FrameLabel, Script::Cstr("two"));
  MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  MovieBytes::AppendTag(sprite, Tag::End, {});
  MovieBytes m(3);
  // The rectangle is 400 by 200 twips. At 20 twips to the pixel that makes the clip 20 pixels
  // wide, the width the value table expects, and 40 once its x scale is set to 200.
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 400, 200)).Tag(Tag::DefineSprite, sprite);
  Mx at{1, 0, 0, 1, 200, 100};
  // Placed ahead of the DoAction tags, because the scripts look the clip up by name in this same
  // frame.
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = 2, .matrix = &at, .name = "clip"}));
  // Stop has a tag of its own before the script under test, so the main timeline rests on frame 1
  // even when that script is cut off. Frame 2's script therefore runs only when something calls
  // it.
  m.Tag(Tag::DoAction, Script().Op(Stop).Done());
  m.Tag(Tag::DoAction, script).ShowFrame();
  m.Tag(Tag::FrameLabel, Script::Cstr("sub"));
  if (!frame2_script.empty()) m.Tag(Tag::DoAction, frame2_script);
  m.ShowFrame().ShowFrame().End();
  return m.Build();
}

struct ValueCase {
  const char* name;
  // Must leave the value to report on top of the stack. It carries no reporting code of its own,
  // since ReportScript adds that.
  Script expr;
  std::string expected;
};

std::vector<ValueCase> ValueCases() {
  // Gives each row a new Script to chain on, so no bytes leak from one row to the next.
  auto S = [] { return Script(); };
  // Some rows turn on operand details. WaitForFrame's {2, 0, 2} is a little-endian, zero-based
  // frame index, 2, then a count of actions to skip: frame 3 exists, so "b" is added, while index
  // 98 skips both the push and the StringAdd and leaves "a". WaitForFrame2 takes its frame from
  // the stack and keeps only the skip count. Extract positions start at 1, so 2 and 3 on "abcdef"
  // give "bcd". Setting "x" and reading "X" shows that variable names ignore case. Rotation reads
  // back within half a turn, so 354 gives -6.
  return {
      {"add string numbers", S().Push("1").Push("2").Op(Add), "3"},
      {"add float pushes", S().PushNum(1.5f).PushNum(2.25f).Op(Add), "3.75"},
      {"subtract first minus last", S().Push("3.5").Push("1").Op(Subtract), "2.5"},
      {"non-number reads as zero", S().Push("abc").Push("2").Op(Multiply), "0"},
      {"empty reads as zero", S().Push("").Push("5").Op(Add), "5"},
      {"divide", S().Push("7").Push("2").Op(Divide), "3.5"},
      {"divide by zero", S().Push("1").Push("0").Op(Divide), "#ERROR#"},
      {"less is numeric", S().Push("9").Push("10").Op(Less), "1"},
      {"not less", S().Push("10").Push("9").Op(Less), "0"},
      {"equals numerically", S().Push("5").Push("5.0").Op(Equals), "1"},
      {"string equals is exact", S().Push("5").Push("5.0").Op(StringEquals), "0"},
      {"string less", S().Push("abc").Push("abd").Op(StringLess), "1"},
      {"and", S().Push("1").Push("0").Op(And), "0"},
      {"or", S().Push("1").Push("0").Op(Or), "1"},
      {"not", S().Push("0").Op(Not), "1"},
      {"not of text", S().Push("x").Op(Not), "1"},
      {"string length", S().Push("hello").Op(StringLength), "5"},
      {"string add", S().Push("foo").Push("bar").Op(StringAdd), "foobar"},
      {"string extract", S().Push("abcdef").Push("2").Push("3").Op(StringExtract), "bcd"},
      {"string extract past end", S().Push("abc").Push("2").Push("10").Op(StringExtract), "bc"},
      {"to integer truncates", S().Push("-3.7").Op(ToInteger), "-3"},
      {"char to ascii", S().Push("A").Op(CharToAscii), "65"},
      {"ascii to char", S().Push("66").Op(AsciiToChar), "B"},
      {"multi-byte length", S().Push("h\xC3\xA9").Op(MBStringLength), "2"},
      {"multi-byte char code", S().Push("\xC3\xA9").Op(MBCharToAscii), "233"},
      {"multi-byte extract", S().Push("a\xC3\xA9z").Push("2").Push("1").Op(MBStringExtract),
       "\xC3\xA9"},
      {"pop drops the top", S().Push("kept").Push("dropped").Op(Pop), "kept"},
      {"variables", S().Push("x").Push("42").Op(SetVariable).Push("X").Op(GetVariable), "42"},
      {"variable of another clip",
       S().Push("clip:v").Push("7").Op(SetVariable).Push("/clip:v").Op(GetVariable), "7"},
      {"unset variable", S().Push("nothing").Op(GetVariable), ""},
      {"current frame of self", S().Push("").Push("4").Op(GetProperty), "1"},
      {"total frames of a clip", S().Push("clip").Push("5").Op(GetProperty), "2"},
      {"x of a clip in pixels", S().Push("/clip").Push("0").Op(GetProperty), "10"},
      {"width of a clip", S().Push("clip").Push("8").Op(GetProperty), "20"},
      {"target path", S().Push("clip").Push("11").Op(GetProperty), "/clip"},
      {"name", S().Push("clip").Push("13").Op(GetProperty), "clip"},
      {"set x",
       S().Push("clip").Push("0").Push("33").Op(SetProperty).Push("clip").Push("0").Op(GetProperty),
       "33"},
      {"set rotation",
       S().Push("clip")
           .Push("10")
           .Push("90")
           .Op(SetProperty)
           .Push("clip")
           .Push("10")
           .Op(GetProperty),
       "90"},
      {"rotation 720 is 0",
       S().Push("clip")
           .Push("10")
           .Push("720")
           .Op(SetProperty)
           .Push("clip")
           .Push("10")
           .Op(GetProperty),
       "0"},
      {"rotation 354 reads -6",
       S().Push("clip")
           .Push("10")
           .Push("354")
           .Op(SetProperty)
           .Push("clip")
           .Push("10")
           .Op(GetProperty),
       "-6"},
      {"set alpha",
       S().Push("clip").Push("6").Push("50").Op(SetProperty).Push("clip").Push("6").Op(GetProperty),
       "50"},
      {"set visible",
       S().Push("clip").Push("7").Push("0").Op(SetProperty).Push("clip").Push("7").Op(GetProperty),
       "0"},
      {"set xscale",
       S().Push("clip")
           .Push("2")
           .Push("200")
           .Op(SetProperty)
           .Push("clip")
           .Push("8")
           .Op(GetProperty),
       "40"},
      {"set name",
       S().Push("clip")
           .Push("13")
           .Push("renamed")
           .Op(SetProperty)
           .Push("renamed")
           .Push("13")
           .Op(GetProperty),
       "renamed"},
      {"set target",
       S().With(SetTarget, Script::Cstr("clip"))
           .Push("")
           .Push("11")
           .Op(GetProperty)
           .With(SetTarget, Script::Cstr("")),
       "/clip"},
      {"set target by value", S().Push("clip").Op(SetTarget2).Push("").Push("13").Op(GetProperty),
       "clip"},
      {"unknown action skipped by length",
       S().With(static_cast<ActionCode>(0xC7), {1, 2, 3}).Push("ok"), "ok"},
      {"wait for a frame that exists",
       S().Push("a").With(WaitForFrame, {2, 0, 2}).Push("b").Op(StringAdd), "ab"},
      {"wait for a missing frame skips",
       S().Push("a").With(WaitForFrame, {98, 0, 2}).Push("b").Op(StringAdd), "a"},
      {"wait for a label",
       S().Push("a").Push("sub").With(WaitForFrame2, {2}).Push("b").Op(StringAdd), "ab"},
      {"substring from the most negative index: from the start",
       S().Push("abcd").Push("-2147483648").Push("2").Op(StringExtract), "ab"},
      {"characters from the most negative index: from the start",
       S().Push("abcd").Push("-2147483648").Push("3").Op(MBStringExtract), "abc"},
      {"random below one is zero", S().Push("1").Op(RandomNumber), "0"},
      {"random stays below its bound", S().Push("3").Op(RandomNumber).Push("3").Op(Less), "1"},
  };
}

TEST(Actions, ValueTable) {
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.name);
    // A new movie for each row keeps variables, renamed clips and changed properties from reaching
    // the next one.
    auto r = Load(Stage(ReportScript(c.expr)));
    // An assertion that ends the test, since the lines below index the first command. It also
    // catches a script that reported twice.
    ASSERT_EQ(r->commands.size(), 1u);
    EXPECT_EQ(r->commands[0].first, "r");
    EXPECT_EQ(r->commands[0].second, c.expected);
  }
}

// "path:frame" and "path:variable" split at the last colon; without one there is no path.
TEST(Actions, SplitTargetPath) {
  struct Case {
    const char* text;
    const char* path;  // null: no path
    const char* name;
  };
  // An empty path and no path are different results: ":v" has a path of "", while "two" and ""
  // have none.
  const Case cases[] = {
      {"two", nullptr, "two"},
      {"/clip:two", "/clip", "two"},
      {"../sub:count", "../sub", "count"},
      {"a:b:c", "a:b", "c"},
      {":v", "", "v"},
      {"clip:", "clip", ""},
      {"", nullptr, ""},
      {"/:3", "/", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const actions::TargetPath tp = actions::SplitTargetPath(c.text);
    EXPECT_EQ(tp.path.value_or("(none)"), c.path ? c.path : "(none)");
    EXPECT_EQ(tp.name, c.name);
  }
}

TEST(Actions, IfAndJump) {
  // if (cond) push "yes" else push "no", reported.
  for (const auto& [cond, expected] :
       {std::pair{"1", "yes"}, {"0", "no"}, {"abc", "no"}, {"2", "yes"}}) {
    // The condition is read as a number: "abc" counts as zero and takes the "no" branch, and any
    // nonzero value such as "2" takes "yes".
    SCOPED_TRACE(cond);
    Script yes;
    yes.Push("yes");
    Script no;
    no.Push("no");
    Script jump;
    // Offsets count from the end of the branching action, so the size of the "yes" block is
    // exactly what carries the "no" path past it.
    jump.Jump(static_cast<int16_t>(yes.bytes().size()));
    Script s;
    s.Push("FSCommand:r").Push(cond);
    // A true condition has to clear the "no" block and also the jump that ends it, or it would
    // land on that jump and skip "yes" too.
    s.If(static_cast<int16_t>(no.bytes().size() + jump.bytes().size()));
    // Both paths meet at GetURL2 with a single value above "FSCommand:r" on the stack, which it
    // takes as the argument and the address.
    s.Append(no).Append(jump).Append(yes).GetURL2();
    auto r = Load(Stage(s.Done()));
    ASSERT_EQ(r->commands.size(), 1u);
    EXPECT_EQ(r->commands[0].second, expected);
  }
}

TEST(Actions, LoopCountsAndRunawayIsCutOff) {
  // i = 0; while (i < 10) i = i + 1; report i
  Script body;
  // The first "i" is the name SetVariable stores to. It waits under the sum while the second one
  // is turned into its value.
  body.Push("i").Push("i").Op(GetVariable).Push("1").Op(Add).Op(SetVariable);
  Script test;
  // If branches on true, so the test is inverted: it yields 1 once i reaches 10, and that leaves
  // the loop.
  test.Push("i").Op(GetVariable).Push("10").Op(Less).Op(Not);
  Script back;
  back.Jump(0);
  // The two fives are the If and the closing Jump. Each takes five bytes: the action code, a
  // 16-bit length and a 16-bit offset.
  const auto loop_size = static_cast<int16_t>(test.bytes().size() + 5 + body.bytes().size() + 5);
  Script s;
  s.Push("i")
      .Push("0")
      .Op(SetVariable)
      .Append(test)
      .If(static_cast<int16_t>(body.bytes().size() + 5));
  // The offset starts after this jump, so going back by the whole loop, this jump included, lands
  // on the first byte of the test.
  s.Append(body).Jump(static_cast<int16_t>(-loop_size));
  s.Push("FSCommand:r").Push("i").Op(GetVariable).GetURL2();
  auto r = Load(Stage(s.Done()));
  ASSERT_EQ(r->commands.size(), 1u);
  EXPECT_EQ(r->commands[0].second, "10");
  // Ten rounds must stay within the script budget: an ordinary loop may not be reported as a
  // runaway.
  EXPECT_TRUE(r->diagnostics.empty());

  // A jump to itself never ends: it is cut off and reported, and the player goes on.
  Script forever;
  // Minus five is the jump's own size, so it lands on itself. The command after it is unreachable
  // and would show up only if the cut-off skipped ahead instead of ending the script.
  forever.Jump(-5).GetURL("FSCommand:after", "");
  auto stuck = Load(Stage(forever.Done()));
  EXPECT_TRUE(stuck->commands.empty());
  ASSERT_FALSE(stuck->diagnostics.empty());
  EXPECT_NE(stuck->diagnostics[0].find("cut off"), std::string::npos);
  stuck->player->Tick();  // a fresh budget: still runs
  // The clip moves from frame 1 to 2 on that tick, so the cut-off ended one script and not
  // playback.
  EXPECT_EQ(stuck->player->Find("clip")->current_frame, 2);
}

TEST(Actions, GotoPingPongIsCutOff) {
  // Frame 2 sends the timeline to frame 3 and frame 3 back to frame 2, forever.
  MovieBytes m(3);
  // The stop keeps loading from running into the loop; it starts only when the host sends the
  // timeline to frame 2.
  m.Tag(Tag::DoAction, Script().Op(Stop).Done()).ShowFrame();
  // The action's index starts at 0, so 2 means frame 3, and the 1 in the next frame means frame 2.
  m.Tag(Tag::DoAction, Script().GotoFrame(2).Done()).ShowFrame();
  m.Tag(Tag::DoAction, Script().GotoFrame(1).Done()).ShowFrame().End();
  auto r = Load(m.Build());
  // Neither frame's script is long, so the limit has to span the whole chain of jumps. A budget
  // renewed for each frame would never run out here.
  r->player->GotoFrame("", 1);
  ASSERT_FALSE(r->diagnostics.empty());
  EXPECT_NE(r->diagnostics.back().find("cut off"), std::string::npos);
}

TEST(Actions, CallRunsALabelledFrameWithoutMovingThePlayhead) {
  // Goes into frame 2, which the stopped timeline does not reach, so the command can come only
  // from the call.
  const Bytes sub = Script().GetURL("FSCommand:called", "from sub").Done();
  auto r = Load(Stage(Script().Push("/:sub").With(Call, {}).Done(), sub));
  EXPECT_EQ(r->commands,
            (std::vector<std::pair<std::string, std::string>>{{"called", "from sub"}}));
  // Call borrows the frame's script only. A goto in its place would leave the playhead on 2.
  EXPECT_EQ(r->player->Find("")->current_frame, 1);
  // A call to a frame number, and to a label that does not exist.
  auto r2 =
      Load(Stage(Script().Push("/:2").With(Call, {}).Push("/:none").With(Call, {}).Done(), sub));
  // One command from two calls: "/:2" counts frames from 1 and reaches the same script as "sub",
  // and the missing label is passed over without stopping the script.
  EXPECT_EQ(r2->CommandNames(), std::vector<std::string>{"called"});
}

TEST(Actions, FrameActionsOnTargets) {
  struct Case {
    const char* name;
    Script script;
    // Counted from 1. The clip stands on frame 1 and plays after loading, so a row expecting 1 and
    // true says the script had no effect.
    int clip_frame;
    bool clip_playing;
  };
  auto S = [] { return Script(); };
  // Every goto that finds its frame leaves the clip stopped unless GotoFrame2's operand is 1,
  // which plays on. The "/clip:two" row sets no target, so the path inside the value must pick the
  // clip.
  const Case cases[] = {
      {"goto label", S().SetTarget("clip").GoToLabel("two"), 2, false},
      {"goto frame", S().SetTarget("/clip").GotoFrame(1), 2, false},
      {"next frame", S().SetTarget("clip").Op(NextFrame), 2, false},
      {"stop", S().SetTarget("clip").Op(Stop), 1, false},
      {"goto and play by value", S().SetTarget("clip").Push("2").With(GotoFrame2, {1}), 2, true},
      {"goto label by value", S().SetTarget("clip").Push("two").With(GotoFrame2, {0}), 2, false},
      {"goto path:label by value", S().Push("/clip:two").With(GotoFrame2, {0}), 2, false},
      {"unknown target does nothing", S().SetTarget("nobody").Op(Stop), 1, true},
      {"unknown label does nothing", S().SetTarget("clip").GoToLabel("three"), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Load(Stage(Script(c.script).Done()));
    const auto clip = r->player->Find("clip");
    EXPECT_EQ(clip->current_frame, c.clip_frame);
    EXPECT_EQ(clip->playing, c.clip_playing);
    EXPECT_EQ(r->player->Find("")->current_frame, 1);  // the script's own timeline stays
  }
}

TEST(Actions, GetUrlRaisesOnlyCommands) {
  // The "FSCommand:" prefix matches in either case and is removed, while the rest keeps its
  // spelling, as in "Quit". The web address yields no command, and the others arrive in script
  // order.
  Script s;
  s.GetURL("FSCommand:fullscreen", "true").GetURL("http://example.invalid/", "_blank");
  s.GetURL("fscommand:Quit", "").Push("FSCommand:x").Push("args").GetURL2();
  auto r = Load(Stage(s.Done()));
  EXPECT_EQ(r->commands, (std::vector<std::pair<std::string, std::string>>{
                             {"fullscreen", "true"}, {"Quit", ""}, {"x", "args"}}));
}

TEST(Actions, CloneAndRemoveSprite) {
  Script s;
  // CloneSprite takes the source, the new name and the depth, pushed in that order.
  s.Push("clip").Push("copy").Push("1").Op(CloneSprite);  // clone "clip" as "copy"
  s.Push("copy").Push("0").Push("50").Op(SetProperty);    // move only the copy
  s.Push("clip").Op(RemoveSprite);                        // not script-made: stays
  auto r = Load(Stage(s.Done()));
  Player& p = *r->player;
  const auto copy = p.Find("copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->character, p.Find("clip")->character);
  EXPECT_EQ(copy->current_frame, 1);
  // Fifty pixels are 1000 twips. The original still at 200 shows that the copy has a matrix of its
  // own.
  EXPECT_EQ(copy->matrix.tx, 1000);
  EXPECT_EQ(p.Find("clip")->matrix.tx, 200);
  EXPECT_TRUE(p.Find("clip"));
  // Runs the same steps and then removes the copy. RemoveSprite works on a clip made by a script,
  // though it left the placed one alone above.
  auto r2 = Load(Stage(Script(s).Push("copy").Op(RemoveSprite).Done()));
  EXPECT_FALSE(r2->player->Find("copy"));
  // A depth beyond the last one places the copy at the last one.
  auto r3 = Load(Stage(Script().Push("clip").Push("far").Push("1e12").Op(CloneSprite).Done()));
  const auto far = r3->player->Find("far");
  ASSERT_TRUE(far);
  // The largest 32-bit signed integer. 1e12 does not fit, and converting it unclamped would be
  // undefined behaviour in C++.
  EXPECT_EQ(far->depth, 2147483647);
}

// Numbers far out of range from a script are saturated where they become colours: an alpha of
// 1e300 draws the clip as an alpha of 100 does (its rectangle is opaque already), and what an
// infinite multiplier makes of a transparent channel counts as nothing.
TEST(Actions, AnAlphaFarOutOfRangeIsSaturated) {
  // Loads and draws a new movie for each alpha, so the two canvases differ only through that
  // value.
  const auto draw = [](const char* alpha) {
    auto r = Load(Stage(Script().Push("clip").Push("6").Push(alpha).Op(SetProperty).Done()));
    r->player->SetViewSize(64, 48);
    Canvas canvas(64, 48);
    auto painter = MakePainter(Quality::High);
    std::vector<IntRect> dirty;
    r->player->Render(canvas.fb, *painter, dirty);
    // 1e300 is beyond the range of a float, about 3.4e38, so a plain narrowing would store
    // infinity here. The value has to be limited before it is stored as well as when it is
    // applied.
    EXPECT_TRUE(std::isfinite(r->player->Find("clip")->cx.am)) << alpha;
    return canvas;
  };
  // Zero differing pixels is a fair demand because both draws use the same size and painter
  // quality.
  EXPECT_EQ(PixelsDiffering(draw("1e300"), draw("100")), 0u);
  // Red gets a NaN multiplier and must give 0, while green keeps the default multiplier and stays
  // 20. Zero times infinity is NaN as well, so alpha 0 gives 0, but 40 times infinity is infinite
  // and is clamped to 255.
  ColorTransform t;
  t.am = std::numeric_limits<float>::infinity();
  t.rm = std::numeric_limits<float>::quiet_NaN();
  const RGBA c = t.Apply({10, 20, 30, 0});
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 20);
  EXPECT_EQ(c.a, 0);  // 0 x infinity
  EXPECT_EQ(t.Apply({10, 20, 30, 40}).a, 255);
}

TEST(Actions, RotationKeepsScale) {
  // A clip scaled 2 turned to 90 degrees: the matrix turns clockwise on screen (y down).
  Script s;
  s.Push("clip").Push("2").Push("200").Op(SetProperty);
  s.Push("clip").Push("10").Push("90").Op(SetProperty);
  auto r = Load(Stage(s.Done()));
  const Matrix m = r->player->Find("clip")->matrix;
  // With an x scale of 2 and a y scale of 1, a turn by 90 degrees gives a = 2 cos, b = 2 sin, c =
  // -sin and d = cos, that is 0, 2, -1 and 0. The tolerance is for the cosine, which is not
  // exactly zero in floating point.
  EXPECT_NEAR(m.a, 0, 1e-9);
  EXPECT_NEAR(m.b, 2, 1e-9);
  EXPECT_NEAR(m.c, -1, 1e-9);
  EXPECT_NEAR(m.d, 0, 1e-9);
  // Turning is about the clip's own origin, so the position does not move.
  EXPECT_EQ(m.tx, 200);
  EXPECT_DOUBLE_EQ(r->player->Find("clip")->rotation, 90);
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

// A hand clip of 121 frames, each with the script that turns its child "aiguille" to
// (_currentframe - 1) x 6 degrees, placed as "hand" with a skewed dial matrix.
Bytes HandMovie() {
  // Character 2 is a one-frame sprite around the rectangle. It gives the hand clip a child that
  // scripts can address by name and turn.
  Bytes graphic = U16Bytes(2);
  const Bytes one = U16Bytes(1);
  graphic.insert(graphic.end(), one.begin(), one.end());
  MovieBytes::AppendTag(graphic, Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  MovieBytes::AppendTag(graphic, Tag::ShowFrame, {});
  MovieBytes::AppendTag(graphic, Tag::End, {});
  Script turn;
  // The name and property number wait on the stack while the angle is worked out above them. On
  // frame 16 that is 16 x 6 - 6 = 90.
  turn.Push("aiguille").PushNum(10).Push("").Push("4").Op(GetProperty);
  turn.Push("6").Op(Multiply).Push("6").Op(Subtract).Op(SetProperty);
  const Bytes script = turn.Done();
  Bytes hand = U16Bytes(3);
  // Frames 1 to 121 cover 0 to 720 degrees in steps of 6, two full turns with both ends included.
  const Bytes frames = U16Bytes(121);
  hand.insert(hand.end(), frames.begin(), frames.end());
  // Placed once, before the first frame's script. Later frames only turn the child that is already
  // there.
  MovieBytes::AppendTag(hand, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 2, .name = "aiguille"}));
  for (int f = 0; f < 121; ++f) {
    // The same bytes serve all the frames, since the angle comes from the current frame when the
    // script runs.
    MovieBytes::AppendTag(hand, Tag::DoAction, script);
    MovieBytes::AppendTag(hand, Tag::ShowFrame, {});
  }
  MovieBytes::AppendTag(hand, Tag::End, {});
  MovieBytes m(1);
  // The rectangle spans y from -2000 to 400 around the origin, so with y pointing down the hand
  // stands upright at 0 degrees and pivots 400 twips above its lower end.
  m.Tag(Tag::DefineShape, RectShape(1, -100, -2000, 200, 2400))
      .Tag(Tag::DefineSprite, graphic)
      .Tag(Tag::DefineSprite, hand);
  // Movie files hold these factors as 16.16 fixed point, so they do not come back exactly; the
  // last check allows 1e-4 for that.
  Mx dial{0.728775, -0.102371, -0.105591, 0.768509, 4000, 4926};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 10, .character = 3, .matrix = &dial, .name = "heure"}));
  m.ShowFrame().End();
  return m.Build();
}

TEST(Actions, HandClipTurnsItsHandSixDegreesPerFrame) {
  auto r = Load(HandMovie());
  Player& p = *r->player;
  EXPECT_DOUBLE_EQ(p.Find("heure/aiguille")->rotation, 0);
  p.Tick();  // plays on by itself until the host commands it
  EXPECT_NEAR(p.Find("heure/aiguille")->rotation, 6, 1e-9);
  struct Case {
    // The host's frame index starts at 0, so the angle is simply index x 6. Clip frames count from
    // 1, hence the + 1 in the checks below.
    int index;
    double degrees;
  };
  // The list jumps forwards and backwards, passes a full turn (61 gives 366) and repeats 120 and
  // 7, because a command to the frame already shown must leave the same angle.
  for (const Case& c : {Case{0, 0}, Case{15, 90}, Case{42, 252}, Case{59, 354}, Case{61, 366},
                        Case{120, 720}, Case{120, 720}, Case{7, 42}, Case{7, 42}}) {
    SCOPED_TRACE(c.index);
    p.GotoFrame("heure", c.index);
    const auto hand = p.Find("heure/aiguille");
    const double rad = c.degrees * 3.14159265358979323846 / 180;
    // Comparing sines and cosines makes 366 and 6 degrees the same, so the check does not depend
    // on how the rotation property is normalised. The child has no scale, so its matrix is a pure
    // rotation.
    EXPECT_NEAR(hand->matrix.a, std::cos(rad), 1e-9);
    EXPECT_NEAR(hand->matrix.b, std::sin(rad), 1e-9);  // clockwise on screen
    EXPECT_NEAR(hand->matrix.c, -std::sin(rad), 1e-9);
    EXPECT_NEAR(hand->matrix.d, std::cos(rad), 1e-9);
    EXPECT_EQ(p.Find("heure")->current_frame, c.index + 1);
    // A goto from the host also stops the clip. If it played on, the next tick would move the hand
    // another 6 degrees.
    EXPECT_FALSE(p.Find("heure")->playing);
    p.Tick();  // rests on the commanded frame
    EXPECT_EQ(p.Find("heure")->current_frame, c.index + 1);
  }
  // The dial matrix of the clip itself is untouched by its script.
  EXPECT_NEAR(p.Find("heure")->matrix.a, 0.728775, 1e-4);
}

}  // namespace
}  // namespace ws::player::test
