/*
 * Gives access to a kernel face through tags and toolkit surfaces, and edits the face where a
 * translation needs it. The surface getters share two helpers, one for the face's own geometry and
 * one for an analytic surface kept in an attribute, and differ only in whether the face's sense is
 * applied. The editing methods split periodic faces, trim, add loops and close a conical face at
 * its apex. Kernel calls that may fail are mostly wrapped, so that an error ends in a fallback
 * value or an unchanged face.
 */
#include "qe_facetag.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "kernel/attributes/named.h"
#include "kernel/edits/make.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/tolerant.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/loops.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_chain.h"
#include "qe_entitytag.h"
#include "qe_surface.h"
#include "qe_value_types.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Of a face that has a surface.
ZEQpar_box parameterBoxOf(const FACE& face) {
  ZEQpar_box box = face.geometry()->equation().param_range();
  // If the kernel cannot find the face's box, the assignment does not happen and the range of the
  // whole surface stands.
  errorTrap([&] { box = sg_get_face_par_box(&face); });
  return box;
}

/// Whether the surface can be handed out only over a given span: it is to be approximated, or is
/// the offset of an analytic surface, which has no bounds of its own.
bool needsSpan(const SURFACE& geometry) {
  const Gk_SurfaceType3 kind = tagOf(&geometry)->typeId();
  if (kind != Gk_SurfaceType3::Offset) return kind == Gk_SurfaceType3::None;
  // An offset is stored as a spline surface, so the surface that it was made from has to be looked
  // up to tell the two cases apart.
  return !is_spline(as<SPLINE>(&geometry)->equation().as<off_spl_sur>()->get_progenitor());
}

Gk_Surface3Handle wrapSurface(const Qe_FaceTag& face, bool sense) {
  Qe_SurfaceTag* tag = face.getSurface();
  if (!tag) return {};
  return Gk_Surface3::Create(
      new Qe_BaseSurface(tag, needsSpan(*entityOf(tag)) ? face.getSpan() : Gk_Span()), sense);
}

// Hands the stored surface out once: the attribute is removed on the way, so the face is changed
// although the public getters that call this are const.
Gk_Surface3Handle takeAnalyticSurface(FACE& face, bool sense) {
  SURFACE* stored = nullptr;
  if (!KVORQelmBRepAttribTransfer::getAnalyticSurface(&face, stored) || !stored) return {};
  // Wrapped first: the attribute may hold the surface's only use.
  Gk_Surface3Handle wrapped = Gk_Surface3::Create(new Qe_BaseSurface(tagOf(stored), {}), sense);
  api_remove_generic_named_attribute(&face, "ATTRIB_XQELM_ANALYTIC_SURFACE");
  return wrapped;
}

}  // namespace

Qe_SurfaceTag* Qe_FaceTag::getSurface() const { return tagOf(getDef()->geometry()); }
bool Qe_FaceTag::isForward() const { return getDef()->sense() == FORWARD; }
Qe_ShellTag* Qe_FaceTag::getShell() const { return tagOf(getDef()->shell()); }

Qe_LoopTag* Qe_FaceTag::getLoopAt(int index) const {
  return getDef() ? tagAlong(loopsOf(*getDef()), index) : nullptr;
}
int Qe_FaceTag::getNumberOfLoops() const { return getDef() ? loopsOf(*getDef()).count() : 0; }
KVORDynamicArray<Qe_LoopTag*> Qe_FaceTag::getLoops() const { return tagsOf(loopsOf(getDef())); }
KVORDynamicArray<Qe_EdgeTag*> Qe_FaceTag::getEdges() const { return tagsOf(edgesOf(getDef())); }
KVORDynamicArray<Qe_CoedgeTag*> Qe_FaceTag::getCoedges() const {
  return tagsOf(coedgesOf(getDef()));
}

KVORResult Qe_FaceTag::GetBoundingBox(KVORBox3D& box) const {
  // The cast selects the tag of the plain entity and so its way of finding the box; with a face
  // pointer the call would come back to this method.
  return tagOf(static_cast<ENTITY*>(getDef()))->GetBoundingBox(box);
}

Gk_Span Qe_FaceTag::getSpan() const {
  return getSurface() ? Qe_Span(parameterBoxOf(*getDef())) : Gk_Span();
}

double Qe_FaceTag::getDistance(const KVORPoint3D& point, const KVORPoint2D* guess,
                               KVORPoint2D* foot) const {
  // Zero also stands for a missing surface or a failed projection, and foot is left unwritten in
  // both cases. The distance is to the whole surface, so a point 2 above a plane gives 2 even
  // outside the face's boundary.
  if (!getSurface()) return 0;
  const ZEQposition p = Qe_Pt3(point).position();
  std::optional<ZEQpar_pos> start;
  // Without a guess the start stays empty, and the kernel is given no parameter to begin from.
  if (guess) start = ZEQpar_pos{guess->u, guess->v};

  surface_foot found;
  if (!errorTrap([&] { found = getDef()->geometry()->equation().point_perp(p, start); }).ok())
    return 0;
  if (foot) *foot = Qe_Pt2(found.param);
  return (found.position - p).len();
}

Gk_Surface3Handle Qe_FaceTag::wrappedSurface() const { return wrapSurface(*this, isForward()); }
Gk_Surface3Handle Qe_FaceTag::GetSurface() const { return wrapSurface(*this, true); }
Gk_Surface3Handle Qe_FaceTag::wrappedSurface2() const {
  return takeAnalyticSurface(*getDef(), isForward());
}
Gk_Surface3Handle Qe_FaceTag::GetSurfaceAnalytic() const {
  return takeAnalyticSurface(*getDef(), true);
}

bool Qe_FaceTag::addLoop(Qe_LoopTag* loop) {
  if (FACE* face = getDef(); face && loop) {
    // The old first loop must be linked behind the new one before the face lets go of it, or the
    // rest of the chain would be lost. Adding C to A, B gives C, A, B.
    entityOf(loop)->set_next(face->loop());
    entityOf(loop)->set_face(face);
    face->set_loop(entityOf(loop));
  }
  return true;
}

void Qe_FaceTag::processForPeriodicity(bool withAnalytic) {
  FACE* face = getDef();
  // Analytic surfaces are left whole unless the caller asks for them too.
  if (!face || !face->geometry() || (!withAnalytic && getSurface()->isAnalytic())) return;
  const bool periodicU = face->geometry()->equation().periodic_u();
  const bool periodicV = face->geometry()->equation().periodic_v();
  if (!periodicU && !periodicV) return;

  // Read once, before any cut, because a split changes the face and with it the box. Each cut has
  // its own kernel block, so one that fails does not stop the other.
  const ZEQpar_box box = parameterBoxOf(*face);
  if (periodicV)
    apiBlock([&] { sg_split_face_at_parameter(face, split_at_v, box.v_range().end_pt()); });
  if (periodicU)
    apiBlock([&] { sg_split_face_at_parameter(face, split_at_u, box.u_range().mid_pt()); });
}

bool Qe_FaceTag::trim() {
  // False means either that the option is off, in which case the kernel is not called, or that
  // trimming failed.
  return Qe_OptionDoc::TrimFace.IsOn() && apiBlock([&] { trim_face(getDef()); }).ok();
}

bool Qe_FaceTag::makeSingleSided() {
  FACE* face = getDef();
  if (face) apiBlock([&] { face->set_sides(SINGLE_SIDED); });
  return face != nullptr;
}

namespace {

constexpr double kApexTolerance = 10 * Gk_Def::FuzzPos;

std::optional<ZEQposition> apexOf(const FACE* face) {
  const CONE* on = face ? as<CONE>(face->geometry()) : nullptr;
  // The kernel keeps cylinders in the same class as cones, but they have no apex.
  if (!on || on->equation().cylinder()) return std::nullopt;
  return on->equation().get_apex();
}

bool goesRoundCone(const LOOP* loop) {
  loop_type type = loop_unknown;
  // A loop whose type cannot be found counts as not going round.
  return api_loop_type(loop, type).ok() && type == loop_v_separation;
}

/// Moves the first loop that starts close to the apex onto it; false when there is none.
bool snapLoopToApex(const FACE& face, const ZEQposition& apex) {
  for (const LOOP* loop : loopsOf(face)) {
    const VERTEX* start = loop->start() ? loop->start()->start() : nullptr;
    // Only the vertex at which a loop starts is compared; loops without one are passed over.
    if (!start || !start->geometry() || !same_point(start->position(), apex, kApexTolerance))
      continue;
    // Moving the point leaves the edge's curve ending slightly away from it, so the edge is then
    // replaced by a tolerant one that allows the gap.
    start->geometry()->set_coords(apex);
    TEDGE* tolerant = nullptr;
    apiBlock([&] { return api_replace_edge_with_tedge(loop->start()->edge(), tolerant); });
    return true;
  }
  return false;
}

}  // namespace

bool Qe_FaceTag::NeedsLoopAtConicalFaceApex() const {
  const FACE* face = getDef();
  const auto apex = apexOf(face);
  // With an odd number of loops round the cone, one side of the face has no boundary. One loop
  // leaves a cap that may run up to the apex, while two bound a band between them and need nothing
  // more.
  if (!apex || std::ranges::count_if(loopsOf(*face), goesRoundCone) % 2 == 0) return false;

  bool holdsApex = false;
  // An error in either query leaves holdsApex false, and so no loop is added.
  errorTrap([&] {
    holdsApex = !(get_face_box(face) >> *apex) && point_in_face(*apex, face) == point_inside;
  });
  return holdsApex;
}

void Qe_FaceTag::AddLoopAtConicalFaceApex() {
  if (!NeedsLoopAtConicalFaceApex()) return;
  FACE* face = getDef();
  // The test above is true only when there is an apex, so the optional can be read without asking
  // again.
  const ZEQposition apex = *apexOf(face);

  // A loop that already starts near the apex is moved onto it first, rather than given a second
  // one beside it.
  if (snapLoopToApex(*face, apex)) {
    apiBlock([&] { face->set_bound(get_face_box(face) | ZEQbox(apex)); });
    if (!NeedsLoopAtConicalFaceApex()) return;
  }
  // The new loop is a single coedge on an edge that is just a point; linked to itself, it forms a
  // closed ring.
  auto* coedge = new COEDGE(make_point_edge(apex), FORWARD);
  link_coedges(*coedge, *coedge);
  addLoop(tagOf(new LOOP(coedge)));
  // The stored box was found without the new loop, so it is dropped.
  face->set_bound(std::nullopt);
}
