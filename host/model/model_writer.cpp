#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "model/model_file.h"

namespace model {
namespace {

class Writer {
 public:
  std::string write(const Model& model) {
    line("brep-model", 1);
    line("unit", model.unit == Unit::Inch ? "inch" : model.unit == Unit::Metre ? "m" : "mm");
    for (const auto& [key, value] : model.expected) line("expect", key.c_str(), value);
    numbered("vertex", model.vertices);
    numbered("curve", model.curves);
    numbered("surface", model.surfaces);
    for (int id = 0; const Nurbs& pcurve : model.pcurves) {
      line("pcurve", id++, pcurve.basis.degree, countOf(pcurve), pcurve.points, pcurve.basis);
    }
    numbered("edge", model.edges);
    for (const Body& body : model.bodies) writeBody(body);
    line("end");
    return std::move(text_);
  }

 private:
  void writeBody(const Body& body) {
    line("body");
    for (const Lump& lump : body.lumps) {
      line("lump");
      for (const Shell& shell : lump.shells) writeShell("shell", shell);
    }
    for (const Shell& sheet : body.sheets) writeShell("sheet", sheet);
    for (const auto& edges : body.wires) line("wire", edges);
    for (int vertex : body.acorns) line("acorn", vertex);
  }

  void writeShell(const char* kind, const Shell& shell) {
    line(kind);
    for (const Face& face : shell.faces) {
      line("face", face.surface, sign(face.forward), face.u, face.v);
      for (const Loop& loop : face.loops) writeLoop(loop);
    }
  }

  void writeLoop(const Loop& loop) {
    if (loop.apex != kNone) return line("apex", loop.apex);
    line("loop");
    for (const Coedge& c : loop.coedges) {
      if (c.pcurve == kNone) {
        line("coedge", c.edge, sign(c.forward), "-");
      } else {
        line("coedge", c.edge, sign(c.forward), c.pcurve);
      }
    }
  }

  static const char* sign(bool forward) { return forward ? "+" : "-"; }
  static int countOf(const Nurbs& nurbs) { return static_cast<int>(nurbs.points.weights.size()); }

  template <class T>
  void numbered(const char* kind, const std::vector<T>& records) {
    for (int id = 0; const T& record : records) line(kind, id++, record);
  }

  void line(const auto&... values) {
    words(values...);
    text_.back() = '\n';
  }
  void words(const auto&... values) { (put(values), ...); }

  void putNumber(auto value) {
    char digits[32];
    text_.append(digits, std::to_chars(digits, std::end(digits), value).ptr).push_back(' ');
  }
  void put(const char* word) { text_.append(word).push_back(' '); }
  void put(int value) { putNumber(value); }
  void put(double value) { putNumber(value); }
  void put(const std::vector<int>& indices) {
    for (int index : indices) put(index);
  }
  void put(const Vec3& v) { words(v[0], v[1], v[2]); }
  void put(const Range& r) { words(r.low, r.high); }
  void put(const Frame& f) { words(f.origin, f.x, f.normal); }
  void put(const Basis& basis) {
    put(static_cast<int>(basis.knots.size()));
    for (size_t i = 0; i < basis.knots.size(); ++i) words(basis.knots[i], basis.multiplicities[i]);
  }
  void put(const ControlPoints& points) {
    auto coordinate = points.coordinates.begin();
    for (double weight : points.weights) {
      for (size_t n = points.coordinates.size() / points.weights.size(); n > 0; --n)
        put(*coordinate++);
      put(weight);
    }
  }

  template <class... Kinds>
  void put(const std::variant<Kinds...>& geometry) {
    std::visit([this](const auto& kind) { this->put(kind); }, geometry);
  }
  void put(const Vertex& v) { words(v.point, v.tolerance); }
  void put(const Edge& e) { words(e.curve, e.start, e.end, e.range, e.tolerance); }
  void put(const Line& c) { words("line", c.point, c.direction); }
  void put(const Circle& c) { words("circle", c.frame, c.radius); }
  void put(const Ellipse& c) { words("ellipse", c.frame, c.major, c.minor); }
  void put(const Nurbs& c) {
    words("nurbs", c.basis.degree, c.basis.periodic, countOf(c), c.points, c.basis);
  }
  void put(const Plane& s) { words("plane", s.frame); }
  void put(const Cylinder& s) { words("cylinder", s.frame, s.radius); }
  void put(const Cone& s) { words("cone", s.frame, s.radius, s.halfAngle); }
  void put(const Sphere& s) { words("sphere", s.frame, s.radius); }
  void put(const Torus& s) { words("torus", s.frame, s.major, s.minor); }
  void put(const NurbsSurface& s) {
    words("nurbs", s.u.degree, s.v.degree, s.u.periodic, s.v.periodic, s.uCount, s.vCount, s.points,
          s.u, s.v);
  }
  void put(const Revolved& s) { words("revolved", s.point, s.axis, s.curve, s.range); }
  void put(const Extruded& s) { words("extruded", s.direction, s.curve, s.range); }
  void put(const Offset& s) { words("offset", s.distance, s.surface); }

  std::string text_;
};

}  // namespace

std::string format(const Model& model) { return Writer().write(model); }

void writeFile(const Model& model, const std::string& path) {
  const std::string temporary = path + ".tmp";
  std::ofstream file(temporary, std::ios::binary);
  file << format(model);
  file.close();
  if (!file || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw FileError(path + ": " + reason);
  }
}

}  // namespace model
