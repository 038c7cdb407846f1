// Timelines and display lists: placements, go-to rules, ticks, and the host's go-to.
#include <gtest/gtest.h>

#include "player/format/movie.h"
#include "player/timeline/bounds.h"
#include "player/timeline/stage.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

// A sprite of `frames` frames: frame 1 places shape `shape` at depth 1; `frame1_script` (if any)
// stands on frame 1.
Bytes SpriteBody(uint16_t id, uint16_t frames, uint16_t shape, const Bytes& frame1_script = {}) {
  Bytes body = U16Bytes(id);
  const Bytes count = U16Bytes(frames);
  body.insert(body.end(), count.begin(), count.end());
  MovieBytes::AppendTag(body, Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = shape}));
  if (!frame1_script.empty()) MovieBytes::AppendTag(body, Tag::DoAction, frame1_script);
  for (int i = 0; i < frames; ++i) MovieBytes::AppendTag(body, Tag::ShowFrame, {});
  MovieBytes::AppendTag(body, Tag::End, {});
  return body;
}

Bytes Command(const std::string& name) {
  return Script().GetURL("FSCommand:" + name, "").Done();
}

// Main timeline of five frames:
//  1: sprite "keep" at depth 1, sprite "gone" at depth 2, shape at depth 3; Stop
//  2: moves depth 3; script "f2"      3: removes depth 2; script "f3"
//  4: a new "gone" at depth 2; script "f4"      5: script "f5"
Bytes FiveFrames() {
  MovieBytes m(5);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 100, 100));
  m.Tag(Tag::DefineSprite, SpriteBody(2, 3, 1));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .name = "keep"}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .name = "gone"}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 1}));
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame();
  Mx moved{1, 0, 0, 1, 100, 0};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .move = true, .matrix = &moved}));
  m.Tag(Tag::DoAction, Command("f2")).ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(2)).Tag(Tag::DoAction, Command("f3")).ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .name = "gone"}));
  m.Tag(Tag::DoAction, Command("f4")).ShowFrame();
  m.Tag(Tag::DoAction, Command("f5")).ShowFrame().End();
  return m.Build();
}

TEST(Timeline, FirstFrameIsBuiltAndSpritesPlay) {
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  EXPECT_EQ(p.Find("")->current_frame, 1);
  EXPECT_FALSE(p.Find("")->playing);
  const auto keep = p.Find("keep");
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->kind, "sprite");
  EXPECT_EQ(keep->current_frame, 1);
  EXPECT_TRUE(keep->playing);
  EXPECT_EQ(p.Find("#3")->kind, "shape");
  EXPECT_EQ(p.Find("keep/#1")->kind, "shape");
  EXPECT_FALSE(p.Find("nothing"));
  p.Tick();
  EXPECT_EQ(p.Find("keep")->current_frame, 2);
  EXPECT_EQ(p.Find("")->current_frame, 1);  // stopped by its own script
  p.Tick();
  p.Tick();
  EXPECT_EQ(p.Find("keep")->current_frame, 1);  // a sprite loops after its last frame
}

TEST(Timeline, ForwardJumpAppliesPassedFramesButRunsOnlyTheDestinationScript) {
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  p.Tick();            // both sprites on frame 2
  p.GotoFrame("", 3);  // frame 4
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"f4"});
  EXPECT_EQ(p.Find("")->current_frame, 4);
  EXPECT_EQ(p.Find("#3")->matrix.tx, 100);      // frame 2's move was applied
  EXPECT_EQ(p.Find("keep")->current_frame, 2);  // the same instance, playhead untouched
  EXPECT_EQ(p.Find("gone")->current_frame, 1);  // removed in 3, made anew in 4
}

TEST(Timeline, BackwardJumpKeepsMatchingInstancesAndRenewsTheOthers) {
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  p.GotoFrame("", 3);  // frame 4: "gone" now comes from frame 4's placement
  p.Tick();
  p.Tick();  // sprites on frame 3
  ASSERT_EQ(p.Find("keep")->current_frame, 3);
  ASSERT_EQ(p.Find("gone")->current_frame, 3);
  r->commands.clear();
  p.GotoFrame("", 0);
  EXPECT_TRUE(r->commands.empty());             // frame 1's script only stops
  EXPECT_EQ(p.Find("keep")->current_frame, 3);  // same placement: kept with its state
  EXPECT_EQ(p.Find("gone")->current_frame, 1);  // other placement: made anew
  EXPECT_EQ(p.Find("#3")->matrix.tx, 0);        // kept, with frame 1's matrix
}

TEST(Timeline, BackwardJumpKeepsTheVeryInstance) {
  auto movie = std::make_shared<format::Movie>(format::ReadMovie(FiveFrames()));
  timeline::Stage stage(movie);
  stage.Start(false);
  timeline::Instance& root = stage.root();
  timeline::Instance* keep = root.ChildAt(1);
  timeline::Instance* shape = root.ChildAt(3);
  stage.GotoFrame(root, 5);
  EXPECT_EQ(root.ChildAt(1), keep);
  EXPECT_EQ(root.ChildAt(2)->origin, movie->main.frames[3].commands[0].serial);
  stage.GotoFrame(root, 1);
  EXPECT_EQ(root.ChildAt(1), keep);
  EXPECT_EQ(root.ChildAt(3), shape);
  EXPECT_EQ(root.ChildAt(2)->origin, movie->main.frames[0].commands[1].serial);
}

// The extent of what an instance draws: a leaf's character, a sprite's children through their
// matrices, nothing for an empty sprite.
TEST(Timeline, ContentBoundsFollowTheMatricesDownToTheLeaves) {
  MovieBytes m;
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 400, 200));
  Bytes scaled = U16Bytes(2);
  const Bytes one = U16Bytes(1);
  scaled.insert(scaled.end(), one.begin(), one.end());
  Mx inner{2, 0, 0, 1, 100, 50};
  MovieBytes::AppendTag(scaled, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 1, .matrix = &inner}));
  MovieBytes::AppendTag(scaled, Tag::ShowFrame, {});
  MovieBytes::AppendTag(scaled, Tag::End, {});
  Bytes empty = U16Bytes(3);
  empty.insert(empty.end(), one.begin(), one.end());
  MovieBytes::AppendTag(empty, Tag::ShowFrame, {});
  MovieBytes::AppendTag(empty, Tag::End, {});
  m.Tag(Tag::DefineSprite, scaled).Tag(Tag::DefineSprite, empty);
  Mx outer{1, 0, 0, 1, 1000, 0};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = 2, .matrix = &outer, .name = "scaled"}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 3, .name = "empty"}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 1, .name = "shape"}));
  m.ShowFrame().End();
  timeline::Stage stage(std::make_shared<format::Movie>(format::ReadMovie(m.Build())));
  stage.Start(false);

  struct Case {
    const char* path;
    bool own_matrix;  // under the instance's own matrix, else under the identity
    bool any;
    double x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"shape", true, true, 0, 0, 400, 200},       {"scaled", false, true, 100, 50, 900, 250},
      {"scaled", true, true, 1100, 50, 1900, 250}, {"empty", true, false, 0, 0, 0, 0},
      {"", false, true, 0, 0, 1900, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.own_matrix ? " under its matrix" : ""));
    const timeline::Instance* inst = stage.ResolveHost(c.path);
    ASSERT_NE(inst, nullptr);
    const BoundsBuilder box =
        timeline::ContentBounds(*inst, c.own_matrix ? inst->matrix : Matrix{});
    EXPECT_EQ(box.any, c.any);
    if (!c.any) continue;
    EXPECT_DOUBLE_EQ(box.x0, c.x0);
    EXPECT_DOUBLE_EQ(box.y0, c.y0);
    EXPECT_DOUBLE_EQ(box.x1, c.x1);
    EXPECT_DOUBLE_EQ(box.y1, c.y1);
  }
}

TEST(Timeline, HostGotoIgnoresWhatItCannotDo) {
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  p.Tick();
  const auto before = p.Inspect();
  r->commands.clear();
  struct Case {
    const char* path;
    int32_t index;
  };
  for (const Case& c :
       {Case{"nowhere", 0}, Case{"keep/nowhere", 1}, Case{"#3", 0}, Case{"keep/#1", 0},
        Case{"keep", 3}, Case{"keep", -1}, Case{"", 5}, Case{"", -2147483647 - 1}}) {
    SCOPED_TRACE(c.path);
    p.GotoFrame(c.path, c.index);
    const auto after = p.Inspect();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].path, before[i].path);
      EXPECT_EQ(after[i].current_frame, before[i].current_frame);
      EXPECT_EQ(after[i].playing, before[i].playing);
    }
  }
  EXPECT_TRUE(r->commands.empty());
}

TEST(Timeline, HostGotoStopsTheClipAndRepeatingItChangesNothing) {
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  p.GotoFrame("", 1);
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"f2"});
  p.GotoFrame("", 1);
  p.GotoFrame("", 1);
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"f2"});
  p.GotoFrame("keep", 2);
  EXPECT_EQ(p.Find("keep")->current_frame, 3);
  EXPECT_FALSE(p.Find("keep")->playing);
  p.Tick();
  p.Tick();
  EXPECT_EQ(p.Find("keep")->current_frame, 3);  // rests where the host put it
  p.GotoFrame("KEEP", 0);                       // names match in any case
  EXPECT_EQ(p.Find("keep")->current_frame, 1);
}

TEST(Timeline, HostGotoFindsTheClipThatHasTheNameNow) {
  {
    // A script renames the clip the host went to: the old name no longer finds it.
    MovieBytes m(2);
    m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 100, 100));
    m.Tag(Tag::DefineSprite, SpriteBody(2, 3, 1));
    m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .name = "hand"}));
    m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame();
    m.Tag(Tag::DoAction, Script()
                             .Push("hand")
                             .Push("13")  // _name
                             .Push("other")
                             .Op(ActionCode::SetProperty)
                             .Op(ActionCode::Stop)
                             .Done())
        .ShowFrame()
        .End();
    auto r = Load(m.Build());
    Player& p = *r->player;
    p.GotoFrame("hand", 1);
    p.GotoFrame("", 1);
    ASSERT_TRUE(p.Find("other").has_value());
    p.GotoFrame("hand", 0);
    EXPECT_EQ(p.Find("other")->current_frame, 2);
    p.GotoFrame("other", 2);
    EXPECT_EQ(p.Find("other")->current_frame, 3);
  }
  // The clip goes, and another of that name comes.
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  p.GotoFrame("gone", 1);
  EXPECT_EQ(p.Find("gone")->current_frame, 2);
  p.GotoFrame("", 2);  // frame 3: "gone" leaves
  p.GotoFrame("gone", 2);
  EXPECT_FALSE(p.Find("gone").has_value());
  p.GotoFrame("", 3);  // frame 4: another clip of that name comes, playing from its frame 1
  ASSERT_TRUE(p.Find("gone").has_value());
  EXPECT_TRUE(p.Find("gone")->playing);
  p.GotoFrame("gone", 2);
  EXPECT_EQ(p.Find("gone")->current_frame, 3);
  EXPECT_FALSE(p.Find("gone")->playing);
}

TEST(Timeline, HostGotosWouldRestWhenTheSameGotosAgainChangeNothing) {
  auto r = Load(FiveFrames());
  Player& p = *r->player;
  EXPECT_FALSE(p.HostGotosWouldRest());  // none kept
  struct Go {
    const char* path;
    int32_t index;
  };
  struct Case {
    const char* name;
    std::vector<Go> gotos;
    bool rest;
  };
  const Case cases[] = {
      {"clips stopped where asked", {{"keep", 2}, {"", 1}}, true},
      {"what cannot be done is no change", {{"nowhere", 0}, {"keep", 9}, {"", -1}}, true},
      {"the same clip asked for two frames", {{"keep", 1}, {"keep", 2}}, false},
      // Frame 4 places another clip of the name, on its frame 1 but playing: the first go-to
      // would stop it.
      {"a later go-to replaces the target", {{"gone", 0}, {"", 3}}, false},
      {"then stopped", {{"gone", 2}, {"", 3}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.BeginHostGotos();
    for (const Go& g : c.gotos) p.GotoFrame(g.path, g.index);
    EXPECT_EQ(p.HostGotosWouldRest(), c.rest);
    EXPECT_FALSE(p.HostGotosWouldRest());  // asked once per BeginHostGotos
  }
  p.BeginHostGotos();
  for (size_t i = 0; i <= Player::kKeptGotos; ++i) p.GotoFrame("keep", 2);
  EXPECT_FALSE(p.HostGotosWouldRest());  // more than are kept
}

// Main timeline without a stop: frame k sends "k"; frame 2 places a sprite whose frame 1 sends
// "s1".
Bytes Counting(uint16_t frames) {
  MovieBytes m(frames);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10));
  m.Tag(Tag::DefineSprite, SpriteBody(2, 4, 1, Command("s1")));
  for (int k = 1; k <= frames; ++k) {
    if (k == 2) m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 5, .character = 2, .name = "kid"}));
    m.Tag(Tag::DoAction, Command(std::to_string(k))).ShowFrame();
  }
  m.End();
  return m.Build();
}

TEST(Timeline, PlaySettingAndLooping) {
  struct Case {
    bool play, loop;
    int ticks;
    int frame;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {false, true, 5, 1, {"1"}},
      {true, true, 2, 3, {"1", "2", "s1", "3"}},
      {true,
       true,
       3,
       1,
       {"1", "2", "s1", "3", "1"}},                // loops, and frame 1 rebuilds without the sprite
      {true, false, 4, 3, {"1", "2", "s1", "3"}},  // stops on its last frame
      {true, false, 5, 3, {"1", "2", "s1", "3", "s1"}},  // while its sprite plays on and loops
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "play " << c.play << " loop " << c.loop << " ticks " << c.ticks);
    Settings s;
    s.play = c.play;
    s.loop = c.loop;
    auto r = Load(Counting(3), s);
    for (int i = 0; i < c.ticks; ++i) r->player->Tick();
    EXPECT_EQ(r->player->Find("")->current_frame, c.frame);
    EXPECT_EQ(r->CommandNames(), c.commands);
  }
}

TEST(Timeline, NewSpritesWaitForTheNextTick) {
  Settings s;
  s.play = true;
  auto r = Load(Counting(3), s);
  Player& p = *r->player;
  p.Tick();  // main enters frame 2, which places the sprite
  EXPECT_EQ(p.Find("kid")->current_frame, 1);
  p.Tick();
  EXPECT_EQ(p.Find("kid")->current_frame, 2);
}

TEST(Timeline, ParentsMoveBeforeTheirChildren) {
  // Parent (2 frames) places a child in frame 1 and removes it in frame 2; the child's frames
  // each send their number. When the parent moves first, the removed child never reaches its
  // frame 2.
  Bytes child = U16Bytes(2);
  const Bytes three = U16Bytes(3);
  child.insert(child.end(), three.begin(), three.end());
  for (int k = 1; k <= 3; ++k) {
    MovieBytes::AppendTag(child, Tag::DoAction,
                          Command(std::string(1, 'c').append(std::to_string(k))));
    MovieBytes::AppendTag(child, Tag::ShowFrame, {});
  }
  MovieBytes::AppendTag(child, Tag::End, {});
  Bytes parent = U16Bytes(3);
  const Bytes two = U16Bytes(2);
  parent.insert(parent.end(), two.begin(), two.end());
  MovieBytes::AppendTag(parent, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 2, .name = "child"}));
  MovieBytes::AppendTag(parent, Tag::ShowFrame, {});
  MovieBytes::AppendTag(parent, Tag::RemoveObject2, RemoveObject2(1));
  MovieBytes::AppendTag(parent, Tag::DoAction, Command("p2"));
  MovieBytes::AppendTag(parent, Tag::ShowFrame, {});
  MovieBytes::AppendTag(parent, Tag::End, {});
  MovieBytes m(1);
  m.Tag(Tag::DefineSprite, child).Tag(Tag::DefineSprite, parent);
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 3, .name = "parent"}))
      .ShowFrame()
      .End();
  auto r = Load(m.Build());
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"c1"});
  r->commands.clear();
  r->player->Tick();
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"p2"});
  r->commands.clear();
  r->player->Tick();  // the parent loops: a new child starts at its frame 1
  EXPECT_EQ(r->CommandNames(), std::vector<std::string>{"c1"});
}

TEST(Timeline, FrameScriptSeesTheFramesPlacements) {
  // Frame 1 places a clip and its script hides it at once.
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10)).Tag(Tag::DefineSprite, SpriteBody(2, 1, 1));
  m.Tag(Tag::DoAction,
        Script().Push("clip").Push("7").Push("0").Op(ActionCode::SetProperty).Done());
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .name = "clip"}));
  m.ShowFrame().End();
  auto r = Load(m.Build());
  EXPECT_EQ(r->player->IsShown("clip"), false);
  EXPECT_EQ(r->player->IsShown("clip/#1"), false);  // hidden with its parent
  EXPECT_EQ(r->player->IsShown(""), true);
  EXPECT_EQ(r->player->IsShown("other"), std::nullopt);
}

TEST(Timeline, ReplacementAndMoveOnOneDepth) {
  // Frame 2 replaces the character at depth 1 (keeping the matrix), frame 3 moves it and renames.
  MovieBytes m(3);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 20, 20));
  Mx at{2, 0, 0, 2, 300, 400};
  Cx grey{0, 0, 0, 256, 124, 124, 124, 0};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = 1, .matrix = &at, .cx = &grey, .name = "a"}));
  m.ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .move = true})).ShowFrame();
  Mx to{1, 0, 0, 1, 5, 6};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .move = true, .matrix = &to, .ratio = 9, .name = "b"}));
  m.ShowFrame().End();
  auto r = Load(m.Build());
  Player& p = *r->player;
  p.GotoFrame("", 1);
  auto a = p.Find("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->character, 2);
  EXPECT_EQ(a->matrix.tx, 300);
  EXPECT_DOUBLE_EQ(a->matrix.a, 2);
  EXPECT_FLOAT_EQ(a->cx.ra, 124);
  EXPECT_FLOAT_EQ(a->cx.rm, 0);
  p.GotoFrame("", 2);
  EXPECT_FALSE(p.Find("a"));
  auto b = p.Find("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->matrix.tx, 5);
  EXPECT_EQ(b->ratio, 9);
  EXPECT_EQ(b->character, 2);
  p.GotoFrame("", 0);  // back: character 1 from frame 1 again
  EXPECT_EQ(p.Find("a")->character, 1);
  EXPECT_EQ(p.Find("a")->matrix.tx, 300);
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

// The clock's cycle in small: a timer clip of 3 frames whose last frame calls "/:timer"; the
// main timeline's frame "timer" steps it on; frame 5 removes the timer and the mark and goes
// back to frame 1, whose script stops and sends "fullscreen".
Bytes SmallCycle() {
  Bytes timer = U16Bytes(3);
  const Bytes frames = U16Bytes(3);
  timer.insert(timer.end(), frames.begin(), frames.end());
  MovieBytes::AppendTag(timer, Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  MovieBytes::AppendTag(timer, Tag::ShowFrame, {});
  MovieBytes::AppendTag(timer, Tag::ShowFrame, {});
  MovieBytes::AppendTag(timer, Tag::DoAction,
                        Script().Push("/:timer").With(ActionCode::Call, {}).Done());
  MovieBytes::AppendTag(timer, Tag::ShowFrame, {});
  MovieBytes::AppendTag(timer, Tag::End, {});
  MovieBytes m(6);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10)).Tag(Tag::DefineSprite, timer);
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 86, .character = 1}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 87, .character = 3}));
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).GetURL("FSCommand:fullscreen", "true").Done())
      .ShowFrame();
  Mx moved{1, 0, 0, 1, 500, 500};
  for (int f = 2; f <= 4; ++f)
    m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 86, .move = true, .matrix = &moved}))
        .ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(86)).Tag(Tag::RemoveObject2, RemoveObject2(87));
  m.Tag(Tag::DoAction, Script().GotoFrame(0).Done()).ShowFrame();
  m.Tag(Tag::FrameLabel, Script::Cstr("timer"))
      .Tag(Tag::DoAction, Script().Op(ActionCode::NextFrame).Done())
      .ShowFrame()
      .End();
  return m.Build();
}

TEST(Timeline, CycleByCallsAndTheReturnToFrameOne) {
  auto r = Load(SmallCycle());
  Player& p = *r->player;
  std::vector<int> main_frames, fullscreen_ticks;
  if (!r->commands.empty()) fullscreen_ticks.push_back(0);
  for (int tick = 1; tick <= 24; ++tick) {
    const size_t before = r->commands.size();
    p.Tick();
    if (r->commands.size() > before) fullscreen_ticks.push_back(tick);
    main_frames.push_back(p.Find("")->current_frame);
    if (tick == 11) {
      EXPECT_EQ(p.Find("#87")->current_frame, 1);  // a new timer clip
      EXPECT_EQ(p.Find("#86")->matrix.tx, 0);      // the mark back at its frame-1 place
    }
  }
  EXPECT_EQ(fullscreen_ticks, (std::vector<int>{0, 11, 22}));
  EXPECT_EQ(main_frames, (std::vector<int>{1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 1, 1,
                                           2, 2, 2, 3, 3, 3, 4, 4, 4, 1, 1, 2}));
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

TEST(Timeline, HostMayCallBackFromItsCommandHandler) {
  std::unique_ptr<Player> player;
  std::vector<std::string> seen;
  player = Player::Create(FiveFrames(), {}, [&](const std::string& c, const std::string&) {
    seen.push_back(c);
    if (c == "f2") {
      player->GotoFrame("", 3);  // from inside the handler: runs frame 4's script
      seen.push_back("frame " + std::to_string(player->Find("")->current_frame));
    }
  });
  player->GotoFrame("", 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"f2", "f4", "frame 4"}));
}

}  // namespace
}  // namespace ws::player::test
