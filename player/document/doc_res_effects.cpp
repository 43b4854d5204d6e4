// Compiled effects by effect link.
#include <mutex>
#include <set>
#include <string>

#include "platform/gfx/effect/effect_parser.h"
#include "platform/res/data_modules.h"
#include "player/device/device_values.h"
#include "player/document/doc_res_manager.h"
#include "player/document/effect_source.h"
#include "player/resources/module_resources.h"
#include "player/shell/error_report.h"

namespace {

// One line on stderr for what an effect lacks, once for each line: an effect is compiled again
// for every document that links it and set again every frame.
void ReportEffectRefusal(const std::string& line) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard lock(mutex);
  if (reported.insert(line).second) ReportError(line);
}

}  // namespace

std::vector<uint8_t> SelectEffectBytes(ResourceDataRecord& stored,
                                       std::optional<std::span<const uint8_t>> library,
                                       std::optional<std::span<const uint8_t>> builtin) {
  if (library && gfx::IsEffectText(*library)) {
    stored.DropBytes();
    stored.bytes.assign(library->begin(), library->end());
  }
  if (gfx::IsEffectText(stored.bytes)) return stored.bytes;
  if (!stored.region.Empty() && stored.region.Size() <= kMaxEffectBytes) {
    if (auto text = stored.region.ReadAll(); text && gfx::IsEffectText(*text)) return *text;
  }
  if (builtin && gfx::IsEffectText(*builtin)) return {builtin->begin(), builtin->end()};
  return {};
}

ComRef<gfx::Effect> DS_DocResManager::GetEffect(const DS_HLSLEffectFile& link) {
  const LinkKey key = link.Key();
  ComRef<gfx::Effect>& slot = effectCache[key];
  if (slot) {
    slot->LinkPrograms();
    return slot;
  }

  std::vector<ResourceDataRecord>& records = resourceRecords[key];
  if (records.empty()) records.push_back(LinkRecordOf(link));
  const uint16_t id = ResourceIdOf(link.id);
  // A module's effect is read where it lies, within an effect's bound, and not kept by the
  // module: a larger one gives way to the built-in effect unread.
  std::optional<std::vector<uint8_t>> moduleText;
  std::optional<std::span<const uint8_t>> library;
  if (const res::Module* module = res::GetDataModule(link.name)) {
    const std::optional<res::ResourcePlace> place = module->Locate(res::kRtRcData, id);
    if (place && place->Size() <= kMaxEffectBytes) {
      if (place->region.Empty()) {
        library = place->held;
      } else if ((moduleText = place->region.ReadAll())) {
        library = *moduleText;
      }
    }
  }
  const std::vector<uint8_t> bytes =
      SelectEffectBytes(records.back(), library, res::FindResource(nullptr, res::kRtRcData, id));

  slot.Reset();
  gfx::Device* device = CurrentDevice();
  if (device == nullptr || bytes.empty()) return slot;
  const std::string name = ToUtf8(link.name) + "#" + std::to_string(link.id);
  gfx::Effect* effect = nullptr;
  std::string errors;
  if (gfx::Succeeded(D3DXCreateEffect(device, bytes.data(), static_cast<uint32_t>(bytes.size()),
                                      name, &effect, &errors))) {
    slot.Reset(effect);
    // Names its users set or select that it does not hold change nothing; the user is told.
    effect->SetMissListener([](const gfx::Effect& e, const std::string& miss) {
      ReportEffectRefusal("the effect " + e.Name() + " has " + miss + ": it is ignored");
    });
  } else {
    if (effect != nullptr) effect->Release();
    // Its first error; its users draw nothing.
    ReportEffectRefusal("the effect " + name + " cannot be compiled: " +
                        (errors.empty() ? std::string("the device refused it")
                                        : errors.substr(0, errors.find('\n'))));
  }
  return slot;
}

void DS_DocResManager::DropUnusedEffectPrograms() {
  for (auto& [key, effect] : effectCache)
    if (effect && effect->References() == 1) effect->DropPrograms();
}
