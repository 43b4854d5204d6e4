/*
 * Checks where a document's effects come from, how they are shared and when they give up their
 * programs. Tests put effect text into resourceRecords under a link's key or into a module file,
 * then ask GetEffect. Each source uses its own technique name, so the name in the compiled effect
 * tells which source was chosen. Two tests call SelectEffectBytes directly, with a stored record,
 * optional module bytes and optional built-in bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/bytes_read.h"
#include "platform/gfx/fixed_function.h"
#include "platform/res/data_modules.h"
#include "platform/stderr_capture.h"
#include "player/document/effect_source.h"
#include "player/support/body_writer.h"
#include "player/support/document_fixture.h"
#include "player/support/pe_module_writer.h"

namespace document_test {
namespace {

// An effect in our format whose only technique has the given name.
std::vector<uint8_t> EffectText(const std::string& technique) {
  // Apart from the technique name the text is fixed, so a difference between two results can only
  // come from the source. Level is the one parameter that a user can set with success.
  const std::string text = "#vornview effect 1\nfloat Level = 0.5;\ntechnique " + technique +
                           " {\n  pass {\n    AlphaBlendEnable = True;\n  }\n}\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A missing effect gives an empty string, so a comparison fails instead of reading through null.
// The name is copied because callers also pass temporary references.
std::string TechniqueOf(const ComRef<gfx::Effect>& effect) {
  return effect ? std::string(effect->GetTechnique(0)) : std::string();
}

using Effects = DocumentTest;

TEST_F(Effects, CompiledOncePerLinkAndShared) {
  const DS_HLSLEffectFile link(u"stored.fx", 1);
  Doc().resourceRecords[link.Key()] = {Record(0, u"", EffectText("Stored"), u"stored.fx")};
  ComRef<gfx::Effect> first = Doc().GetEffect(link);
  ASSERT_TRUE(first);
  EXPECT_EQ(TechniqueOf(first), "Stored");
  ASSERT_EQ(first->SetTechnique("Stored"), gfx::kOk);
  ComRef<gfx::Effect> second = Doc().GetEffect(link);
  EXPECT_EQ(second.Get(), first.Get()) << "one effect per link";
  // AddRef answers the new count: one for the cache, one each for first and second, and one for
  // this call make 4. The Release that follows restores the count.
  const uint32_t references = first->AddRef();
  first->Release();
  EXPECT_EQ(references, 4u) << "the cache and each of the two answers hold one";

  const DS_HLSLEffectFile missing(u"", 4321);
  EXPECT_FALSE(Doc().GetEffect(missing));
  // Had GetEffect left no record, operator[] would add an empty list here and the size would be 0.
  // The next step relies on the entry, since it calls back() on it.
  EXPECT_EQ(Doc().resourceRecords[missing.Key()].size(), 1u) << "the link's record is kept";
  // The failed attempt must not be cached: once the record holds usable text, the same link gives
  // an effect.
  Doc().resourceRecords[missing.Key()].back().bytes = EffectText("Later");
  EXPECT_EQ(TechniqueOf(Doc().GetEffect(missing)), "Later") << "a failure is tried again";

  // Losing and resetting the device keeps the cached object, so references held across a reset
  // still match what GetEffect answers.
  Doc().ReleaseDeviceObjects();
  Doc().OnResetDevice();
  EXPECT_EQ(Doc().GetEffect(link).Get(), first.Get());
}

TEST_F(Effects, ALibraryEffectInOurFormatWinsOverTheStoredOne) {
  const std::string name = UniqueModuleName("effects");
  // Of the three entries only 88 can be used: 89 holds foreign bytes, and 90 has readable text but
  // is stored as another kind of resource.
  PeModuleWriter()
      .AddRcData(88, EffectText("FromLibrary"))
      .AddRcData(89, {0x01, 0x09, 0xFF, 0xFE})  // an effect compiled for another platform
      .AddDds(90, EffectText("NotAnRcData"))
      .WriteTo(folder_ / name);
  const zkw_string module = FromUtf8((folder_ / name).string());
  // Each id also has stored text, so a module entry that is passed over shows as "Stored" and not
  // as a missing effect.
  for (int id : {88, 89, 90})
    Doc().resourceRecords[(LinkKey{module, id})] = {Record(id, module, EffectText("Stored"))};

  EXPECT_EQ(TechniqueOf(Doc().GetEffect(DS_HLSLEffectFile(module, 88))), "FromLibrary");
  EXPECT_EQ(Doc().resourceRecords[(LinkKey{module, 88})].back().bytes, EffectText("FromLibrary"))
      << "the library's effect replaces the stored bytes";
  EXPECT_EQ(TechniqueOf(Doc().GetEffect(DS_HLSLEffectFile(module, 89))), "Stored");
  EXPECT_EQ(TechniqueOf(Doc().GetEffect(DS_HLSLEffectFile(module, 90))), "Stored");
}

// Effect text a project left in its file is read when the effect is made, unless there is more
// of it than an effect may hold: then it gives way to the built-in effect.
TEST_F(Effects, StoredTextLeftInTheProjectFileIsReadWithinItsBound) {
  const std::vector<uint8_t> ours = EffectText("InFile"), builtin = EffectText("Builtin");
  WriteFile("stored.fx", ours);
  const std::filesystem::path file = folder_ / "stored.fx";
  ResourceDataRecord stored = Record(7, u"glimres.dll");
  // The record carries no bytes of its own, only the region of the file, so the text has to be
  // read at the moment of selection.
  stored.region = FileRegion::WholeFile(file);
  EXPECT_EQ(SelectEffectBytes(stored, std::nullopt, builtin), ours);
  EXPECT_EQ(kMaxEffectBytes, 1048576u);
  // The file grows to 1048577 bytes, one past the limit. It still begins with the same text, so
  // only its size can rule it out.
  std::filesystem::resize_file(file, kMaxEffectBytes + 1);
  stored.region = FileRegion::WholeFile(file);
  EXPECT_EQ(SelectEffectBytes(stored, std::nullopt, builtin), builtin);
}

// A module's effect larger than an effect may be gives way to the built-in effect of its id,
// unread.
TEST_F(Effects, AModuleEffectPastItsBoundGivesWayUnread) {
  const std::string name = UniqueModuleName("effects");
  std::vector<uint8_t> large = EffectText("FromLibrary");
  // Padding with spaces leaves the effect's text as it was, so the size is the only reason to turn
  // it down.
  large.resize(kMaxEffectBytes + 1, ' ');
  PeModuleWriter().AddRcData(88, EffectText("FromLibrary")).WriteTo(folder_ / name);
  const std::string largeName = UniqueModuleName("effects");
  PeModuleWriter().AddRcData(88, large).WriteTo(folder_ / largeName);
  const zkw_string module = FromUtf8((folder_ / name).string()),
                   largeModule = FromUtf8((folder_ / largeName).string());
  // The same text in a small module is accepted, which shows that the module route itself works.
  EXPECT_EQ(TechniqueOf(Doc().GetEffect(DS_HLSLEffectFile(module, 88))), "FromLibrary");
  // The module is opened before the counter is read, so the cost of opening it is not counted
  // against the lookup.
  ASSERT_NE(res::GetDataModule(largeModule), nullptr);
  const uint64_t before = ProcessBytesRead();
  const ComRef<gfx::Effect> builtin = Doc().GetEffect(DS_HLSLEffectFile(largeModule, 88));
  // Reading the effect would take more than 1048576 bytes. Staying under half of that, 524288,
  // shows that it was left unread, with room for other small reads.
  EXPECT_LT(ProcessBytesRead() - before, kMaxEffectBytes / 2);
  EXPECT_NE(TechniqueOf(builtin), "FromLibrary");
  EXPECT_EQ(TechniqueOf(builtin), TechniqueOf(Doc().GetEffect(DS_HLSLEffectFile(u"", 88))))
      << "the built-in effect of the id";
}

// An effect its users set a name it lacks on, and one that does not compile, each give the user
// one line however often they are used, from whichever document.
TEST_F(Effects, WhatAnEffectLacksIsToldOnce) {
  const DS_HLSLEffectFile link(u"lacking.fx", 1), broken(u"broken.fx", 2);
  Doc().resourceRecords[link.Key()] = {Record(0, u"", EffectText("Stored"), u"lacking.fx")};
  // Below is not defined anywhere, so compiling fails on the fifth line of this text. The expected
  // message therefore names broken.fx#2(5).
  const std::string code =
      "#vornview effect 1\ntechnique T { pass { Fragment = F; } }\n"
      "code fragment F\nout vec4 c;\nvoid main() { c = Below(); }\n"
      "endcode\n";
  Doc().resourceRecords[broken.Key()] = {
      Record(0, u"", std::vector<uint8_t>(code.begin(), code.end()), u"broken.fx")};
  StderrCapture capture;
  // The second round repeats everything in another document, so a memory of told lines kept per
  // document would give six lines instead of three.
  for (int round = 0; round < 2; ++round) {
    ComRef<gfx::Effect> effect = Doc().GetEffect(link);
    ASSERT_TRUE(effect);
    effect->SetFloat("Levle", 1.0f);
    // Level exists and must add no line; only the misspelt name before it may.
    effect->SetFloat("Level", 1.0f);
    effect->SetTechnique("Later");
    EXPECT_FALSE(Doc().GetEffect(broken));
    // A document of its own compiles the effects again.
    DocumentTlsSlot::Install(std::make_unique<DS_DocResManager>());
    // The new document starts without records, so both links have to be filled again for the next
    // round.
    Doc().resourceRecords[link.Key()] = {Record(0, u"", EffectText("Stored"), u"lacking.fx")};
    Doc().resourceRecords[broken.Key()] = {
        Record(0, u"", std::vector<uint8_t>(code.begin(), code.end()), u"broken.fx")};
  }
  const std::string said = capture.Take();
  // Three lines in all: the unknown parameter, the unknown technique and the failed compilation.
  // The compiler's message must therefore fit on its single line.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
  EXPECT_NE(said.find("Vornview: the effect lacking.fx#1 has no parameter \"Levle\": it is "
                      "ignored\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Vornview: the effect lacking.fx#1 has no technique \"Later\": it is "
                      "ignored\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Vornview: the effect broken.fx#2 cannot be compiled: broken.fx#2(5): "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Below"), std::string::npos) << said;
}

TEST(EffectSource, ForeignBytesGiveWayToTheBuiltinEffect) {
  const std::vector<uint8_t> ours = EffectText("Ours"), builtin = EffectText("Builtin");
  const std::vector<uint8_t> foreign = {0x01, 0x09, 0xFF, 0xFE};
  ResourceDataRecord stored = Record(7, u"glimres.dll", foreign);
  // Neither the module's bytes nor the stored ones are in the readable format, so the choice falls
  // through both to the built-in effect.
  auto bytes = SelectEffectBytes(stored, std::span<const uint8_t>(foreign), builtin);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), builtin);
  EXPECT_EQ(stored.bytes, foreign) << "the project's bytes are kept for a save";

  stored.bytes = ours;
  bytes = SelectEffectBytes(stored, std::nullopt, builtin);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), ours);

  stored.bytes = foreign;
  // With no usable source left the answer is empty, not the foreign bytes.
  EXPECT_TRUE(SelectEffectBytes(stored, std::nullopt, std::nullopt).empty());
}

// Effects the released slides used give back their programs; the next user links them again
// and finds the values and technique the effect had.
TEST_F(Effects, OnlyEffectsNoObjectHoldsGiveBackTheirProgramsUntilAskedAgain) {
  const std::string text =
      "#vornview effect 1\nfloat4 Color = 1, 1, 1, 1;\ntechnique First {\n  pass { Fragment = "
      "Tinted; }\n}\ntechnique Second {\n  pass { Fragment = Tinted; }\n}\ncode fragment "
      "Tinted\nout vec4 result;\nvoid main() { result = gfx_Diffuse * Color; }\nendcode\n";
  const DS_HLSLEffectFile heldLink(u"held.fx", 1), leftLink(u"left.fx", 2);
  for (const DS_HLSLEffectFile& link : {heldLink, leftLink})
    Doc().resourceRecords[link.Key()] = {
        Record(uint32_t(link.id), u"", std::vector<uint8_t>(text.begin(), text.end()), link.name)};
  const ComRef<gfx::Effect> held = Doc().GetEffect(heldLink);
  // The temporary reference ends with this statement, so only the cache still holds the effect.
  // The plain pointer adds no reference, which is what makes this effect count as unused.
  gfx::Effect* const left = Doc().GetEffect(leftLink).Get();
  ASSERT_TRUE(held && left);
  // Second is not the first technique of the text, so finding it again later shows that the choice
  // was kept and not reset.
  ASSERT_EQ(left->SetTechnique("Second"), gfx::kOk);
  const uint64_t linked = gfx::LinkedProgramCount();

  Doc().DropUnusedEffectPrograms();
  EXPECT_TRUE(held->ProgramsLinked()) << "an object still holds it";
  EXPECT_FALSE(left->ProgramsLinked());
  // Only the program of the unused effect is given back; the held one still counts.
  EXPECT_EQ(gfx::LinkedProgramCount(), linked - 1);

  const ComRef<gfx::Effect> again = Doc().GetEffect(leftLink);
  EXPECT_EQ(again.Get(), left) << "the same effect, not a new one";
  EXPECT_TRUE(again->ProgramsLinked()) << "linked as its new user is made";
  EXPECT_STREQ(again->GetCurrentTechnique(), "Second");
  EXPECT_EQ(gfx::LinkedProgramCount(), linked);
}

}  // namespace
}  // namespace document_test
