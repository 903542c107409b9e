// Origami figures: the figure file and reference figure, the close-up point and board, reset
// and arrows; the fold test, the lift and the settling; the match test.
#include <gtest/gtest.h>

#include <cstring>

#include "camera/pov.hpp"
#include "engine/resources.hpp"
#include "origami/origami_samples.hpp"
#include "origami_fixture.hpp"
#include "runtime/container.hpp"
#include "runtime/templates.hpp"
#include "temp_dir.hpp"

namespace origamitest {
namespace {

// Builds a fresh Figure for each case, folds its flaps or sets its hinges directly, and reads back
// heights, node names, colliders or the match result. The match tests start from targetBothFolded,
// which records the folded pose as the target and unfolds the figure again, so that they can fold
// towards it. Heights are measured in the root's own space, where settled layers lie 0.001 apart.
// The level, the container, the template loader and the resources directory are shared by the
// whole process, so whatever sets them here or in the fixture also resets them before the next
// test.
struct Pose {
  Vec3 p;
  Quat r;
  Vec3 s;
};
std::vector<Pose> poses(Node* root) {
  std::vector<Pose> out;
  root->visit([&](Node& n) { out.push_back({n.localPosition(), n.localRotation(), n.localScale()}); });
  return out;
}
// The sizes are compared first, so memcmp never reads past the shorter list. Comparing bytes works
// because a Pose is nothing but floats without padding, and it allows no tolerance: even 0 against
// -0 counts as a difference.
bool sameBits(const std::vector<Pose>& a, const std::vector<Pose>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Pose)) == 0;
}

// Folds both flaps, records the target, unfolds, and shows the reference figure from it.
void targetBothFolded(Figure& f) {
  f.twoFlaps();
  ASSERT_TRUE(f.fold("origami.A", -180));
  ASSERT_TRUE(f.fold("origami.B", -180));
  // GenShape records the present pose, so it must run before ResetAll unfolds the flaps, and
  // ShowShape needs the recorded shapes to pose its copy. hasShapes is set by hand because no
  // figure file is read here.
  f.ro->shapes = f.ro->GenShape();
  f.ro->hasShapes = true;
  f.ro->ResetAll();
  f.ro->ShowShape();
  f.ro->GenBounds();
  // At the figure's close-up the point's own collider is off, as the camera leaves it.
  f.board->findChild("PointFigure1")->get<BoxCollider>()->setEnabled(false);
}

TEST(OrigamiFigure, ReferenceFigureIsPosedByNameAndStripped) {
  Figure f;
  f.twoFlaps();
  Node* a = f.root->findChild("origami.A");
  a->createChild("frontTri");
  a->createChild("marker")->add<POV>();
  // Entries out of order, and a root entry that must not move the copy's root.
  f.ro->shapes.shapes = {{"origami.B", {0.1f, 0.001f, 0}, eulerToQuat({0, 180, 180}), 180},
                         {"origamiFigure1", {5, 5, 5}, identityQuat(), 0},
                         {"origami.A", {-0.1f, 0.002f, 0}, eulerToQuat({0, 0, 180}), 180}};
  f.ro->hasShapes = true;
  f.ro->ShowShape();
  Node* s = f.ro->oshape.get();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->name, "origamiFigure1.shape");
  EXPECT_EQ(s->parent(), f.holder);
  // The copy is halved across the sheet but stretched five times along y, which spreads the
  // layers: a local height of 0.002 stands 0.01 above the holder's origin. The positions checked
  // below are local to the copy and so stay unscaled.
  EXPECT_EQ(s->localScale(), Vec3(0.5f, 5, 0.5f));
  Node* ra = s->findChild("origami.A.shape");
  ASSERT_TRUE(ra);
  EXPECT_EQ(ra->localPosition(), Vec3(-0.1f, 0.002f, 0));
  EXPECT_EQ(s->findChild("origami.B.shape")->localPosition(), Vec3(0.1f, 0.001f, 0));
  s->visit([&](Node& n) {
    EXPECT_FALSE(n.get<Origami>()) << n.name;
    EXPECT_FALSE(n.get<DragableSimple>()) << n.name;
    EXPECT_FALSE(n.get<POV>()) << n.name;
    EXPECT_FALSE(Origami::IsDecoration(n.name)) << n.name;
    EXPECT_NE(n.name.find(".shape"), std::string::npos) << n.name;
  });
  EXPECT_FALSE(s->findChild("marker.shape"));
  // A second build replaces the first.
  f.ro->ShowShape();
  // A tick lets a deferred destroy of the first copy take effect before the children are counted.
  f.w.tick(0.02);
  EXPECT_EQ(f.holder->childCount(), 1u);
}

TEST(OrigamiFigure, FigureFileIsReadByTheScenesNameAndBadFilesGiveNoTarget) {
  TempDir dir;
  std::string before = resourcesDir();
  setResourcesDir(dir.path);
  // The destructor puts the old directory back even when a failed ASSERT leaves the test early.
  struct Restore {
    std::string d;
    ~Restore() { setResourcesDir(d); }
  } restore{before};
  Figure f("Folded");
  f.twoFlaps();
  dir.write("Folded/origamiFigure1.shape.json", toJsonText(f.ro->GenShape()));
  // The cache is cleared after each write, so that GetShape reads the new text and not an earlier
  // result for the same path.
  clearResourceCache();
  f.ro->GetShape();
  EXPECT_TRUE(f.ro->hasShapes);
  EXPECT_TRUE(f.ro->oshape);
  ASSERT_EQ(f.ro->shapes.shapes.size(), 3u);
  EXPECT_EQ(f.ro->shapes.shapes[0].name, "origamiFigure1");

  // Wrong type, broken JSON and a well-formed but empty list. The good file has already set
  // hasShapes, so the first bad one also shows that GetShape takes an old target back.
  for (const char* text : {"{\"shapes\": 3}", "not json", "{\"shapes\": []}"}) {
    dir.write("Folded/origamiFigure1.shape.json", text);
    clearResourceCache();
    f.ro->GetShape();
    EXPECT_FALSE(f.ro->hasShapes) << text;
    EXPECT_FALSE(f.ro->CheckShape()) << text;
  }
}

TEST(OrigamiFigure, PointAndBoardAreMadeOnceAndSizedFromBoardAndHolder) {
  Figure f;
  f.ro->GenBounds();
  f.ro->GenBounds();  // the recorder's rebuild sets the figure up again
  int points = 0, boards = 0;
  for (auto& c : f.board->children()) {
    points += c->name == "PointFigure1";
    boards += c->name == "BoardFigure1";
  }
  EXPECT_EQ(points, 1);
  EXPECT_EQ(boards, 1);
  Node* p = f.board->findChild("PointFigure1");
  // The depth of 1.6 is the board's 1 plus the holder's 0.6. The centre moves by half the holder's
  // width to z -0.3, so the box spans -1.1 to 0.5, while x is that of the root sheet.
  EXPECT_EQ(p->get<BoxCollider>()->size, Vec3(0.05f, 1, 1.6f));
  EXPECT_EQ(p->localPosition(), Vec3(-0.012f, 0, -0.3f));
  ASSERT_TRUE(p->get<POV>());
  EXPECT_TRUE(p->get<POV>()->orbit);
  EXPECT_EQ(p->get<POV>()->tarlook, Vec3(-1, 0, 0));
  Node* b = f.board->findChild("BoardFigure1");
  EXPECT_EQ(b->get<BoxCollider>()->size, Vec3(0.05f, 0.6f, 0.6f));
  // With half its thickness of 0.05 taken off, the box begins at x -0.007, which is 0.005 behind
  // the sheet at -0.012.
  EXPECT_NEAR(b->localPosition().x, 0.018f, 1e-6f);
}

TEST(OrigamiFigure, ResetAllUnfoldsFromTheRootOnly) {
  Figure f;
  f.twoFlaps();
  ASSERT_TRUE(f.fold("origami.A", -180));
  f.piece("origami.A")->ResetAll();  // not the root: nothing
  EXPECT_FLOAT_EQ(f.hinge("origami.A")->Angle, -180);
  f.ro->ResetAll();
  EXPECT_FLOAT_EQ(f.hinge("origami.A")->Angle, 0);
  // Angle alone could be reset while the node stayed folded, so the height and the up direction
  // are checked as well.
  EXPECT_NEAR(f.height("origami.A"), 0, 1e-7f);
  EXPECT_NEAR(glm::dot(f.root->findChild("origami.A")->up(), f.root->up()), 1, 1e-5f);
}

TEST(OrigamiFigure, ArrowsAreMadeOnceOnEachFaceAndRemoved) {
  Figure f;
  f.twoFlaps();
  Templates::SetLoader([](const std::string& path) -> std::unique_ptr<Node> {
    return path == "Prefabs/Arrow" ? Node::create("Arrow") : nullptr;
  });
  Node* cam = f.w.adopt(Node::create("Main Camera"));
  Global::Container = cam->add<Container>();
  Origami* a = f.piece("origami.A");
  a->ShowLine();
  a->ShowLine();
  Node* n = a->node();
  std::vector<std::string> names;
  for (auto& c : n->children()) names.push_back(c->name);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Arrow1"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Arrow2"), 1);
  Node* up = n->findChild("Arrow1");
  // The offset of 0.0005 is half a layer step, one arrow above the sheet and one below it.
  EXPECT_EQ(up->localPosition(), Vec3(-0.05f, 0.0005f, 0));
  EXPECT_EQ(n->findChild("Arrow2")->localPosition(), Vec3(-0.05f, -0.0005f, 0));
  EXPECT_EQ(up->localScale(), Vec3(0.1f, 0.1f, 1));
  a->HideLine();
  f.w.tick(0.02);
  EXPECT_FALSE(n->findChild("Arrow1"));
  EXPECT_FALSE(n->findChild("Arrow2"));
  Templates::SetLoader(nullptr);
  // The container lives in this figure's world, so the global pointer must not outlive the test.
  Global::Container = nullptr;
}

TEST(OrigamiFigure, TargetAnglesAreWholeDegreesHalvesToEven) {
  Figure f;
  f.twoFlaps();
  for (auto [angle, stored] : {std::pair{92.5f, 92.f}, {93.5f, 94.f}, {-180.f, -180.f}}) {
    // Only the field is set, without Rotate, so the stored angle comes from Angle and not from the
    // node's pose. 92.5 goes down to 92 and 93.5 up to 94; rounding halves away from zero would
    // turn the first into 93.
    f.hinge("origami.A")->Angle = angle;
    Origami::Shapes s = f.ro->GenShape();
    ASSERT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(s.shapes[1].name, "origami.A");
    EXPECT_EQ(s.shapes[1].angle, stored) << angle;
    EXPECT_EQ(s.shapes[0].angle, 0);  // the root has no draggable
  }
}

// --- folding ---

TEST(OrigamiFold, RefusedWhileAnotherPieceOfTheFigureSnaps) {
  Figure f;
  f.twoFlaps();
  EXPECT_FALSE(f.piece("origami.A")->CheckAllOrigami(-10));
  // CheckAllOrigami returns true when the turn is refused. Nothing but B's tm changes between the
  // three calls: 0.5 counts as a snap under way, 10 as one that is over.
  f.hinge("origami.B")->tm = 0.5f;
  EXPECT_TRUE(f.piece("origami.A")->CheckAllOrigami(-10));
  f.hinge("origami.B")->tm = 10;
  EXPECT_FALSE(f.piece("origami.A")->CheckAllOrigami(-10));
}

TEST(OrigamiFold, PaperAndBoardBlockTheSweepOtherThingsDoNot) {
  struct Case {
    const char* obstacle;
    bool blocks;
  };
  for (Case c : {Case{"origami.cap", true}, {"BoardFigure9", true}, {"Reference_cap", false},
                 {"Crate", false}}) {
    Figure f;
    f.twoFlaps();
    // A slab just above flap A's sheet.
    Node* o = f.root->createChild(c.obstacle);
    // The slab spans x -0.2 to -0.1, over flap A, which reaches from -0.18 to its hinge at -0.1.
    // It has the same shape in every case, so only its name decides, and B on the other side must
    // stay free to turn.
    o->setLocalPosition({-0.15f, 0.05f, 0});
    o->add<BoxCollider>()->size = {0.1f, 0.01f, 0.2f};
    EXPECT_EQ(f.piece("origami.A")->CheckAllOrigami(-10), c.blocks) << c.obstacle;
    EXPECT_FALSE(f.piece("origami.B")->CheckAllOrigami(-10)) << c.obstacle;
  }
  Figure f;
  f.twoFlaps();
  // Folding downwards runs into the board at once.
  EXPECT_TRUE(f.piece("origami.A")->CheckAllOrigami(10));
  EXPECT_FALSE(f.fold("origami.A", 90));
  EXPECT_FLOAT_EQ(f.hinge("origami.A")->Angle, 0);
}

TEST(OrigamiFold, AFlapUnderAnotherCannotOpenUntilTheOtherMoves) {
  Figure f;
  f.flap(f.root, "origami.A", {-0.1f, 0, 0}, 0);
  // Folded over, B reaches from its hinge at 0.1 to -0.08, while A covers -0.1 to -0.02, so the
  // two overlap between -0.08 and -0.02. That is why B comes to rest at 0.002, on top of A, and
  // holds it down.
  f.flap(f.root, "origami.B", {0.1f, 0, 0}, 180, flapOutline(0.18f, 0.2f));  // covers most of the root
  float refused = 0;
  EXPECT_TRUE(f.fold("origami.A", -180, 5, &refused));
  EXPECT_LT(refused, -90);  // refused only once it leans over the root, then snapped down
  EXPECT_NEAR(f.height("origami.A"), 0.001f, 1e-7f);
  EXPECT_TRUE(f.fold("origami.B", -180));
  EXPECT_NEAR(f.height("origami.B"), 0.002f, 1e-7f);
  EXPECT_FALSE(f.fold("origami.A", 0, 5, &refused));
  // The very first step is refused, so A has not moved when B is opened to free it.
  EXPECT_FLOAT_EQ(refused, -180);
  EXPECT_TRUE(f.fold("origami.B", 0));
  EXPECT_TRUE(f.fold("origami.A", 0));
}

TEST(OrigamiFold, TurningFlapFloatsAboveTheRestByItsOwnSpread) {
  Figure f;
  f.twoFlaps();
  ASSERT_TRUE(f.fold("origami.B", -180));  // B rests at one step
  DragableSimple* a = f.hinge("origami.A");
  Node* c = f.sheet(a->node(), "origami.C", {-0.1f, 0.003f, 0}, flapOutline(0.05f, 0.2f));
  c->add<Origami>()->oparent = f.root;
  // Setting the angle and calling Rotate leaves A in the middle of its turn, without the snap that
  // fold could end in. C hangs 0.003 above A's sheet and gives the flap its spread.
  a->Angle = -30;
  a->Rotate();
  f.piece("origami.A")->ResetOrigami();
  // Highest other piece 0.001, spread of A's flap 0.003, plus one step.
  EXPECT_NEAR(f.height("origami.A"), 0.001f + 0.003f + 0.001f, 1e-6f);
}

// after[i] is the height of the same piece as before[i], and the lists need not be sorted. moved
// is the value the settling call must return.
struct Settle {
  std::vector<float> before, after;
  bool moved;
};

TEST(OrigamiFold, SettlingDropsUnsupportedPiecesOntoTheHighestBelow) {
  // In the second case 0.004 drops to 0.002, one step above 0.001, and 0.008 can then come down to
  // 0.003. The last case shows that a lone piece stays where it is and does not fall to the root.
  const Settle cases[] = {
      {{0.001f, 0.004f}, {0.001f, 0.002f}, true},                 // three steps up: one pass
      {{0.001f, 0.004f, 0.008f}, {0.001f, 0.002f, 0.003f}, true},  // several passes
      {{0, 0.003f, 0.002f, 0.001f}, {0, 0.003f, 0.002f, 0.001f}, false},  // each on the next
      {{0.005f}, {0.005f}, false},  // nothing below it among the pieces
  };
  for (const Settle& c : cases) {
    Figure f;
    for (size_t i = 0; i < c.before.size(); ++i) {
      // The flaps share one outline and differ only in height, so each lies squarely over those
      // below it. The letter gives each a name of its own for height to find.
      f.flap(f.root, "origami.P" + std::string(1, char('a' + i)), {0, c.before[i], 0}, 0);
    }
    EXPECT_EQ(f.ro->Normalize(), c.moved);
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_NEAR(f.height("origami.P" + std::string(1, char('a' + i))), c.after[i], 1e-6f)
          << "case starting at " << c.before.back() << ", piece " << i;
  }
}

TEST(OrigamiFold, SettledFigureIsLeftBitForBit) {
  Figure f;
  f.twoFlaps();
  f.flap(f.root->findChild("origami.B"), "origami.D", {-0.1f, 0, 0}, 0, flapOutline(0.05f, 0.2f));
  ASSERT_TRUE(f.fold("origami.B", -180));
  ASSERT_TRUE(f.fold("origami.A", -180));
  std::vector<Pose> settled = poses(f.root);
  // False must mean that nothing was written: setting a position again through other spaces could
  // change its last bits, which the comparison after it would catch.
  EXPECT_FALSE(f.ro->Normalize());
  EXPECT_TRUE(sameBits(settled, poses(f.root)));
}

TEST(OrigamiFold, AlternativeSettlingClosesGapsTowardsZero) {
  // The middle case lies below zero and closes upwards: -0.004 rises to -0.002, one step under
  // -0.001, and the piece nearest zero keeps its place.
  const Settle cases[] = {
      {{0.001f, 0.004f}, {0.001f, 0.002f}, true},
      {{-0.004f, -0.001f}, {-0.002f, -0.001f}, true},
      {{0, 0.001f}, {0, 0.001f}, false},
  };
  for (const Settle& c : cases) {
    Figure f;
    for (size_t i = 0; i < c.before.size(); ++i)
      f.flap(f.root, "origami.P" + std::string(1, char('a' + i)), {0, c.before[i], 0}, 0);
    EXPECT_EQ(f.ro->Normalize4(), c.moved);
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_NEAR(f.height("origami.P" + std::string(1, char('a' + i))), c.after[i], 1e-6f);
  }
}

// --- matching ---

TEST(OrigamiMatch, FoldedFigureMatchesItsTargetInEitherOrder) {
  Figure f;
  targetBothFolded(f);
  EXPECT_FALSE(f.ro->CheckShape());
  // The target was recorded with A folded first. B goes first here, and the result is the same
  // because the folded flaps, A up to x -0.02 and B from 0.02, do not overlap.
  ASSERT_TRUE(f.fold("origami.B", -180));
  EXPECT_FALSE(f.piece("origami.B")->CheckShape());
  ASSERT_TRUE(f.fold("origami.A", -180));
  EXPECT_TRUE(f.piece("origami.A")->CheckShape());
  EXPECT_TRUE(f.ro->CheckShape());
}

TEST(OrigamiMatch, OneDifferentSampleFailsTheMatch) {
  for (const char* speck : {"origami.speck", "origami.A"}) {
    Figure f;
    targetBothFolded(f);
    ASSERT_TRUE(f.fold("origami.A", -180));
    ASSERT_TRUE(f.fold("origami.B", -180));
    ASSERT_TRUE(f.ro->CheckShape());
    // A scrap of paper over one sample of the root's corner, named as a piece that lies
    // elsewhere, or as no piece at all.
    float a = SampleHalfDepth(*f.ro->oshape);
    Vec3 q = MatchSamples(a)[0];
    Node* s = f.root->createChild(std::string(speck) == "origami.A" ? "origami.A9" : speck);
    // At 0.01 the scrap lies well above the folded layers at 0.001 and 0.002, so it is what the
    // sample meets first. The match held just before, so the scrap alone makes it fail.
    s->setLocalPosition(q + Vec3(0, 0.01f, 0));
    s->add<BoxCollider>()->size = {0.01f, 0.001f, 0.01f};
    EXPECT_FALSE(f.ro->CheckShape()) << speck;
  }
}

TEST(OrigamiMatch, NothingSeenIsNoMatchAndNoReferenceNeverMatches) {
  Figure f;
  targetBothFolded(f);
  ASSERT_TRUE(f.fold("origami.A", -180));
  ASSERT_TRUE(f.fold("origami.B", -180));
  ASSERT_TRUE(f.ro->CheckShape());
  for (Collider* c : f.w.findAll<Collider>(true)) c->setEnabled(false);
  // With every collider off, the figure and its reference see the same nothing, and that agreement
  // must not pass for a match.
  EXPECT_FALSE(f.ro->CheckShape());  // all 100 samples miss
  for (Collider* c : f.w.findAll<Collider>(true)) c->setEnabled(true);
  // Turning everything on also revives the close-up point's collider, which has to be off for the
  // samples to reach the figure.
  f.board->findChild("PointFigure1")->get<BoxCollider>()->setEnabled(false);
  EXPECT_TRUE(f.ro->CheckShape());
  // hasShapes stays true, so this shows that a recorded target without its reference figure is not
  // enough.
  f.w.destroyNow(f.ro->oshape.get());
  EXPECT_FALSE(f.ro->CheckShape());
}

TEST(OrigamiMatch, SampleNamesAgreeOnlyOnTheSamePaper) {
  struct Case {
    const char *ref, *real;
    bool agree;
  };
  // The paper's name has to occur within the reference's name, as origami.A1 does in
  // origami.A10.shape. Where the reference sample falls on the holder, the figure's side must show
  // the board and no paper.
  for (Case c : {Case{"origami.A.shape", "origami.A", true}, {"origami.A.shape", "origami.B", false},
                 {"origamiFigure1.shape", "origamiFigure1", true},
                 {"origamiFigure1.shape", "origami.A", false},
                 {"Reference_origamiFigure1", "Board1", true},
                 {"Reference_origamiFigure1", "origami.A", false},
                 {"origami.A10.shape", "origami.A1", true}})  // why names must not contain others
    EXPECT_EQ(SampleAgrees(c.ref, c.real), c.agree) << c.ref << " / " << c.real;
}

}  // namespace
}  // namespace origamitest

namespace origamitest {
namespace {

TEST(OrigamiFigure, InitSetsUpEveryRootAndEdgesEveryPieceOnce) {
  Figure f;
  f.twoFlaps();
  Origami::Init(f.w);
  Origami::Init(f.w);  // the recorder's rebuild
  EXPECT_TRUE(f.board->findChild("PointFigure1"));
  EXPECT_TRUE(f.board->findChild("BoardFigure1"));
  EXPECT_FALSE(f.ro->oshape);  // no figure file in this scene
  for (const char* piece : {"origamiFigure1", "origami.A", "origami.B"}) {
    // The search starts at the level because the root is one of the pieces looked for, and it
    // would not be found among its own children.
    Node* p = f.level->findChild(piece);
    int edges = 0;
    for (auto& c : p->children()) edges += c->name == std::string(piece) + ".edges";
    EXPECT_EQ(edges, 1) << piece;
    Node* e = p->findChild(std::string(piece) + ".edges");
    EXPECT_TRUE(e->get<MeshRenderer>());
    EXPECT_FALSE(e->get<Collider>());  // the rules never see it
  }
}

}  // namespace
}  // namespace origamitest
