/*
 * Answers the two precision queries from the tolerance that the document holds for an entity.
 */
#include "toolkit/brep/brep_exporter.h"

#include "toolkit/translation/document.h"

namespace {

KVORResult askPrecision(const KVORDocument* document, const KVORIdentifier& entity, bool& precise,
                        double& tolerance) {
  const std::optional<double> known = document ? document->GetTolerance(entity) : std::nullopt;
  if (!known) return KVOR_RESULT_FAILURE;
  // Zero or less means precise, and `tolerance` then keeps the caller's value. A known 0.01 gives
  // `precise` false and `tolerance` 0.01. With no document or no known tolerance, neither output
  // is touched.
  precise = *known <= 0;
  if (!precise) tolerance = *known;
  return KVOR_RESULT_SUCCESS;
}

}  // namespace

KVORResult KVORBRepExporter::IsVertexPrecise(const KVORIdentifier& vertex, bool& precise,
                                             double& tolerance) {
  return askPrecision(GetDocument(), vertex, precise, tolerance);
}

KVORResult KVORBRepExporter::IsEdgePrecise(const KVORIdentifier& edge, bool& precise,
                                           double& tolerance) {
  return askPrecision(GetDocument(), edge, precise, tolerance);
}
