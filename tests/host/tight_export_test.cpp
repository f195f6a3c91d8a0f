#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "kernel/queries/boxes.h"
#include "kernel/queries/gaps.h"
#include "kernel/topology/walk.h"
#include "model/model_file.h"
#include "support/connector/importing.h"
#include "translate/request.h"
#include "translate/translate.h"

// A healed export is held against its source, both read with healing off: no tolerance above a
// hundredth of the part, and no gap wider than the source had it at the same place. The models are
// those of tests/models that have gaps or declare tolerances, and, when QELM_MODELS names a folder,
// every model of it (e.g. QELM_MODELS=../shared/models/real).

namespace {

namespace fs = std::filesystem;

/// Two measures of one gap may differ by this factor, and by the resolution.
constexpr double kMeasuringSlack = 1.05;

struct MeasuredVertex {
  ZEQposition at;
  double gap, tolerance;
};
struct MeasuredEdge {
  ZEQbox box;
  ZEQposition middle;
  double gap, tolerance;
};

/// The gaps of every vertex and edge of a model, in model space, and the size of the part.
struct Gaps {
  std::vector<MeasuredVertex> vertices;
  std::vector<MeasuredEdge> edges;
  double size = 0;
};

Gaps measured(const model::Model& model) {
  Gaps gaps;
  ImportRun run;
  EXPECT_TRUE(run.from(model).IsSuccess());
  ZEQbox part;
  for (BODY* body : run.bodies()) {
    const ZEQtransf placed = get_owner_transf(body);
    const double scale = placed.scaling();
    part |= get_geometry_box(body) * placed;
    for (const VERTEX* vertex : verticesOf(body)) {
      if (!vertex->geometry()) continue;
      gaps.vertices.push_back({vertex->position() * placed, calculate_vertex_error(vertex) * scale,
                               vertex->get_tolerance() * scale});
    }
    for (const EDGE* edge : edgesOf(body)) {
      if (!edge->geometry()) continue;
      const ZEQposition middle = edge->position_at(edge->param_range().mid_pt()) * placed;
      gaps.edges.push_back({get_edge_box(edge) * placed, middle, calculate_edge_error(edge) * scale,
                            edge->get_tolerance() * scale});
    }
  }
  gaps.size = part.diagonal().len();
  return gaps;
}

/// What the source allows at a place: its largest gap there, with the slack of measuring.
double allowed(double sourceGap) { return kMeasuringSlack * std::max(sourceGap, ZEQresabs); }

/// Each tolerance above a hundredth of the part, and each gap wider than the source's nearest.
std::vector<std::string> faultsOf(const Gaps& source, const Gaps& exported) {
  std::vector<std::string> faults;
  const auto fault = [&](const char* kind, const ZEQposition& at, const char* what, double figure,
                         double bound) {
    std::ostringstream text;
    text << kind << " at (" << at.x << ", " << at.y << ", " << at.z << ") " << what << " " << figure
         << " against " << bound;
    faults.push_back(text.str());
  };
  const double most = 0.01 * exported.size;
  for (const MeasuredVertex& vertex : exported.vertices) {
    if (vertex.tolerance > most)
      fault("vertex", vertex.at, "has a tolerance of", vertex.tolerance, most);
    // Faces that share no vertex may each have one at the same place.
    double nearest = INFINITY, sourceGap = 0;
    for (const MeasuredVertex& other : source.vertices)
      nearest = std::min(nearest, distance(other.at, vertex.at));
    for (const MeasuredVertex& other : source.vertices) {
      if (distance(other.at, vertex.at) <= nearest + 10 * ZEQresabs)
        sourceGap = std::max(sourceGap, other.gap);
    }
    const double bound = allowed(sourceGap);
    if (vertex.gap > bound) fault("vertex", vertex.at, "has a gap of", vertex.gap, bound);
  }
  for (const MeasuredEdge& edge : exported.edges) {
    if (edge.tolerance > most)
      fault("edge", edge.middle, "has a tolerance of", edge.tolerance, most);
    // Split or joined, an edge of the export runs where edges of the source ran.
    double sourceGap = 0;
    for (const MeasuredEdge& other : source.edges) {
      if (other.box.widened(ZEQresabs).contains(edge.middle))
        sourceGap = std::max(sourceGap, other.gap);
    }
    if (edge.gap > allowed(sourceGap))
      fault("edge", edge.middle, "has a gap of", edge.gap, allowed(sourceGap));
  }
  return faults;
}

std::vector<std::string> modelsToHold() {
  std::vector<std::string> paths;
  for (const char* folder : {"damaged", "solids", "sheets"}) {
    for (const fs::directory_entry& file :
         fs::directory_iterator(QELM_TEST_MODELS "/" + std::string(folder))) {
      if (file.path().extension() != ".model") continue;
      const model::Model model = model::readFile(file.path());
      const auto admits = [](const auto& entity) { return entity.tolerance > 0; };
      if (file.path().stem().string().starts_with("gaps-") ||
          std::ranges::any_of(model.vertices, admits) || std::ranges::any_of(model.edges, admits))
        paths.push_back(file.path());
    }
  }
  if (const char* more = std::getenv("QELM_MODELS")) {
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(more)) {
      if (file.path().extension() == ".model") paths.push_back(file.path());
    }
  }
  std::ranges::sort(paths);
  return paths;
}

TEST(TightExports, NoHealedExportWidensAGapOrClaimsAHundredthOfThePart) {
  const fs::path folder = testing::TempDir() + "tight-" + std::to_string(getpid());
  fs::create_directories(folder);
  const std::string out = folder / "out.model", again = folder / "again.model";
  for (const std::string& path : modelsToHold()) {
    const Gaps before = measured(model::readFile(path));
    for (const char* system : host::healingSystems()) {
      SCOPED_TRACE(path + " under " + system);
      std::ostringstream printed;
      const auto healed = [&](const std::string& from, const std::string& to) {
        return host::translate({from, "--heal", system, "--check", "--out", to}, printed,
                               printed) == host::kSucceeded;
      };
      if (!healed(path, out)) continue;
      EXPECT_THAT(faultsOf(before, measured(model::readFile(out))), testing::IsEmpty());
      // Healed again, the export keeps what the source had.
      ASSERT_TRUE(healed(out, again)) << printed.str();
      EXPECT_THAT(faultsOf(before, measured(model::readFile(again))), testing::IsEmpty());
    }
  }
  fs::remove_all(folder);
}

}  // namespace
