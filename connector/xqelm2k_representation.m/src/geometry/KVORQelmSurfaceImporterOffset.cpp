// The surface importer's offset branch, and its record of the offsets made.

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "KVORQelmSurfaceImporter.h"
#include "kernel/geometry/spl_sur.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/surface_utils.h"

namespace {

class OffsetMaps {
 public:
  using Base = KVORQelmSurfaceImporter::OffsetBase;

  void add(const spline& offset, Base base) {
    const std::unique_lock lock(mutex_);
    entries_.try_emplace(&offset.get_spl_sur(), Entry{offset, std::move(base)});
  }

  std::optional<Base> find(const spline& offset) const {
    const std::shared_lock lock(mutex_);
    const spl_sur& definition = offset.get_spl_sur();
    if (const auto shared = entries_.find(&definition); shared != entries_.end())
      return shared->second.base;
    for (const auto& [known, entry] : entries_) {
      if (*known == definition) return entry.base;
    }
    return {};
  }

  void clear() {
    const std::unique_lock lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    spline offset;  ///< Keeps the key alive.
    Base base;
  };

  mutable std::shared_mutex mutex_;
  std::unordered_map<const spl_sur*, Entry> entries_;
};

OffsetMaps offsetMaps;

/// Offsets of offsets nest no deeper than a kernel file lets geometry nest.
constexpr int kMaxOffsetNesting = 16;

/// Whether the chain of bases under an offset nests more deeply than a kernel file allows; a chain
/// that goes round never ends, so this also finds those. The walk is bounded, so every level of a
/// nested import may ask again.
bool basesNestTooDeeply(const KVORGeometryExporter& exporter, const KVORIdentifier& offset) {
  KVORIdentifier at = offset;
  for (int depth = 0; depth <= kMaxOffsetNesting; ++depth) {
    KVOROffsetData data;
    if (exporter.GetOffsetSurfaceData(at, data).IsFailure()) return false;
    at = data.base;
  }
  return true;
}

}  // namespace

std::optional<KVORQelmSurfaceImporter::OffsetBase> KVORQelmSurfaceImporter::FindOffsetBase(
    const surface* offset) {
  if (!offset || !is_spline(*offset) || offset->undefined()) return {};
  return offsetMaps.find(static_cast<const spline&>(*offset));
}

void KVORQelmSurfaceImporter::ClearOffsetMaps() { offsetMaps.clear(); }

void KVORQelmSurfaceImporter::RegisterOffset(const spline& offset, const surface& base,
                                             double distance) {
  offsetMaps.add(offset, {base.make_copy(), distance});
}

KVORResult KVORQelmSurfaceImporter::ImportOffset() {
  KVOROffsetData data;
  if (exporter_->GetOffsetSurfaceData(source_, data).IsFailure()) return KVOR_RESULT_FAILURE;
  if (basesNestTooDeeply(*exporter_, source_)) {
    KVORWarningEvent::Fire(
        "Offset SURFACE refused: its offsets nest more than %d deep or go round.",
        kMaxOffsetNesting);
    return KVOR_RESULT_FAILURE;
  }
  // An offset of an offset is one offset of the first base, by the sum of the distances, as the
  // kernel makes it: the base is imported once, and no offset is fitted to stand under another.
  for (KVOROffsetData inner; exporter_->GetOffsetSurfaceData(data.base, inner).IsSuccess();) {
    data.distance += inner.distance;
    data.base = inner.base;
  }

  KVORQelmSurfaceImporter nested(exporter_, data.base, /*requestedSense=*/true, span_, morph_,
                                 tolerance_, /*makeG1=*/true);
  nested.Import();
  const surface* base = nested.GetSurface();
  if (!base) return KVOR_RESULT_FAILURE;

  const double distance =
      morph_.scaleFactor() * (nested.IsSameSense() ? data.distance : -data.distance);
  std::unique_ptr<surface> offset = KVORQelmSurfaceUtils::CreateOffsetSurface(*base, distance);
  if (!offset) return KVOR_RESULT_FAILURE;
  if (is_spline(*offset)) {
    RegisterOffset(static_cast<const spline&>(*offset), *base, distance);
  } else {
    // The exact offset of an analytic base keeps the base's kernel parameters, which the base's
    // own map reaches from the source's: the map carries every scale, shift and swap of them, so
    // no derivative of a base plane needs rescaling.
    map_.compose(BaseParametersFromData(data.base)).compose(nested.GetParamMap());
  }
  surface_ = std::move(offset);
  return KVOR_RESULT_SUCCESS;
}

Gk_BiLinMap KVORQelmSurfaceImporter::BaseParametersFromData(const KVORIdentifier& base) const {
  Gk_BiLinMap parameterization;
  bool sense = true;
  exporter_->GetSurfaceParameterization(base, parameterization, sense);
  return parameterization.inverse();
}
