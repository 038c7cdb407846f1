// Buttons: hit areas under their transform, the pointer state machine and the view mapping.
#include <gtest/gtest.h>

#include "player/budgets.h"
#include "player/format/movie.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

// Builds small movies byte by byte, loads them in a player and drives its pointer calls, judging
// the outcome by the commands the button actions send. Each condition list pairs a mask of
// transitions with the script they run; a button body packs these lists, and a movie places the
// button under a matrix. The tests set the view size before moving the pointer, since the expected
// hits depend on how view points map to the stage. Commands pile up in the recorded result until
// cleared, so a check covers everything sent since the last clear.
struct CondList {
  uint16_t conditions;
  Bytes actions;
};

// A push button whose hit area is character `hit`; its up state draws character `up` if set.
Bytes ButtonBody(uint16_t id, const std::vector<CondList>& lists, int up = -1, uint16_t hit = 1) {
  BitWriter b;
  b.U16(id);
  b.Byte(0);
  b.U16(0);
  const size_t offset_at = 3;
  b.Byte(format::kButtonHitTest);
  b.U16(hit);
  b.U16(1);
  WriteMatrix(b, Mx{});
  WriteCx(b, Cx{});
  if (up >= 0) {
    b.Byte(format::kButtonUp);
    b.U16(static_cast<uint16_t>(up));
    b.U16(2);
    WriteMatrix(b, Mx{});
    WriteCx(b, Cx{});
  }
  b.Byte(0);
  const size_t first = b.bytes().size();
  for (size_t i = 0; i < lists.size(); ++i) {
    const bool last = i + 1 == lists.size();
    b.U16(last ? 0 : static_cast<uint16_t>(4 + lists[i].actions.size()));
    b.U16(lists[i].conditions);
    b.Append(lists[i].actions);
  }
  const auto off = static_cast<uint16_t>(first - offset_at);
  b.bytes()[offset_at] = static_cast<uint8_t>(off & 0xFF);
  b.bytes()[offset_at + 1] = static_cast<uint8_t>(off >> 8);
  return b.bytes();
}

// The text after the "FSCommand:" prefix is the name the tests later find among the recorded
// commands.
Bytes Send(const std::string& c) {
  return Script().GetURL("FSCommand:" + c, "").Done();
}

// Two buttons like the clock's quadrants: an 800 x 800 square scaled 8 x 6, centred on the
// middles of the stage's top-left and top-right quarters. Button 2 sends "Quit" on entering or
// pressing; button 3 reports every transition by name.
Bytes TwoButtons() {
  using namespace format;
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, -400, -400, 800, 800));
  // Both conditions share one list, so either transition runs the same action.
  m.Tag(Tag::DefineButton2, ButtonBody(2, {{kIdleToOverUp | kOverUpToOverDown, Send("Quit")}}));
  m.Tag(Tag::DefineButton2, ButtonBody(3, {{kIdleToOverUp, Send("IdleToOverUp")},
                                           {kOverUpToIdle, Send("OverUpToIdle")},
                                           {kOverUpToOverDown, Send("OverUpToOverDown")},
                                           {kOverDownToOverUp, Send("OverDownToOverUp")},
                                           {kOverDownToOutDown, Send("OverDownToOutDown")},
                                           {kOutDownToOverDown, Send("OutDownToOverDown")},
                                           {kOutDownToIdle, Send("OutDownToIdle")}}));
  // In twips, 20 to a pixel: the shape spans -400 to 400, so x runs from 3200 - 8 * 400 = 0 to
  // 6400 (320 px) and y from 2400 - 6 * 400 = 0 to 4800 (240 px). The right button starts at 9600
  // - 3200 = 6400, so the two share the edge at 320 px.
  Mx left{8, 0, 0, 6, 3200, 2400};
  Mx right{8, 0, 0, 6, 9600, 2400};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 89, .character = 2, .matrix = &left}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 91, .character = 3, .matrix = &right}));
  m.ShowFrame().End();
  return m.Build();
}

// One step of the pointer and the commands the movie must send for it.
struct Step {
  const char* what;
  char op;  // m move, d down, u up, l leave
  float x, y;
  // Compared in order and in full; an empty list means the step must send nothing.
  std::vector<std::string> sent;
};

template <size_t N>
void PlaySteps(Recorded& r, const Step (&steps)[N]) {
  Player& p = *r.player;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Drops what earlier steps sent, so that each step answers for its own commands alone.
    r.commands.clear();
    switch (s.op) {
      case 'm':
        p.PointerMove(s.x, s.y);
        break;
      case 'd':
        p.PointerDown(s.x, s.y);
        break;
      case 'u':
        p.PointerUp(s.x, s.y);
        break;
      default:
        p.PointerLeave();
        break;
    }
    EXPECT_EQ(r.CommandNames(), s.sent);
  }
}

// The view is as large as the stage, so view points are stage pixels. Leaving sends nothing
// because button 2 has no list for it, but it does reset the button: coming back sends "Quit"
// again. A press with no move before it first enters the button and then presses it, hence two
// commands from one call.
TEST(Buttons, QuadrantButtonSendsOnEnterAndPressOnly) {
  auto r = Load(TwoButtons());
  r->player->SetViewSize(640, 480);
  const Step steps[] = {
      {"enter", 'm', 100, 100, {"Quit"}},
      {"move within", 'm', 150, 120, {}},
      {"press", 'd', 150, 120, {"Quit"}},
      {"release", 'u', 150, 120, {}},
      {"below the buttons", 'm', 150, 300, {}},
      {"back in", 'm', 150, 200, {"Quit"}},
      {"leave the view", 'l', 0, 0, {}},
      {"press straight away", 'd', 10, 10, {"Quit", "Quit"}},
      {"release", 'u', 10, 10, {}},
  };
  PlaySteps(*r, steps);
}

// A shape of exactly `edges` edges: a square 4,000 twips high whose bottom side is cut into
// one-twip pieces, from (0, 0) to (edges - 3, 4000) twips.
Bytes SquareOfEdges(uint16_t id, int edges) {
  const int width = edges - 3;
  BitWriter t;
  t.U16(id);
  WriteRect(t, 0, width, 0, 4000);
  t.Byte(1), t.Byte(0x00), t.Byte(0), t.Byte(0), t.Byte(0);  // one solid black fill
  t.Byte(0);                                                 // no lines
  ShapeRecords s(1, 0);
  s.Style(0, 0, -1, 1, -1);
  for (int i = 0; i < width; ++i) s.Line(1, 0);
  s.Line(0, 4000).Line(-width, 0).Line(0, -4000);
  t.Append(s.End());
  return t.bytes();
}

// One pointer event may test kHitTestEdges edges of hit areas, and no more: of ten buttons of
// a tenth of that each, the one under the pointer, tested last, is hit; with one edge more in
// its hit area it is not tested.
TEST(Buttons, HitTestsStopAtTheirBudgetExactly) {
  using namespace format;
  constexpr int kEach = static_cast<int>(budget::kHitTestEdges / 10);
  for (const int last : {kEach, kEach + 1}) {
    SCOPED_TRACE(last);
    const Mx far{1, 0, 0, 1, 0, 1000000};  // nowhere near the pointer
    MovieBytes movie(1);
    movie.Tag(Tag::DefineShape, SquareOfEdges(1, kEach))
        .Tag(Tag::DefineShape, SquareOfEdges(4, last))
        .Tag(Tag::DefineButton2, ButtonBody(2, {{kIdleToOverUp, Send("far")}}))
        .Tag(Tag::DefineButton2, ButtonBody(3, {{kIdleToOverUp, Send("hit")}}, -1, 4));
    movie.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 3}));
    for (uint16_t depth = 2; depth <= 10; ++depth)
      movie.Tag(Tag::PlaceObject2, PlaceObject2({.depth = depth, .character = 2, .matrix = &far}));
    movie.ShowFrame().End();
    auto r = Load(movie.Build());
    r->player->SetViewSize(640, 480);
    r->player->PointerMove(50, 50);
    EXPECT_EQ(r->CommandNames(),
              (last == kEach ? std::vector<std::string>{"hit"} : std::vector<std::string>{}));
    EXPECT_EQ(r->player->Usage().hit_test_edges, budget::kHitTestEdges);
  }
}

// A pressed button keeps the pointer until release: dragging onto the left button sends only
// "OverDownToOutDown", without that button's "Quit". Releasing there first returns the right
// button to idle and then enters the left one, so the order of the two commands matters. The same
// holds for a plain crossing, where leaving comes before entering.
TEST(Buttons, TransitionsOfThePointerStateMachine) {
  auto r = Load(TwoButtons());
  r->player->SetViewSize(640, 480);
  const Step steps[] = {
      {"cross from the left button", 'm', 100, 100, {"Quit"}},
      {"into the right button", 'm', 400, 100, {"IdleToOverUp"}},
      {"press", 'd', 400, 100, {"OverUpToOverDown"}},
      {"drag out", 'm', 400, 300, {"OverDownToOutDown"}},
      {"drag back", 'm', 410, 110, {"OutDownToOverDown"}},
      {"release over", 'u', 410, 110, {"OverDownToOverUp"}},
      {"leave it", 'm', 100, 100, {"OverUpToIdle", "Quit"}},
      {"come back", 'm', 400, 100, {"IdleToOverUp"}},
      {"press", 'd', 400, 100, {"OverUpToOverDown"}},
      {"drag into the other button", 'm', 100, 100, {"OverDownToOutDown"}},
      {"release outside", 'u', 100, 100, {"OutDownToIdle", "Quit"}},
  };
  PlaySteps(*r, steps);
}

TEST(Buttons, PointerIsMappedThroughTheViewTransform) {
  // The view is 1280 x 480; the stage is 640 x 480 px. Each case: a view point and whether it
  // falls on the left button (stage 0..320 x 0..240 px).
  struct Case {
    ScaleMode mode;
    float x, y;
    bool hit;
  };
  const Case cases[] = {
      {ScaleMode::NoBorder, 10, 0, true},      // scale 2, stage y -240 at the top: (5, 120)
      {ScaleMode::NoBorder, 10, 250, false},   // (5, 245)
      {ScaleMode::NoBorder, 630, 200, true},   // (315, 220)
      {ScaleMode::NoBorder, 650, 200, false},  // (325, 220): the right button
      {ScaleMode::ShowAll, 330, 100, true},    // scale 1, stage x offset 320: (10, 100)
      {ScaleMode::ShowAll, 300, 100, false},   // left of the stage
      {ScaleMode::ExactFit, 600, 200, true},   // x halved: (300, 200)
      {ScaleMode::ExactFit, 660, 200, false},  // (330, 200)
      {ScaleMode::NoScale, 330, 150, true},    // centred: (10, 150)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.x << "," << c.y);
    Settings s;
    s.scale = c.mode;
    // A fresh player for each case, so that no button is already entered when the pointer moves.
    auto r = Load(TwoButtons(), s);
    r->player->SetViewSize(1280, 480);
    r->player->PointerMove(c.x, c.y);
    // The name has to be checked as well as the presence of a command: at (650, 200) the right
    // button answers with "IdleToOverUp", which is no hit on the left one.
    const bool quit = !r->commands.empty() && r->commands[0].first == "Quit";
    EXPECT_EQ(quit, c.hit);
  }
}

TEST(Buttons, HiddenButtonsAreNotHit) {
  using namespace format;
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, -400, -400, 800, 800));
  m.Tag(Tag::DefineButton2, ButtonBody(2, {{kIdleToOverUp, Send("Quit")}}));
  // A sprite's body is its id and frame count, followed by its own tags up to an End tag.
  Bytes sprite = U16Bytes(3);
  const Bytes count = U16Bytes(1);
  sprite.insert(sprite.end(), count.begin(), count.end());
  // The same placement as the left button above, so (100, 100) would enter it if it were visible.
  Mx big{8, 0, 0, 6, 3200, 2400};
  MovieBytes::AppendTag(sprite, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 2, .matrix = &big}));
  MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  MovieBytes::AppendTag(sprite, Tag::End, {});
  m.Tag(Tag::DefineSprite, sprite);
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 3, .name = "holder"}));
  // Setting property 7 to 0 hides the holder, not the button itself, so the test shows that a
  // hidden parent also takes its children out of hit testing.
  m.Tag(Tag::DoAction,
        Script().Push("holder").Push("7").Push("0").Op(ActionCode::SetProperty).Done());
  m.ShowFrame().End();
  auto r = Load(m.Build());
  r->player->SetViewSize(640, 480);
  r->player->PointerMove(100, 100);
  EXPECT_TRUE(r->commands.empty());
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

TEST(Buttons, AButtonMayRemoveItselfFromItsOwnAction) {
  using namespace format;
  MovieBytes m(2);
  m.Tag(Tag::DefineShape, RectShape(1, -400, -400, 800, 800));
  Script leave;
  // The jump comes before the command, so "gone" arrives only if the rest of the list still runs
  // after the jump to the frame that lacks the button.
  leave.GotoFrame(1).GetURL("FSCommand:gone", "");
  m.Tag(Tag::DefineButton2, ButtonBody(2, {{kIdleToOverUp | kOverUpToOverDown, leave.Done()}}));
  Mx big{8, 0, 0, 6, 3200, 2400};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .matrix = &big}));
  // Stops on the first frame, so that only the button's action can reach the second.
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(1)).ShowFrame().End();
  auto r = Load(m.Build());
  Player& p = *r->player;
  p.SetViewSize(640, 480);
  p.PointerMove(100, 100);
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"gone"});
  // Frames count from 1 here but from 0 in the jump, so jumping to 1 lands on 2.
  EXPECT_EQ(p.Find("")->current_frame, 2);
  EXPECT_FALSE(p.Find("#1"));
  // A press, drag, release and leave where the button used to be: a leftover reference to it could
  // run its press action again. The commands are not cleared, so a second "gone" would break the
  // last check.
  p.PointerDown(100, 100);
  p.PointerMove(120, 100);
  p.PointerUp(120, 100);
  p.PointerLeave();
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"gone"});
}

}  // namespace
}  // namespace ws::player::test
