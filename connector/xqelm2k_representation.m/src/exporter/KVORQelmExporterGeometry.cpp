/*
 * Hands out surfaces, curves and points for topology items, and computes bounding boxes and
 * iso-parameter lines on faces. Geometry is made on first request and kept in a cache per kind,
 * keyed by the topology identifier, so repeated queries share one object until
 * ReleaseGeometryOfTopology removes it. Iso-lines are not cached: the caller receives an allocated
 * array and gives it back through the matching release call.
 */
#include <algorithm>

#include "KVORQelmBRepExporter.h"
#include "KVORQelmExporterQuery.h"
#include "kernel/edits/split_face.h"
#include "kernel/queries/boxes.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_coedgetag.h"
#include "qe_edgetag.h"
#include "qe_entitytag.h"
#include "qe_facetag.h"
#include "qe_vertextag.h"
#include "toolkit/base/exceptions.h"

namespace {

using Id = const KVORIdentifier&;

/// The cached geometry of a topology item, made on a miss with no lock held. When two callers race
/// to make it, both get the one that is cached.
template <class Handle, class Make>
Handle cachedOrMade(KVORMutexHashMap<KVORIdentifier, Handle>& cache, Id topology, Make make) {
  if (Handle cached = cache.get(topology)) return cached;
  Handle made = make();

  const KVORMutex::LockGuard_t lock(cache.mutex());
  // Another caller may have added an entry while this one was making its own. Without this second
  // look under the lock, two callers could end up with different objects for the same item.
  if (Handle cached = cache.get(topology)) return cached;
  // An empty handle is not stored, so a failed attempt is repeated on the next query.
  if (made) cache.add(topology, made);
  return made;
}

template <class Tag, class Handle>
KVORResult handOutGeometry(KVORMutexHashMap<KVORIdentifier, Handle>& cache, Id topology,
                           Handle (Tag::*make)() const, const KVORGeometryExporter& exporter,
                           KVORIdentifier& out) {
  if (!topology.IsValid()) return KVOR_RESULT_INVALID_IDENTIFIER;
  const Handle geometry = cachedOrMade(cache, topology, [&] {
    // The tag is resolved only on a miss, so a cached item needs no lookup of its tag.
    const Tag* tag = resolve<Tag>(topology);
    return tag ? (tag->*make)() : Handle();
  });
  // On failure `out` keeps the caller's value.
  if (geometry) out = geometry->GetIdentifier(&exporter);
  return kvorResultOf(geometry.IsValid());
}

/// Appends the fixed value, the start and the end of each stretch of one iso-line within the face.
void appendIsoLine(const FACE& face, bool atFixedU, double fixed, std::vector<double>& segments) {
  for (const ZEQinterval& stretch :
       sg_trim_curves_to_face(&face, atFixedU ? split_at_u : split_at_v, fixed)) {
    // Each stretch takes three numbers. An iso-line crossing a hole gives several stretches that
    // repeat the same fixed value.
    segments.insert(segments.end(), {fixed, stretch.start_pt(), stretch.end_pt()});
  }
}

}  // namespace

KVORResult KVORQelmBRepExporter::GetFaceSurface(Id face, KVORIdentifier& surface) {
  return handOutGeometry(faceSurfaces_, face, &Qe_FaceTag::GetSurface, geometry_, surface);
}

KVORResult KVORQelmBRepExporter::GetFaceSurfaceAnalytic(Id face, KVORIdentifier& surface) {
  // The analytic form has a cache of its own, since one face can be asked for both forms and they
  // must not replace each other.
  return handOutGeometry(analyticFaceSurfaces_, face, &Qe_FaceTag::GetSurfaceAnalytic, geometry_,
                         surface);
}

KVORResult KVORQelmBRepExporter::GetEdgeCurve(Id edge, KVORIdentifier& curve) {
  return handOutGeometry(edgeCurves_, edge, &Qe_EdgeTag::GetCurve, geometry_, curve);
}

KVORResult KVORQelmBRepExporter::GetCoedgePCurve(Id coedge, KVORIdentifier& pcurve) {
  return handOutGeometry(coedgePCurves_, coedge, &Qe_CoedgeTag::GetPCurve, geometry_, pcurve);
}

KVORResult KVORQelmBRepExporter::GetVertexPoint(Id vertex, KVORIdentifier& point) {
  return query<Qe_VertexTag>(vertex, KVOR_RESULT_SUCCESS, [&](const Qe_VertexTag& tag) {
    const KVORPoint3DHandle cached = cachedOrMade(
        vertexPoints_, vertex, [&] { return std::make_shared<KVORPoint3D>(tag.getPoint()); });
    // The identifier is built from a plain pointer, and the cache's handle keeps the point alive
    // after this call returns.
    point =
        KVORIdentifier(cached.get(), KVORGeometryExporter::KVORGeometryTypePoint, this, "Qe_Point");
    return KVOR_RESULT_SUCCESS;
  });
}

KVORResult KVORQelmBRepExporter::ReleaseGeometryOfTopology(Id topology, KVORReleaseKind kind) {
  switch (kind) {
    case KVORReleaseKind::VertexPoint:
      vertexPoints_.remove(topology);
      break;
    case KVORReleaseKind::EdgeCurve:
      edgeCurves_.remove(topology);
      break;
    case KVORReleaseKind::CoedgePCurve:
      coedgePCurves_.remove(topology);
      break;
    case KVORReleaseKind::FaceSurface:
      faceSurfaces_.remove(topology);
      break;
    default:
      break;
  }
  // The toolkit does not look at the result, which has always been this.
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmBRepExporter::GetBoundingBox(Id entity, Point& low, Point& high) {
  return query<Qe_EntityTag>(entity, KVOR_RESULT_FAILURE, [&](const Qe_EntityTag& tag) {
    KVORBox3D box;
    const KVORResult result = tag.GetBoundingBox(box);
    // The corners are written only on success, so a failed query leaves `low` and `high`
    // untouched.
    if (result.IsSuccess()) {
      low = {box.low().x, box.low().y, box.low().z};
      high = {box.high().x, box.high().y, box.high().z};
    }
    return result;
  });
}

KVORResult KVORQelmBRepExporter::GetIsoParameterLinesFromFace(Id face, bool atFixedU, int lineCount,
                                                              int& segmentCount,
                                                              double*& segments) {
  const FACE* entity = entityOf(resolve<Qe_FaceTag>(face));
  if (!entity || !entity->geometry() || lineCount <= 0) return KVOR_RESULT_FAILURE;

  std::vector<double> gathered;
  const outcome traced = apiBlock([&] {
    const ZEQinterval across = sg_get_face_par_box(entity).range(atFixedU ? 0 : 1);
    // Dividing by one more than the count keeps the lines off both ends of the range: three lines
    // over 0 to 1 lie at 0.25, 0.5 and 0.75. Adding 1.0 makes the sum a double, so a very large
    // count cannot overflow.
    const double step = across.length() / (lineCount + 1.0);
    for (int line = 1; line <= lineCount; ++line)
      appendIsoLine(*entity, atFixedU, across.start_pt() + line * step, gathered);
  });

  // The array has to come from this allocator because ReleaseIsoParameterLinesFromFace frees it
  // with kvorMemFree.
  segments = static_cast<double*>(kvorMemAllocate(gathered.size() * sizeof(double)));
  if (!segments) throw KVORAllocException();
  std::ranges::copy(gathered, segments);
  // Counts stretches, not numbers or lines: 18 gathered values make 6 segments.
  segmentCount = static_cast<int>(gathered.size() / 3);
  // Whatever was gathered before a failed trace is still handed over, so the array needs releasing
  // on this path even if the result is a failure.
  return kvorResultOf(traced.ok());
}

KVORResult KVORQelmBRepExporter::ReleaseIsoParameterLinesFromFace(double*& segments) {
  // The caller's pointer is set to null as the memory is freed, so it cannot be left pointing at
  // released memory.
  kvorMemFree(std::exchange(segments, nullptr));
  return KVOR_RESULT_SUCCESS;
}
