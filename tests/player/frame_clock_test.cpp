// The frame clock in bulk: Tick(n) gives exactly what n calls of Tick() give (scripts and their
// commands, every playhead, the picture), and TicksUntilChange says truly how long nothing but
// playheads moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

// A sprite whose frames hold the given tags (each frame's tags, then its ShowFrame); it
// declares `declared` frames when that is more than it shows.
Bytes Sprite(uint16_t id, const std::vector<std::vector<std::pair<Tag, Bytes>>>& frames,
             size_t declared = 0) {
  Bytes body = U16Bytes(id);
  const Bytes count = U16Bytes(static_cast<uint16_t>(std::max(frames.size(), declared)));
  body.insert(body.end(), count.begin(), count.end());
  for (const auto& frame : frames) {
    for (const auto& [tag, bytes] : frame) MovieBytes::AppendTag(body, tag, bytes);
    MovieBytes::AppendTag(body, Tag::ShowFrame, {});
  }
  MovieBytes::AppendTag(body, Tag::End, {});
  return body;
}

using Frames = std::vector<std::vector<std::pair<Tag, Bytes>>>;

// `n` empty frames.
Frames Empty(size_t n) {
  return Frames(n);
}
Frames operator+(Frames a, const Frames& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Report(const std::string& target_property) {
  // "FSCommand:r" with the value of `target_property` ("path,property") and the time.
  const size_t comma = target_property.find(',');
  Script s;
  s.Push("FSCommand:r")
      .Push(target_property.substr(0, comma))
      .Push(target_property.substr(comma + 1))
      .Op(ActionCode::GetProperty)
      .Op(ActionCode::GetTime)
      .Op(ActionCode::StringAdd)
      .GetURL2();
  return s.Done();
}

// The fixtures: each a movie whose main timeline holds one clip "c" of the given frames (and
// the shapes it uses), stopped on its only frame unless `main_plays`.
struct Fixture {
  const char* name;
  bool reports;  // its scripts send commands
  Frames clip;
  int main_frames = 1;
  Frames main_extra;         // main frames after the first
  size_t clip_declared = 0;  // the clip's declared frame count, when more than it shows
};

void PrintTo(const Fixture& f, std::ostream* os) {
  *os << f.name;
}

Fixture Clip(const char* name, bool reports, Frames frames) {
  return Fixture{name, reports, std::move(frames), 1, {}};
}

Bytes Build(const Fixture& f) {
  MovieBytes m(static_cast<uint16_t>(f.main_frames));
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 600, 300, 0, 0, 255));
  m.Tag(Tag::DefineMorphShape, SquareToTriangle(2));
  m.Tag(Tag::DefineSprite, Sprite(3, f.clip, f.clip_declared));
  Mx at{1, 0, 0, 1, 2000, 1500};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 3, .matrix = &at, .name = "c"}));
  if (f.main_frames == 1) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
  m.ShowFrame();
  for (const auto& frame : f.main_extra) {
    for (const auto& [tag, bytes] : frame) m.Tag(tag, bytes);
    m.ShowFrame();
  }
  return m.End().Build();
}

// Every instance and its state, playheads included unless `frames` is false.
std::string Describe(const Player& p, bool frames = true) {
  std::ostringstream o;
  for (const InstanceInfo& i : p.Inspect()) {
    o << i.path << " d" << i.depth << " c" << i.character << " " << i.kind;
    if (frames) o << " f" << i.current_frame;
    o << (i.playing ? " play" : " stop") << (i.visible ? "" : " hidden") << " r" << i.ratio << " m"
      << i.matrix.a << "," << i.matrix.b << "," << i.matrix.c << "," << i.matrix.d << ","
      << i.matrix.tx << "," << i.matrix.ty << " rot" << i.rotation << "\n";
  }
  return o.str();
}

std::vector<uint32_t> Picture(Player& p) {
  Canvas c(160, 120);
  p.SetViewSize(160, 120);
  auto painter = MakePainter(Quality::High);
  std::vector<IntRect> dirty;
  p.Render(c.fb, *painter, dirty);
  return c.pixels;
}

Mx Moved() {
  return Mx{1, 0, 0, 1, 300, 100};
}
const Mx kMoved = Moved();

class BulkTicks : public ::testing::TestWithParam<Fixture> {};

// The reference ticks once per interval; the other sleeps as the saver's frame clock does:
// it ticks only where TicksUntilChange says something may change, and catches up at the
// moments a host looks (every 7 intervals here, and at 50, where nothing is due).
TEST_P(BulkTicks, GiveWhatTickingEveryIntervalGives) {
  const Fixture& f = GetParam();
  Settings settings;
  settings.play = f.main_frames > 1;
  auto frame_by_frame = Load(Build(f), settings);
  auto bulk = Load(Build(f), settings);
  Player& a = *frame_by_frame->player;
  Player& b = *bulk->player;
  int64_t bulk_ticks = 0, bulk_calls = 0;
  for (int64_t t = 1; t <= 180; ++t) {
    a.Tick();
    const bool host_looks = t % 7 == 0 || t == 50 || t == 180;
    if (!host_looks) continue;
    SCOPED_TRACE(t);
    while (bulk_ticks < t) {
      const int64_t n = std::min(t - bulk_ticks, b.TicksUntilChange());
      b.Tick(n);
      bulk_ticks += n;
      ++bulk_calls;
    }
    ASSERT_EQ(Describe(a), Describe(b));
    ASSERT_EQ(frame_by_frame->commands, bulk->commands);
    if (t % 21 == 0) {
      ASSERT_EQ(Picture(a), Picture(b));
    }
  }
  EXPECT_EQ(!frame_by_frame->commands.empty(), f.reports);
  EXPECT_LT(bulk_calls, 180);  // it did sleep
}

// Whatever the state, the intervals before the one TicksUntilChange names move nothing but
// playheads and run nothing.
TEST_P(BulkTicks, NothingButPlayheadsMovesBeforeTheNamedInterval) {
  const Fixture& f = GetParam();
  Settings settings;
  settings.play = f.main_frames > 1;
  auto r = Load(Build(f), settings);
  Player& p = *r->player;
  auto without_frames = [&] { return Describe(p, false); };
  for (int step = 0; step < 12; ++step) {
    const int64_t until = p.TicksUntilChange();
    ASSERT_GE(until, 1);
    const std::string before = without_frames();
    const size_t commands = r->commands.size();
    for (int64_t k = 1; k < std::min<int64_t>(until, 100); ++k) {
      p.Tick();
      ASSERT_EQ(without_frames(), before) << "step " << step << ", interval " << k;
      ASSERT_EQ(r->commands.size(), commands);
    }
    p.Tick();
  }
}

Frames Place(int character, int ratio = -1) {
  return {
      {{Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = character, .ratio = ratio})}}};
}
Frames Move(const Mx* matrix, int ratio = -1) {
  return {{{Tag::PlaceObject2,
            PlaceObject2({.depth = 1, .move = true, .matrix = matrix, .ratio = ratio})}}};
}
Frames Actions(const Bytes& script) {
  return {{{Tag::DoAction, script}}};
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BulkTicks,
    ::testing::Values(
        // A clip that loops: a shape placed, moved in frame 7, back where it was after the
        // last frame.
        Clip("loops", false, Place(1) + Empty(5) + Move(&kMoved) + Empty(5)),
        // A clip that declares 12 frames and shows 5: frames 6 to 12 are empty, and going
        // round to frame 1 after them is a change.
        Fixture{"declares more", false, Place(1) + Empty(3) + Move(&kMoved), 1, {}, 12},
        // A clip that stops in frame 9, with a command.
        Clip("stops", true,
             Place(1) + Empty(7) +
                 Actions(Script().GetURL("FSCommand:stopped", "").Op(ActionCode::Stop).Done()) +
                 Empty(3)),
        // A morph whose ratio moves in frames 10 and 20.
        Clip("morph", false,
             Place(2, 0) + Empty(8) + Move(nullptr, 30000) + Empty(9) + Move(nullptr, 65535)),
        // A script mid-way through a long clip that reports its own playhead and the time.
        Clip("script midway", true, Place(1) + Empty(13) + Actions(Report("/c,4")) + Empty(25)),
        // The main timeline plays too: eight frames, a report in the last, the clip looping
        // inside it.
        Fixture{"main plays", true, Place(1) + Empty(10), 8, Empty(6) + Actions(Report("/c,4"))}),
    [](const ::testing::TestParamInfo<Fixture>& i) {
      std::string n = i.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// A clip that is not playing (or a movie in which nothing plays) never needs a tick.
TEST(FrameClock, NothingPlayingNeedsNoTick) {
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 100, 100));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame().End();
  auto r = Load(m.Build());
  EXPECT_EQ(r->player->TicksUntilChange(), Player::kNoChange);
  r->player->Tick(1000000);  // a long sleep is one step
  EXPECT_EQ(r->player->TicksUntilChange(), Player::kNoChange);
}

// The host's go-to to the frame a clip rests on runs nothing and changes nothing, so it
// leaves nothing to draw; one that moves the clip does.
TEST(FrameClock, AGoToThatChangesNothingLeavesNothingToDraw) {
  const Fixture f = Clip("morph", false, Place(2, 0) + Empty(3) + Move(nullptr, 30000));
  auto r = Load(Build(f));
  Player& p = *r->player;
  p.GotoFrame("c", 2);
  Picture(p);
  EXPECT_FALSE(p.HasChanges());
  p.GotoFrame("c", 2);
  EXPECT_FALSE(p.HasChanges());
  EXPECT_EQ(p.TicksUntilChange(), Player::kNoChange);
  p.GotoFrame("c", 4);
  EXPECT_TRUE(p.HasChanges());
}

}  // namespace
}  // namespace ws::player::test
