/*
 * Imports brep models in which an edge or a face runs across the seam of a periodic curve or
 * surface, just where a corner or a jump in speed sits. The models are held as text, parsed, and
 * sent through `ImportRun` under several sets of options. Each run must succeed, and its result
 * must match the model it came from.
 */
#include <gtest/gtest.h>

#include "model/model_file.h"
#include "support/connector/importing.h"

namespace {

/// A triangle, two of whose sides are one edge on a periodic square, over the corner at its seam.
constexpr char kEdgeOverSeam[] = R"(brep-model 1
unit mm
expect area 2
vertex 0 0 2 0 0
vertex 1 2 0 0 0
curve 0 nurbs 1 1 5 0 0 0 1 2 0 0 1 2 2 0 1 0 2 0 1 0 0 0 1 5 0 2 1 1 2 1 3 1 4 2
curve 1 line 2 0 0 -0.7071067811865476 0.7071067811865476 0
surface 0 plane 0 0 0 1 0 0 0 0 1
edge 0 0 0 1 3 5 0
edge 1 1 1 0 0 2.8284271247461903 0
body
sheet
face 0 + 0 2 0 2
loop
coedge 0 + -
coedge 1 + -
end
)";

/// A face on a periodic square tube, over the corner at its seam.
constexpr char kFaceOverSeam[] = R"(brep-model 1
unit mm
expect area 2
vertex 0 0 1 0 0
vertex 1 1 0 0 0
vertex 2 1 0 1 0
vertex 3 0 1 1 0
curve 0 nurbs 1 0 3 0 1 0 1 0 0 0 1 1 0 0 1 3 3.5 2 4 1 4.5 2
curve 1 line 1 0 0 0 0 1
curve 2 nurbs 1 0 3 0 1 1 1 0 0 1 1 1 0 1 1 3 3.5 2 4 1 4.5 2
curve 3 line 0 1 0 0 0 1
surface 0 nurbs 1 1 1 0 5 2 0 0 0 1 0 0 1 1 2 0 0 1 2 0 1 1 2 2 0 1 2 2 1 1 0 2 0 1 0 2 1 1 0 0 0 1 0 0 1 1 5 0 2 1 1 2 1 3 1 4 2 2 0 2 1 2
pcurve 0 1 2 3.5 0 1 4.5 0 1 2 3.5 2 4.5 2
pcurve 1 1 2 4.5 0 1 4.5 1 1 2 0 2 1 2
pcurve 2 1 2 3.5 1 1 4.5 1 1 2 3.5 2 4.5 2
pcurve 3 1 2 3.5 0 1 3.5 1 1 2 0 2 1 2
edge 0 0 0 1 3.5 4.5 0
edge 1 1 1 2 0 1 0
edge 2 2 3 2 3.5 4.5 0
edge 3 3 0 3 0 1 0
body
sheet
face 0 + 3.5 4.5 0 1
loop
coedge 0 + 0
coedge 1 + 1
coedge 2 - 2
coedge 3 - 3
end
)";

/// A face on a round tube whose parameter changes speed at the seam, under straight pcurves.
constexpr char kFaceOverChangeOfSpeed[] = R"(brep-model 1
unit mm
expect area 3.14159265358979
vertex 0 0 -1 0 0
vertex 1 0 1 0 0
vertex 2 0 1 1 0
vertex 3 0 -1 1 0
curve 0 nurbs 2 0 5 0 -1 0 1 1 -1 0 0.707106781187 1 0 0 1 1 1 0 0.707106781187 0 1 0 1 3 3 3 5 2 6 3
curve 1 line 0 1 0 0 0 1
curve 2 nurbs 2 0 5 0 -1 1 1 1 -1 1 0.707106781187 1 0 1 1 1 1 1 0.707106781187 0 1 1 1 3 3 3 5 2 6 3
curve 3 line 0 -1 0 0 0 1
surface 0 nurbs 2 1 1 0 9 2 1 0 0 1 1 0 1 1 1 1 0 0.707106781187 1 1 1 0.707106781187 0 1 0 1 0 1 1 1 -1 1 0 0.707106781187 -1 1 1 0.707106781187 -1 0 0 1 -1 0 1 1 -1 -1 0 0.707106781187 -1 -1 1 0.707106781187 0 -1 0 1 0 -1 1 1 1 -1 0 0.707106781187 1 -1 1 0.707106781187 1 0 0 1 1 0 1 1 5 0 3 1 2 2 2 3 2 5 3 2 0 2 1 2
pcurve 0 1 2 3 0 1 6 0 1 2 3 2 6 2
pcurve 1 1 2 6 0 1 6 1 1 2 0 2 1 2
pcurve 2 1 2 3 1 1 6 1 1 2 3 2 6 2
pcurve 3 1 2 3 0 1 3 1 1 2 0 2 1 2
edge 0 0 0 1 3 6 0
edge 1 1 1 2 0 1 0
edge 2 2 3 2 3 6 0
edge 3 3 0 3 0 1 0
body
sheet
face 0 + 3 6 0 1
loop
coedge 0 + 0
coedge 1 + 1
coedge 2 - 2
coedge 3 - 3
end
)";

TEST(CorneredSeam, AnEdgeOrAFaceRunsOverItOnEveryRoute) {
  // Each entry is a list of option names and values; the empty one adds nothing to the healing
  // that is switched on below.
  const ImportRun::Options routes[] = {{},
                                       {{"CreateExactCurve", false}},
                                       {{"ImportSingleFace2DShellAsTopology", true}},
                                       {{"RepairTrim", true}}};
  // The first model's edge runs from 3 to 5 on a curve whose knots end at 4, so it goes from (0,
  // 2, 0) through the corner (0, 0, 0) to (2, 0, 0). The second's face spans 3.5 to 4.5 over a
  // like seam, 1 + 1 long and 1 high, which gives area 2. In the third, a quarter turn takes 2
  // units of u before the seam at 5 and 1 unit after it.
  for (const char* text : {kEdgeOverSeam, kFaceOverSeam, kFaceOverChangeOfSpeed}) {
    const model::Model source = model::parse(text, "seam");
    for (ImportRun::Options options : routes) {
      // Goes into a copy, so `routes` stays as written. It also keeps `front()` below valid for
      // the empty route, which a failure then reports as HealBody.
      options.emplace_back("HealBody", true);
      ImportRun run(options);
      EXPECT_TRUE(run.from(source).IsSuccess());
      EXPECT_TRUE(run.matches(source)) << options.front().first;
    }
  }
}

}  // namespace
