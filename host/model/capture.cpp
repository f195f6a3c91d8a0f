/*
 * Walks the bodies of an exporter from the top down and copies them into a Model, whose loops,
 * wires and acorns name edges and vertices by index. capture gives each body its own BodyCapture,
 * between PreProcessBody and PostProcessBody, and that hands curves, surfaces and points to
 * GeometryCapture. The maps which come back turn the source's parameters into the model's, and a
 * reversed map or orientation flag is worked into the stored directions. A required query that
 * fails throws; an optional one falls back on a default.
 */
#include "model/capture.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/capture_geometry.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/translation/document.h"

namespace model {
namespace {

using Id = KVORIdentifier;
using Children = KVORBRepExporterUtils;
using Source = KVORBRepExporter;

const KVORGeometryExporter& geometryOf(Source& source) {
  KVORGeometryExporter* geometry = nullptr;
  source.GetGeometryExporter(geometry);
  expect(kvorResultOf(geometry), "any geometry");
  return *geometry;
}

/// Reads one body. Edges and vertices that several parents share are read once.
class BodyCapture {
 public:
  BodyCapture(Source& source, Model& model)
      : source_(source),
        model_(model),
        geometry_(geometryOf(source), model),
        bodyNumber_(static_cast<int>(model.bodies.size())) {}

  Body read(const Id& id) {
    Body body;
    for (const Id& lump : Children::GetLumpsFromBody(source_, id)) {
      for (const Id& volume : Children::GetVolumesFromLump(source_, lump))
        body.lumps.push_back(readVolume(volume));
    }
    for (const Id& sheet : Children::GetShellsFromBody(source_, id)) {
      body.sheets.push_back(readFaces(Children::GetFacesFromShell(source_, sheet)));
    }
    if (const auto loose = Children::GetFacesFromBody(source_, id); !loose.empty())
      body.sheets.push_back(readFaces(loose));
    for (const Id& wire : Children::GetWiresFromBody(source_, id)) readWire(wire, body);
    for (const Id& acorn : Children::GetAcornsFromBody(source_, id)) {
      for (const Id& vertex : Children::GetVerticesFromAcorn(source_, acorn))
        body.acorns.push_back(vertexIndex(vertex));
    }
    return body;
  }

 private:
  /// A model's edge runs along its curve, which the source's need not.
  struct EdgeUse {
    int index = kNone;
    bool sameDirection = true;
  };

  template <class Answer>
  Answer ask(KVORResult (Source::*query)(const Id&, Answer&), const Id& id, const char* what) {
    Answer answer{};
    expect((source_.*query)(id, answer), what);
    return answer;
  }

  // The query's result is not checked: ifUnknown is both the default and the output, so it stands
  // when the query does not write to it.
  bool flag(KVORResult (Source::*query)(const Id&, bool&), const Id& id, bool ifUnknown) {
    (source_.*query)(id, ifUnknown);
    return ifUnknown;
  }

  double toleranceOf(KVORResult (Source::*query)(const Id&, bool&, double&), const Id& id) {
    bool precise = true;
    double tolerance = 0;
    (source_.*query)(id, precise, tolerance);
    return precise ? 0 : tolerance;
  }

  Lump readVolume(const Id& volume) {
    KVORIdentifiers shells = Children::GetShellsFromVolume(source_, volume);
    if (shells.size() > 1) {
      // Outer shells come first and the rest keep their order.
      std::ranges::stable_partition(
          shells, [&](const Id& s) { return flag(&Source::IsShellOuter, s, false); });
    }
    Lump lump;
    for (const Id& shell : shells)
      lump.shells.push_back(readFaces(Children::GetFacesFromShell(source_, shell)));
    return lump;
  }

  Shell readFaces(const KVORIdentifiers& faces) {
    Shell shell;
    for (const Id& face : faces) shell.faces.push_back(readFace(face));
    return shell;
  }

  Face readFace(const Id& id) {
    const auto surface = geometry_.addSurface(ask(&Source::GetFaceSurface, id, "a face's surface"));
    source_.ReleaseGeometryOfTopology(id, KVORReleaseKind::FaceSurface);
    const bool withShell = flag(&Source::GetFaceShellOrientation, id, true);
    // Tells whether the surface's normal agrees with the shell's side. A face turned in its shell
    // (false) but along its surface (true) gives false; if the model's surface is turned as well,
    // sameNormal is false and the face is stored as true.
    const bool withSurface = flag(&Source::GetFaceSurfaceOrientation, id, true) == withShell;

    Source::Range u{}, v{};
    expect(source_.GetFaceSpan(id, u, v), "a face's parameter box");
    Gk_Span box({u[0], u[1]}, Gk_Domain(v[0], v[1]));
    box.apply(surface.toModel);
    requireBounded(box);

    Face face{surface.index,
              withSurface == surface.sameNormal,
              {box.uDomain().low(), box.uDomain().high()},
              {box.vDomain().low(), box.vDomain().high()},
              {}};
    for (const Id& loop : Children::GetLoopsFromFace(source_, id))
      face.loops.push_back(readLoop(loop, withShell));
    return face;
  }

  /// A face that runs on without end cannot be written, and no reader would take it.
  void requireBounded(const Gk_Span& box) {
    ++faceNumber_;
    for (const auto& [name, domain] : {std::pair{"u", box.uDomain()}, {"v", box.vDomain()}}) {
      if (std::isfinite(domain.low()) && std::isfinite(domain.high())) continue;
      throw CaptureError("body " + std::to_string(bodyNumber_) + ", face " +
                         std::to_string(faceNumber_) + ": nothing bounds it in " + name +
                         ", so its parameter box is not finite");
    }
  }

  Loop readLoop(const Id& id, bool forward) {
    Loop loop;
    if (flag(&Source::IsLoopDegenerate, id, false)) {
      loop.apex = vertexIndex(ask(&Source::GetVertexFromDegenerateLoop, id, "an apex"));
      return loop;
    }
    for (const Id& coedge : Children::GetCoedgesFromLoop(source_, id)) {
      const EdgeUse edge = edgeUse(ask(&Source::GetEdgeFromCoedge, coedge, "a coedge's edge"));
      // A loop read backwards flips each coedge, and an edge stored against its source flips it
      // again: a coedge along its edge (true) in a turned face gives false, which equals a
      // sameDirection of false, so it is stored as true.
      const bool withEdge = flag(&Source::GetCoedgeEdgeOrientation, coedge, true) == forward;
      if (edge.index != kNone) loop.coedges.push_back({edge.index, withEdge == edge.sameDirection});
    }
    // The flipped coedges join end to end only in the opposite order: a, b, c becomes c, b, a.
    if (!forward) std::ranges::reverse(loop.coedges);
    return loop;
  }

  void readWire(const Id& wire, Body& body) {
    std::vector<int> edges;
    for (const Id& edge : Children::GetEdgesFromWire(source_, wire))
      edges.push_back(edgeUse(edge).index);
    std::erase(edges, kNone);
    if (!edges.empty()) body.wires.push_back(std::move(edges));
  }

  EdgeUse edgeUse(const Id& id) {
    // The entry stays valid while readEdge runs, because that never adds to edges_.
    const auto [entry, isNew] = edges_.try_emplace(id.GetNativeEntity());
    if (isNew) entry->second = readEdge(id);
    return entry->second;
  }

  /// An edge that is only a point, as at a pole, is left out.
  EdgeUse readEdge(const Id& id) {
    const Id start = ask(&Source::GetEdgeStartVertex, id, "an edge's start");
    const Id end = ask(&Source::GetEdgeEndVertex, id, "an edge's end");
    Id curveId;
    const KVORResult hasCurve = source_.GetEdgeCurve(id, curveId);
    // Without a curve, an edge passes only if both ends are the same vertex; otherwise the next
    // check throws.
    if (hasCurve.IsFailure() && start == end) return {};
    expect(hasCurve, "an edge's curve");

    const auto curve = geometry_.addCurve(curveId);
    source_.ReleaseGeometryOfTopology(id, KVORReleaseKind::EdgeCurve);
    const double sign = flag(&Source::GetEdgeCurveOrientation, id, true) ? 1 : -1;
    const auto domain = ask(&Source::GetEdgeDomain, id, "an edge's range");

    // Against its curve, an edge's parameters are the curve's negated. A range of 2 to 5 with sign
    // -1 and a map of scale 10 without shift gives -20 to -50; that descends, so ends and range
    // are swapped to run from -50 to -20. With scale -10 the signs cancel, 20 to 50 ascends and
    // nothing is swapped.
    Edge edge{curve.index,
              vertexIndex(start),
              vertexIndex(end),
              {curve.toModel.apply(sign * domain[0]), curve.toModel.apply(sign * domain[1])},
              toleranceOf(&Source::IsEdgePrecise, id)};
    const bool sameDirection = sign * curve.toModel.scale() > 0;
    if (!sameDirection) {
      std::swap(edge.start, edge.end);
      std::swap(edge.range.low, edge.range.high);
    }
    model_.edges.push_back(edge);
    return {static_cast<int>(model_.edges.size()) - 1, sameDirection};
  }

  int vertexIndex(const Id& id) {
    // The size before the push is the index that a new vertex is about to get.
    const auto [entry, isNew] = vertices_.try_emplace(id.GetNativeEntity(), model_.vertices.size());
    if (isNew) {
      model_.vertices.push_back(
          {geometry_.point(ask(&Source::GetVertexPoint, id, "a vertex's point")),
           toleranceOf(&Source::IsVertexPrecise, id)});
      source_.ReleaseGeometryOfTopology(id, KVORReleaseKind::VertexPoint);
    }
    return entry->second;
  }

  Source& source_;
  Model& model_;
  GeometryCapture geometry_;
  // Keyed by native entity and kept for one body, so an entity met in two bodies is stored twice.
  std::unordered_map<const void*, EdgeUse> edges_;
  std::unordered_map<const void*, int> vertices_;
  const int bodyNumber_;
  // Starts at -1 because requireBounded counts before it checks, so the first face is 0.
  int faceNumber_ = -1;
};

}  // namespace

Model capture(KVORBRepExporter& source) {
  Model model;
  // Without a document, or a unit in it, the model keeps its default unit.
  if (const KVORDocument* document = source.GetDocument())
    model.unit = document->GetUnit().value_or(model.unit);
  for (const Id& body : Children::GetBodies(source)) {
    source.PreProcessBody(body);
    // Set up before the read, so that PostProcessBody also runs when that throws.
    const KVORScopeExit done([&] { source.PostProcessBody(body); });
    model.bodies.push_back(BodyCapture(source, model).read(body));
  }
  return model;
}

}  // namespace model
