#pragma once

#include "kernel/geometry/bs_curve.h"
#include "toolkit/base/reference.h"

// Counted objects that the connector offers to its clients, and does not use itself.

/// A kernel B-spline curve with several owners.
template <class Definition>
struct Qe_CountedCurve : KVORReferenceCount {
  explicit Qe_CountedCurve(std::unique_ptr<Definition> owned) : curve(std::move(owned)) {}
  std::unique_ptr<Definition> curve;
};

using Qe_Bs2Curve = Qe_CountedCurve<bs2_curve_def>;
using Qe_Bs3Curve = Qe_CountedCurve<bs3_curve_def>;
using KVORQeBs2Curve = Qe_Bs2Curve;
using KVORQeBs3Curve = Qe_Bs3Curve;

using Qe_Bs2CurveHandle = KVORHandle<Qe_Bs2Curve>;
using Qe_Bs3CurveHandle = KVORHandle<Qe_Bs3Curve>;
using KVORQeBs2CurveHandle = KVORHandle<KVORQeBs2Curve>;
using KVORQeBs3CurveHandle = KVORHandle<KVORQeBs3Curve>;

struct Qe_ReplaceBySurfInt {
  struct Qe_ReplaceBySurfIntWorker : KVORReferenceCount {};
  using Qe_ReplaceBySurfIntWorkerHandle = KVORHandle<Qe_ReplaceBySurfIntWorker>;
};
