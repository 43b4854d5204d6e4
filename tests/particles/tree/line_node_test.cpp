/*
 * Drives a line node from its settings to what comes out of them: vertices in a batch, draw calls,
 * rendered pixels and saved records. The vertex tests put particles straight into the node's
 * physics and call FillVertices on a single batch, while the drawing tests move the node into a
 * system and let a runtime object create the particles and fill the batches. SampleLine supplies
 * the settings both record tests start from. The closing tests work on the segment list by itself,
 * with its current index and its undo steps, and set an undo manager only around the commands to
 * be recorded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/param/recording_control.h"
#include "geometry/graph/vgraph_line.h"
#include "particles/tree/line/line_node.h"
#include "tree_fixture.h"

namespace tree_test {
namespace {

using LineNode = TreeRenderTest;

// A particle of the node at `at` with x scale `sx`.
ParticleHandle ParticleAt(const D3DXVECTOR3& at, float sx = 1.0f) {
  ParticleHandle p = MakeChildParticle({});
  p->Position() = at;
  // Just x is overridden, because the line's modes stretch or cut along x; y and z keep what
  // MakeChildParticle gave them.
  p->vectors[ParticleRecord::kScaleXYZ].x = sx;
  return p;
}

// The node's batch after one fill on its own.
std::vector<DX_V::PCT2> FillAlone(ZKW_PtclSysNode_Line& line, ParticleQuadBatch* counts = nullptr) {
  QuadBatches batches(1);
  size_t index = 0;
  line.FillVertices(batches, &index);
  // FillVertices has to move the index past the one batch the line took, or the next node in a
  // tree would write into the same batch.
  EXPECT_EQ(index, 1u);
  ParticleQuadBatch& batch = batches[0];
  // The batches are local and gone on return, so a caller who wants the mesh counts gets them
  // through this copy.
  if (counts != nullptr) *counts = batch;
  std::vector<DX_V::PCT2> vertices;
  // A null lock leaves the result empty, which the callers notice through their size checks or
  // through at().
  if (DX_V::PCT2* v = batch.LockVertices()) {
    vertices.assign(v, v + batch.MeshVertexCount());
    batch.UnlockVertices();
  }
  return vertices;
}

// A ribbon of two profile points has two edge vertices at each end and one centre vertex between
// them, five in all, with four triangles around the centre. Two particles therefore give 10
// vertices and 8 triangles.
TEST_F(LineNode, ADefaultLineIsFiveVerticesAndFourTrianglesPerParticle) {
  ZKW_PtclSysNode_Line line;
  EXPECT_EQ(line.segments.GetCount(), 1);
  EXPECT_EQ(line.segments.currentIndex, 0);
  line.physics->particles = {ParticleAt({10, 20, 0}), ParticleAt({0, 50, 0})};
  ParticleQuadBatch batch;
  const std::vector<DX_V::PCT2> v = FillAlone(line, &batch);
  EXPECT_EQ(batch.MeshVertexCount(), 10u);
  EXPECT_EQ(batch.MeshTriangleCount(), 8u);
  ASSERT_EQ(v.size(), 10u);
  // The first ribbon runs from the particle along x, 25 wide.
  EXPECT_FLOAT_EQ(v[0].x, 10.0f);
  // Vertices 0 and 1 are the two edges at the ribbon's start, 12.5 to either side of the particle.
  EXPECT_FLOAT_EQ(v[0].y - v[1].y, 25.0f);
  // Vertex 3 is the far end on the same edge as vertex 0: 10 plus the default length of 100.
  // Vertex 2 is the centre.
  EXPECT_FLOAT_EQ(v[3].x, 110.0f);
  // Index 5 begins the second ribbon, at y 50 + 12.5.
  EXPECT_FLOAT_EQ(v[5].y, 62.5f) << "the second particle's ribbon";
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
}

// The anchor moves the ribbon back by that percentage of its length before the particle's scale
// and position apply. With anchor 50 and scale 2 in mode 0, the ends -50 and 50 become -100 and
// 100, and the particle at x 10 puts them at -90 and 110. In modes 1 and 2 a scale of 0.5 leaves
// 50 of the 100 units at their normal size.
TEST_F(LineNode, AnchorModeAndScalePlaceTheRibbon) {
  struct Case {
    unsigned anchor;
    int mode;
    float sx;
    float start, end;  // x of the ribbon's first and last edge pair
  };
  const Case cases[] = {
      {0, 0, 1, 10, 110},   {50, 0, 1, -40, 60},
      {100, 0, 1, -90, 10}, {0, 0, 2, 10, 210},  // mode 0 stretches the ribbon with the particle
      {50, 0, 2, -90, 110},                      // around the anchor
      {0, 1, 0.5f, 10, 60},                      // mode 1 cuts it instead
      {0, 2, 0.5f, 10, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.anchor << " " << c.mode << " " << c.sx);
    ZKW_PtclSysNode_Line line;
    line.anchor.SetValue(c.anchor);
    line.mode.SetValue(c.mode);
    line.physics->particles = {ParticleAt({10, 0, 0}, c.sx)};
    const std::vector<DX_V::PCT2> v = FillAlone(line);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_FLOAT_EQ(v[0].x, c.start);
    EXPECT_FLOAT_EQ(v[3].x, c.end);
  }
}

TEST_F(LineNode, TextureScaleRunsAlongTheFirstFramesWidth) {
  ZKW_PtclSysNode_Line line;
  line.physics->particles = {ParticleAt({0, 0, 0})};
  EXPECT_EQ(line.UvScale(), 0.0f) << "without a frame: no division by zero";
  EXPECT_EQ(FillAlone(line).at(3).v, 0.0f);

  UsePicture(line, DS_ImageFileLink(u"strip.png", 1), 50, 10, 2, 2, std::vector<uint32_t>(4, ~0u));
  line.OnTextureChanged();
  line.textureScale.SetValue(150);  // 2.5
  // The setting 150 reads as 2.5 repeats per frame width, so one unit along the line advances v by
  // 2.5 / 50 = 0.05.
  EXPECT_FLOAT_EQ(line.UvScale(), 2.5f / 50.0f);
  const std::vector<DX_V::PCT2> v = FillAlone(line);
  // The far end lies 100 units along the line, which gives v = 100 x 0.05 = 5; the centre vertex
  // has half of that.
  EXPECT_FLOAT_EQ(v.at(3).v, 5.0f);
  EXPECT_FLOAT_EQ(v.at(2).v, 2.5f);
}

TEST_F(LineNode, ColourTakesTheNodeTheParticleAndTheParent) {
  ZKW_PtclSysNode_Line line;
  // The node's colour holds red in its low byte, whereas the vertex colour checked below holds
  // blue there, so the fill has to swap the two.
  line.colour.SetValue(0x0080FF);  // red 255, green 128
  line.colour.alpha.SetValue(50);  // alpha byte 127
  ParticleHandle parent = MakeChildParticle({});
  parent->floats[ParticleRecord::kAlpha] = 0.6f;
  ParticleHandle p = MakeChildParticle(parent);
  // With the particle's own alpha at 1, the 0.6 in the resulting alpha can come only from the
  // parent.
  p->floats[ParticleRecord::kAlpha] = 1.0f;
  p->vectors[ParticleRecord::kColour] = D3DXVECTOR3(1, 0.6f, 1);
  line.physics->particles = {p};
  const std::vector<DX_V::PCT2> v = FillAlone(line);
  // a = 127/255 x 0.6 (76.2), r = 1, g = 128/255 x 0.6 (76.8), b = 0; truncated.
  EXPECT_EQ(v.at(0).diffuse, 0x4CFF4C00u);
}

TEST_F(LineNode, WithoutSegmentsTheNodeAndItsChildrenAreInert) {
  ZKW_PtclSysNode_Line line;
  line.AddChild(Node<ZKW_PtclSysNode_Picture>(2));
  line.options.glow.enabled.SetValue(1);
  line.options.glow.mode.SetValue(2);
  // Checked first with the default segment in place, so that the 0 below is known to come from
  // removing the segment and not from the glow settings.
  EXPECT_EQ(line.NeedsPictureBelow(), 1);
  line.segments.ExecuteCommand(AListMediaParam::kRemoveItem, nullptr);
  EXPECT_EQ(line.NeedsPictureBelow(), 0) << "nothing is drawn, so no picture below is read";
  // A parent particle is supplied so that an empty parent list cannot be the reason for the 0 that
  // UpdateParticles returns.
  ParticleList parents{MakeChildParticle({})};
  EXPECT_EQ(line.UpdateParticles(0.1f, &parents), 0);
  QuadBatches batches(2);
  size_t index = 0;
  line.FillVertices(batches, &index);
  // The picture child would take a batch of its own, so an index still at 0 shows that the fill
  // did not reach the children either.
  EXPECT_EQ(index, 0u);
}

TEST_F(LineNode, UpdateFillAndDrawWalkTheSameBatchesChildrenFirst) {
  const DS_ImageFileLink link(u"white.png", 1);
  // Both values of childrenOrder must give the same batches and draws for this line: the child
  // first, then the ribbons.
  for (const int order : {0, 1}) {
    SCOPED_TRACE(order);
    auto system = std::make_unique<ZKW_PtclSys_Constructor>();
    auto line = std::make_unique<ZKW_PtclSysNode_Line>();
    line->SetPhysics(Group(2));
    line->childrenOrder.SetValue(order);
    line->options.radialGlow.enabled.SetValue(1);  // takes no batch of a line
    UsePicture(*line, link, 4, 4, 2, 2, std::vector<uint32_t>(4, ~0u));
    auto child = std::make_unique<ZKW_PtclSysNode_Picture>();
    child->SetPhysics(Group(3));
    UsePicture(*child, link, 4, 4, 2, 2, std::vector<uint32_t>(4, ~0u));
    // Everything on the child and the line is set before these moves, since ownership passes to
    // the tree and both local pointers are empty afterwards.
    line->AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(child)));
    system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(line)));

    StartSlideOn(renderer_, 64, 64, 0xFF000000);
    RuntimeObjectList objects{DS_SafePtr<ZKW_RenderObj>(system->CreateRuntimeObject())};
    // A step of zero time is enough to create the particles and fill the batches.
    objects.front()->AdvanceTime(0.0f);
    const QuadBatches& batches = static_cast<ZKW_PtclSys_Obj&>(*objects.front()).Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].QuadCount(), 6u) << "the child's quads, for 2 x 3 particles";
    EXPECT_EQ(batches[1].MeshTriangleCount(), 8u) << "the line's two ribbons";

    // Emptied here so that the log holds nothing but the draws of the one frame that follows.
    ClearLog();
    Frame(renderer_, objects);
    std::vector<uint32_t> drawn;
    for (const gfx::FrameLogEntry& e : Log())
      if (e.technique == "BlendNormal_PMTexture") drawn.push_back(e.vertexCount);
    // The child's 6 quads are drawn as 6 x 6 = 36 vertices, the line's 8 triangles as 8 x 3 = 24.
    // The order matches the batches, so a fill and a draw that walked the tree differently would
    // show up here.
    EXPECT_EQ(drawn, (std::vector<uint32_t>{36, 24}));
  }
}

TEST_F(LineNode, ARibbonShowsTheTextureAcrossItsEdgesAndCentre) {
  auto system = std::make_unique<ZKW_PtclSys_Constructor>();
  system->Root().Physics().position.SetValue(D3DXVECTOR3(32, 32, 0));
  auto line = std::make_unique<ZKW_PtclSysNode_Line>();
  line->SetPhysics(Group(1));
  line->anchor.SetValue(50);  // from x 12 to 52, centred on the particle
  // This reference is used while the line is still held locally; the segment has to be set up
  // before the line is moved into the system.
  ZKW_StraightWidehtLine& segment = *line->segments.Value()[0];
  segment.SetValue(40);
  // The ribbon reaches 12 to each side of y 32, from 20 to 44. The samples at 22 and 42 fall just
  // inside the edges, those at 16 and 48 outside.
  segment.width.value.SetValue(24);
  // u runs across the ribbon: red at the edge on the particle's +y side (lower on the screen),
  // green at the centre, blue at the other edge.
  UsePicture(*line, DS_ImageFileLink(u"across.png", 1), 4, 1, 4, 1, {kRed, kGreen, kGreen, kBlue});
  system->Root().AddChild(DS_SafePtr<ZKW_PtclSys_Node>(std::move(line)));
  DrawOnce(*system, 0xFF000000);

  // Compares all four channels with a tolerance of 40, wide enough for some blending between
  // neighbouring texels and still far too narrow to confuse red, green and blue.
  const auto near = [](uint32_t a, uint32_t b) {
    for (const int shift : {0, 8, 16, 24})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
    return true;
  };
  for (const int x : {20, 32, 45}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(near(PixelAt(x, 32), kGreen)) << std::hex << PixelAt(x, 32);
    EXPECT_TRUE(near(PixelAt(x, 42), kRed)) << std::hex << PixelAt(x, 42);
    EXPECT_TRUE(near(PixelAt(x, 22), kBlue)) << std::hex << PixelAt(x, 22);
    EXPECT_EQ(PixelAt(x, 16), 0xFF000000u) << "outside the 24 wide ribbon";
    EXPECT_EQ(PixelAt(x, 48), 0xFF000000u);
  }
  EXPECT_EQ(PixelAt(8, 32), 0xFF000000u) << "before its start";
  EXPECT_EQ(PixelAt(56, 32), 0xFF000000u) << "past its end";
}

// A two-segment line: anchor 50, mode 2, texture scale 150, the second segment 50 long with a
// width envelope and spreads.
std::unique_ptr<ZKW_PtclSysNode_Line> SampleLine() {
  auto line = std::make_unique<ZKW_PtclSysNode_Line>();
  line->anchor.SetValue(50);
  line->mode.SetValue(2);
  line->textureScale.SetValue(150);
  line->colour.SetValue(0x123456);
  line->SetPhysics(Group(4));
  // A new node already has one segment, which is current, so the added one follows it at index 1.
  line->segments.ExecuteCommand(AListMediaParam::kAddItem, nullptr);
  ZKW_StraightWidehtLine& second = *line->segments.Value()[1];
  second.SetValue(50);
  // Stored as a transparency in percent: 30 reads back through Scaled() as an opacity of 0.7.
  second.opacity.value.SetValue(30);
  second.opacity.spread.SetValue(10);
  second.width.spread.SetValue(20);
  second.width.envelope.SetGraph(DS_SafePtr<ZKW_VGraph>(std::make_unique<ZKW_VGraph_Line>(
      std::vector<ZKW_VGraph_Line::Point>{{0, 0}, {0.5f, 1}, {1, 0}})));
  return line;
}

TEST_F(LineNode, RecordsReadBack) {
  const auto line = SampleLine();
  const std::vector<uint8_t> bytes = Saved(*line);
  bool whole = false;
  const auto item = ReadItem(bytes, &whole);
  auto* read = dynamic_cast<ZKW_PtclSysNode_Line*>(item.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(whole);
  // Saving the read node again and comparing bytes covers every saved field, including those
  // without a check of their own below.
  EXPECT_EQ(Saved(*read), bytes);
  EXPECT_FLOAT_EQ(read->anchor.Scaled(), -0.5f);
  EXPECT_EQ(read->mode.Value(), 2);
  EXPECT_FLOAT_EQ(read->textureScale.Scaled(), 2.5f);
  EXPECT_EQ(read->colour.Value(), 0x123456u);
  ASSERT_EQ(read->segments.GetCount(), 2);
  EXPECT_EQ(read->segments.currentIndex, 0);
  const ZKW_StraightWidehtLine& second = *read->segments.Value()[1];
  EXPECT_EQ(second.Length(), 50u);
  EXPECT_FLOAT_EQ(second.opacity.value.Scaled(), 0.7f);
  EXPECT_FLOAT_EQ(second.width.spread.Scaled(), 0.8f);
  EXPECT_STREQ(second.width.envelope.Graph()->GetClassName(), "ZKW_VGraph_Line");
}

TEST_F(LineNode, AVersionOneRecordKeepsModeAndTextureScale) {
  const auto line = SampleLine();
  const std::vector<uint8_t> bytes = Bytes([&](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PtclSysNode_Line", 1);
    // An anchor of 100 instead of the sample's 50, so the -1 checked below must come from this
    // record.
    a.io().WriteUInt32(100);
    a.io().WriteDword(2);
    for (const auto& segment : line->segments.Value())
      WriteSegment(a, *segment);
    // The qualified call bypasses virtual dispatch and writes the base class's part alone; a plain
    // Save would call the line's own override.
    line->ZKW_PtclSysNodePic_TexDynamic::Save(a);
  });
  bool whole = false;
  const auto item = ReadItem(bytes, &whole);
  auto* read = dynamic_cast<ZKW_PtclSysNode_Line*>(item.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(whole);
  // The sample has mode 2 and texture scale 150, but nothing above writes them, so the read node
  // shows the values it was constructed with.
  EXPECT_EQ(read->mode.Value(), 0);
  EXPECT_EQ(read->textureScale.Value(), 100u);
  EXPECT_FLOAT_EQ(read->textureScale.Scaled(), 2.0f);
  EXPECT_FLOAT_EQ(read->anchor.Scaled(), -1.0f);
  EXPECT_EQ(read->segments.GetCount(), 2);
  EXPECT_EQ(read->colour.Value(), 0x123456u);
}

TEST_F(LineNode, ADamagedSegmentCountFailsTheStream) {
  std::vector<uint8_t> bytes = Bytes([](DS_IOF_Archive& a) {
    WriteRecordHeader(a, u"ZKW_PtclSysNode_Line", 2);
    a.io().WriteUInt32(0);
    // Claims about a billion segments with none following. The reader has to fail the archive
    // instead of trusting the count.
    a.io().WriteDword(0x40000000);
  });
  renderer_test::ReadArchive source(bytes);
  const auto item = ReadByName(source.archive(), GetIofItemRegistry());
  EXPECT_TRUE(source.archive().Failed());
}

// Segment lengths of a list, in order.
std::vector<unsigned> Lengths(const LineSegments& list) {
  std::vector<unsigned> lengths;
  for (const auto& segment : list.Value())
    lengths.push_back(segment->Length());
  return lengths;
}

TEST(LineSegments, ListOperations) {
  LineSegments list;
  // AddItem inserts after the current item, and the current index stays at 0 through the later
  // additions. The third segment thus lands between the first two, which gives 1, 100, 2.
  EXPECT_TRUE(list.AddItem());
  EXPECT_EQ(list.currentIndex, 0) << "the first segment becomes current";
  list.Value()[0]->SetValue(1);
  list.AddItem();
  list.Value()[1]->SetValue(2);
  list.AddItem();  // after the current one, segment 0
  EXPECT_EQ(Lengths(list), (std::vector<unsigned>{1, 100, 2}));
  EXPECT_EQ(list.GetItemName(0), u"Segment 01");
  EXPECT_EQ(list.GetItemName(11), u"Segment 12");

  EXPECT_EQ(list.MoveItemDown(0), 1);
  // The moves return 1 when the item changed places and 0 at either end of the list. The two that
  // succeed turn 1, 100, 2 into 100, 1, 2 and then into 100, 2, 1.
  EXPECT_EQ(list.MoveItemDown(2), 0);
  EXPECT_EQ(list.MoveItemUp(0), 0);
  EXPECT_EQ(list.MoveItemUp(2), 1);
  EXPECT_EQ(Lengths(list), (std::vector<unsigned>{100, 2, 1}));
  // An index outside the list also returns true and removes nothing.
  EXPECT_TRUE(list.RemoveItem(5));
  EXPECT_TRUE(list.RemoveItem(-1));
  EXPECT_EQ(list.GetCount(), 3);
  list.currentIndex = 2;
  EXPECT_TRUE(list.RemoveItem(0));
  EXPECT_EQ(Lengths(list), (std::vector<unsigned>{2, 1}));
  // With two items left, index 2 is past the end: a caller of RemoveItem has to bring the current
  // index back into range itself.
  EXPECT_EQ(list.currentIndex, 2) << "RemoveItem leaves the current index";
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(LineSegments, UndoRecordsRealChangesAndReselects) {
  struct Manager : UndoManager {
    void Record(UndoCtrl* control, MediaControl*) override {
      // Committing at once completes the step, so Undo can be called later without a real manager.
      control->Commit();
      ++records;
    }
    int records = 0;
  } manager;
  LineSegments list;
  list.AddItem();  // as a new node has it
  std::vector<std::string> log;
  RecordingControl editor("editor", &log, &list);
  SetUndoManager(&manager);
  list.ExecuteCommand(AListMediaParam::kAddItem, &editor);
  list.ExecuteCommand(AListMediaParam::kMoveItemUp, &editor);  // the first cannot move up
  // A command number that is not one of the list's own commands selects the item with that index.
  list.ExecuteCommand(1, &editor);                             // a selection changes no items
  EXPECT_EQ(manager.records, 1) << "commands that leave the items as they were are no steps";

  // Past the end after undo: the last segment is selected.
  list.ExecuteCommand(AListMediaParam::kAddItem, &editor);
  list.ExecuteCommand(2, &editor);
  // Cleared before undoing, and also because the manager is a local that must not stay registered
  // after the test.
  SetUndoManager(nullptr);
  list.UndoControl().Undo();
  EXPECT_EQ(list.GetCount(), 2);
  // Index 2 was selected among three items; undo leaves two, so the selection falls back to 1.
  EXPECT_EQ(list.currentIndex, 1);
  list.UndoControl().Redo();
  EXPECT_EQ(list.GetCount(), 3);

  // No selection after undo: the last one too.
  LineSegments single;
  SetUndoManager(&manager);
  single.ExecuteCommand(AListMediaParam::kAddItem, &editor);
  single.ExecuteCommand(AListMediaParam::kRemoveItem, &editor);
  SetUndoManager(nullptr);
  // Removing the sole item through a command resets the index to -1, unlike a direct RemoveItem.
  EXPECT_EQ(single.currentIndex, -1);
  single.UndoControl().Undo();
  EXPECT_EQ(single.GetCount(), 1);
  EXPECT_EQ(single.currentIndex, 0);
}

}  // namespace
}  // namespace tree_test
