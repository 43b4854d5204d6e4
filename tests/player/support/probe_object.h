#pragma once

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <ctime>

#include "core/link/builtin_effects.h"
#include "core/link/builtin_links.h"
#include "core/registry/class_registries.h"
#include "core/scene/ds_abobj.h"
#include "core/startup/thread_slots.h"
#include "player/document/asking_slide.h"
#include "player/document/doc_res_manager.h"
#include "player/render/render_context.h"
#include "player/render/render_target_set.h"
#include "test_class_lists.h"

namespace scene_test {

// A scene-object kind for tests only ("ProbeObject"): it stores one number and its run-time
// object records what the slide and the scene do to it. It draws nothing.
class ProbeDescription : public DS_ABObj_Constructor {
 public:
  // Stored values with which the probe stands for an object that runs out of memory: when its
  // record is read, or when its run-time object is made.
  static constexpr int32_t kOutOfMemoryOnRead = -1000001;
  static constexpr int32_t kOutOfMemoryOnStart = -1000002;
  // Stored values with which the probe's run-time object holds kHeldBytes, or kLittleHeldBytes, in
  // blocks of 64 bytes, below one block that outlives it (as the objects made after a slide's
  // keep the heap's top).
  static constexpr int32_t kHoldsMemory = -1000003;
  static constexpr size_t kHeldBytes = size_t(256) << 20;
  static constexpr int32_t kHoldsLittleMemory = -1000007;
  static constexpr size_t kLittleHeldBytes = size_t(32) << 20;
  // A stored value with which making the probe's run-time object takes kMakingSeconds of the
  // thread's processor time.
  static constexpr int32_t kSlowToMake = -1000004;
  static constexpr double kMakingSeconds = 0.005;
  // A stored value with which the probe's run-time object holds the document's blur glow effect,
  // as the objects that draw with an effect hold theirs.
  static constexpr int32_t kHoldsEffect = -1000005;
  // A stored value with which the probe's run-time object holds a render target of kTargetBytes
  // that nothing draws into.
  static constexpr int32_t kHoldsTarget = -1000006;
  static constexpr uint32_t kTargetSide = 512;
  static constexpr size_t kTargetBytes = size_t(kTargetSide) * kTargetSide * 4;

  ProbeDescription() = default;
  ProbeDescription(const ProbeDescription&) = default;

  bool Save(DS_IOF_Archive& archive) const override {
    WriteRecordHeader(archive, u"ProbeObject", 1);
    archive.io().WriteInt32(value);
    return DS_ABObj_Constructor::Save(archive);
  }
  void ReadBody(DS_IOF_Archive& archive, uint32_t) {
    archive.io().ReadInt32(value);
    if (value == kOutOfMemoryOnRead) throw std::bad_alloc();
    DS_ABObj_Constructor::ReadBody(archive, ReadBaseHeader(archive));
  }
  std::unique_ptr<ZKW_RenderObj> CreateRuntimeObject() override;
  void OnLostDevice() override { ++lostDevices; }
  // Notes the asking slide and hands out a hold, which it watches (askedAhead).
  void AskAhead(std::vector<std::shared_ptr<const void>>& holds) const override {
    auto hold = std::make_shared<int>(0);
    askedAhead.push_back({AskingSlide::Current(), hold});
    holds.push_back(std::move(hold));
  }
  int HoverTest(int x, int y) override {
    hovers.push_back({x, y});
    return value;
  }
  void Click(int x, int y) override {
    clicks.push_back({x, y});
    if (onClick) onClick();
  }

  // Also the number of times the object reads the picture below it.
  int32_t value = 0;
  int lostDevices = 0;
  std::vector<std::pair<int, int>> hovers, clicks;
  std::function<void()> onClick;
  // What the probes asked ahead in the process: the asking slide, and the hold handed out.
  struct AskedAhead {
    const void* slide;
    std::weak_ptr<const void> hold;
  };
  static inline std::vector<AskedAhead> askedAhead;
};

class ProbeObject : public DS_ABObj {
 public:
  explicit ProbeObject(std::unique_ptr<DS_ABObj_Constructor> description)
      : DS_ABObj(std::move(description)), serial(++made) {
    ++live;
  }
  ~ProbeObject() override { --live; }

  ProbeDescription& Probe() const { return *static_cast<ProbeDescription*>(Description()); }
  void Update(float localTime) override { updates.push_back(localTime); }
  int NeedsPictureBelow() const override { return 0; }
  void SetActive(bool active) override {
    DS_ABObj::SetActive(active);
    activations.push_back(active);
  }

  std::vector<float> updates;
  std::vector<bool> activations;
  std::vector<std::unique_ptr<std::array<char, 48>>> held;
  ComRef<gfx::Effect> effect;
  ComRef<gfx::Texture> target;
  // The blocks left above what probes held, for the process's life.
  static inline std::vector<std::unique_ptr<char[]>> above;
  // The probes made so far in the process, and those that live.
  static inline int made = 0, live = 0;
  // Made as the made-th: tells a probe made again from the one before it.
  const int serial;
  // The width of the picture in view as it was made, which objects fit their targets to.
  float pictureWidth = -1;
};

inline std::unique_ptr<ZKW_RenderObj> ProbeDescription::CreateRuntimeObject() {
  if (value == kOutOfMemoryOnStart) throw std::bad_alloc();
  if (value == kSlowToMake) {
    const auto cpu = [] {
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    for (const double start = cpu(); cpu() - start < kMakingSeconds;) {
    }
  }
  auto object = std::make_unique<ProbeObject>(std::make_unique<ProbeDescription>(*this));
  if (const RenderContext* context = RenderContextTlsSlot::Get())
    object->pictureWidth = context->pictureW;
  if (value == kHoldsMemory || value == kHoldsLittleMemory) {
    // 48 bytes and the allocator's 16 a block.
    object->held.resize((value == kHoldsMemory ? kHeldBytes : kLittleHeldBytes) / 64);
    for (auto& block : object->held)
      block = std::make_unique<std::array<char, 48>>();
    ProbeObject::above.push_back(std::make_unique<char[]>(64));
  }
  if (value == kHoldsEffect)
    if (DS_DocResManager* document = CurrentDocument())
      object->effect = document->GetEffect(BuiltinEffect(kBlurGlowEffect));
  if (value == kHoldsTarget) object->target = MakeRenderTarget(kTargetSide, kTargetSide);
  return object;
}

inline void RegisterProbeClasses(ClassRegistries& r) {
  AddObjectClass<ProbeDescription>(r.objects, u"ProbeObject");
}
inline const TestClassList kProbeClassList{RegisterProbeClasses};

}  // namespace scene_test
