#pragma once

#include "qe_curvetag.h"
#include "qe_pcurvetag.h"
#include "qe_surfacetag.h"
#include "qe_tag_use.h"
#include "toolkit/brep/import_context.h"

class KVORBRepExporter;
class KVORGeometryExporter;
class Qe_TrimFaceCntl;

/// What the boundary pieces of one face share.
class Qe_TrimImportContext {
 public:
  /// `map` takes the source's (u, v) to those of `surface`.
  Qe_TrimImportContext(bool preferPCurve, const Gk_BiLinMap& map, Qe_SurfaceTag* surface,
                       const Gk_ImportContext* context)
      : preferPCurve_(preferPCurve), map_(map), surface_(surface), context_(context) {}

  /// Whether the pcurve wins where it disagrees with the curve.
  bool prefPCurve() const { return preferPCurve_; }
  const Gk_BiLinMap& getMap() const { return map_; }
  Qe_SurfaceTag* getSurface() const { return surface_; }
  KVORMorph3D getDesMorph() const { return context_ ? context_->GetMorph() : KVORMorph3D(); }

 private:
  bool preferPCurve_;
  Gk_BiLinMap map_;
  Qe_SurfaceTag* surface_;
  const Gk_ImportContext* context_;
};

class Qe_JordonCntl;
using Qe_JordonCntlHandle = KVORHandle<Qe_JordonCntl>;
using Qe_JordonCntls = KVORDynamicArray<Qe_JordonCntlHandle>;

/// One piece of a face's boundary: a pcurve, a curve or both, running with the loop over one
/// domain. It holds a kernel use of each, so what no edge or coedge has taken is lost with it.
class Qe_JordonCntl : public KVORReferenceCount {
 public:
  explicit Qe_JordonCntl(const Qe_TrimImportContext* context);

  /// Reads the source coedge; false when it gives neither pcurve nor curve. `control` may be null.
  bool seed(const KVORIdentifier& coedge, KVORBRepExporter* source, Qe_TrimFaceCntl* control);
  /// Drops the half that does not fit the other, cuts at sharp corners, and gives curves to pieces
  /// that lack one. This segment, which must be held by a handle, is the last piece.
  Qe_JordonCntls repair();

  /// From the pcurve on the surface when `usePCurve` or there is no curve; else from the curve.
  KVORPoint3D start(bool usePCurve) const { return eval(domain_.low(), usePCurve); }
  KVORPoint3D mid(bool usePCurve) const { return eval(domain_.locate(0.5), usePCurve); }
  KVORPoint3D end(bool usePCurve) const { return eval(domain_.high(), usePCurve); }

  /// Whether it stays at one point of model space.
  bool isPole() const;
  /// Whether it cannot bound a face by itself.
  bool isUnbounded() const;
  /// Whether the pcurve, or the curve, is missing or smaller than `tolerance`.
  bool isDegenerate(bool usePCurve, double tolerance) const;
  void reverse();

  Qe_PCurveTag* pcur() const { return pcurve_.get(); }
  Qe_CurveTag* cur() const { return curve_.get(); }
  void setPcur(Qe_PCurveTag* pcurve) { pcurve_ = Qe_TagUse(pcurve); }
  void setCur(Qe_CurveTag* curve) { curve_ = Qe_TagUse(curve); }
  const Gk_Domain& getDomain() const { return domain_; }
  void setDomain(const Gk_Domain& domain) { domain_ = domain; }
  const Qe_TrimImportContext* getContext() const { return context_; }
  /// What the source admits at the edge that the segment comes from, in the target's lengths.
  double getAdmittedGap() const { return admittedGap_; }
  void setAdmittedGap(double gap) { admittedGap_ = gap; }
  /// Lets go of pcurve and curve.
  void cleanUp();

 private:
  KVORPoint3D eval(double t, bool usePCurve) const;
  void readPCurve(const KVORIdentifier& coedge, KVORBRepExporter& source,
                  const KVORGeometryExporter& geometry);
  void readCurve(const KVORIdentifier& coedge, KVORBRepExporter& source,
                 const KVORGeometryExporter& geometry, Qe_TrimFaceCntl* control);
  /// Whether pcurve and curve describe the same boundary.
  bool doMatch() const;
  void keepPreferredHalf();
  void buildMissingCurve();

  Qe_SurfaceTag* surface_;
  Qe_TagUse<Qe_PCurveTag> pcurve_;
  Qe_TagUse<Qe_CurveTag> curve_;
  Gk_Domain domain_;
  const Qe_TrimImportContext* context_;
  double admittedGap_ = 0;
};

/// Cuts a segment where it has no tangent continuity.
class Qe_JordonDiscontinuity {
 public:
  using Parameters = KVORDynamicArray<double>;

  /// Tangents whose cosine is below `cosineTolerance` make a corner.
  Qe_JordonDiscontinuity(Qe_JordonCntlHandle segment, double cosineTolerance);

  /// The pieces, cut by the half that the context prefers. The segment itself is the last.
  Qe_JordonCntls splitNonG1() const;

  /// Ascending parameters inside the segment's domain. Those of a pcurve of a degree above 1 are
  /// all its breaks in the first derivative, however slight.
  Parameters crvDiscontinuities() const;
  Parameters pcrvDiscontinuities() const;

 private:
  Parameters pcrvDiscontinuitiesOld() const;
  Qe_JordonCntls splitNonG1Crv() const;
  Qe_JordonCntls splitNonG1PCrv() const;
  /// A new segment from the start of the domain to `t`, which the domain then starts at.
  Qe_JordonCntlHandle cutDomainAt(double t) const;
  bool isInside(double t) const;
  /// Those of `candidates` inside the domain where the tangents before and after, which
  /// `tangentsAt` gives as a pair, turn sharply.
  template <class Candidates, class Tangents>
  Parameters cornersAmong(const Candidates& candidates, Tangents tangentsAt) const;

  double cosineTolerance_;
  Qe_JordonCntlHandle segment_;
};
