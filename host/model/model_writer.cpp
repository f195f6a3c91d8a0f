#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "model/model_file.h"
#include "toolkit/base/scope_exit.h"

namespace model {
namespace {

class Writer {
 public:
  std::string write(const Model& model) {
    line("brep-model", 1);
    line("unit", unitName(model.unit));
    for (const auto& [key, value] : model.expected) line("expect", key.c_str(), value);
    numbered("vertex", model.vertices);
    numbered("curve", model.curves);
    numbered("surface", model.surfaces);
    numbered("pcurve", model.pcurves);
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
  static const char* unitName(KVORUnit unit) {
    if (unit == KVORUnit::Millimeter) return "mm";
    if (unit == KVORUnit::Inch) return "inch";
    if (unit == KVORUnit::Meter) return "m";
    throw FileError("a .model file is in millimetres, inches or metres");
  }

  template <class T>
  void numbered(const char* kind, const std::vector<T>& records) {
    for (int id = 0; const T& record : records) line(kind, id++, record);
  }

  void line(const auto&... values) {
    lineStart_ = text_.size();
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
  void put(double value) {
    if (!std::isfinite(value)) refuseNonFinite(value);
    putNumber(value);
  }

  /// A reader refuses such a number, so the record would make the whole file unreadable.
  [[noreturn]] void refuseNonFinite(double value) {
    putNumber(value);
    std::string record = text_.substr(lineStart_);
    record.pop_back();
    throw FileError("a number is not finite: " + record + " ...");
  }
  void put(const std::vector<int>& indices) {
    for (int index : indices) put(index);
  }
  void put(const Vec3& v) { words(v[0], v[1], v[2]); }
  void put(const Range& r) { words(r.low, r.high); }
  void put(const Frame& f) { words(f.origin, f.x, f.normal); }
  void put(const KVORPoint2D& p) { words(p.u, p.v); }
  void put(KVORClosureType closure) { put(wrapsAround(closure) ? 1 : 0); }
  void put(size_t count) { putNumber(count); }

  void putKnots(const std::vector<double>& knots, const std::vector<int>& multiplicities) {
    put(knots.size());
    for (size_t i = 0; i < knots.size(); ++i) words(knots[i], multiplicities[i]);
  }
  void putControlPoints(const auto& spline) {
    for (size_t i = 0; i < spline.points.size(); ++i) {
      words(spline.points[i], spline.weights.empty() ? 1.0 : spline.weights[i]);
    }
  }
  void putPointsAndKnots(const auto& curve) {
    put(curve.points.size());
    putControlPoints(curve);
    putKnots(curve.knots, curve.multiplicities);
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
    words("nurbs", c.degree, c.closure);
    putPointsAndKnots(c);
  }
  void put(const PCurve& c) {
    put(c.degree);
    putPointsAndKnots(c);
  }
  void put(const Plane& s) { words("plane", s.frame); }
  void put(const Cylinder& s) { words("cylinder", s.frame, s.radius); }
  void put(const Cone& s) { words("cone", s.frame, s.radius, s.halfAngle); }
  void put(const Sphere& s) { words("sphere", s.frame, s.radius); }
  void put(const Torus& s) { words("torus", s.frame, s.major, s.minor); }
  void put(const NurbsSurface& s) {
    words("nurbs", s.uDegree, s.vDegree, s.uClosure, s.vClosure, s.uCount, s.vCount);
    putControlPoints(s);
    putKnots(s.uKnots, s.uMultiplicities);
    putKnots(s.vKnots, s.vMultiplicities);
  }
  void put(const Revolved& s) { words("revolved", s.point, s.axis, s.curve, s.range); }
  void put(const Extruded& s) { words("extruded", s.direction, s.curve, s.range); }
  void put(const Offset& s) { words("offset", s.distance, s.surface); }

  std::string text_;
  size_t lineStart_ = 0;
};

}  // namespace

std::string format(const Model& model) { return Writer().write(model); }

namespace {

namespace fs = std::filesystem;

[[noreturn]] void failOn(const std::string& path, int error) {
  throw FileError(path + ": " + std::strerror(error));
}

/// A new file beside `target`, since a rename works within one file system only; never one that is
/// there already, which may be a user's.
int createTemporary(const fs::path& target, std::string& name) {
  static std::atomic<int> count = 0;
  for (;;) {
    name =
        target.string() + "." + std::to_string(getpid()) + "-" + std::to_string(count++) + ".tmp";
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0 || errno != EEXIST) return file;
  }
}

/// The file that a write to `path` replaces: the target of a link, not the link.
fs::path targetOf(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) failOn(path, EISDIR);
  if (!fs::exists(status)) return path;
  if (!fs::is_regular_file(status)) throw FileError(path + ": not a regular file");
  const fs::path target = fs::canonical(path, error);
  return error ? fs::path(path) : target;
}

bool writeAll(int file, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(file, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

void requireWritable(const std::string& path) {
  std::string temporary;
  const int file = createTemporary(targetOf(path), temporary);
  if (file < 0) failOn(path, errno);
  ::close(file);
  std::remove(temporary.c_str());
}

void writeFile(const Model& model, const std::string& path) {
  std::string text;
  try {
    text = format(model);
  } catch (const FileError& fault) {
    throw FileError(path + ": " + fault.what());
  }
  const fs::path target = targetOf(path);
  std::string temporary;
  const int file = createTemporary(target, temporary);
  if (file < 0) failOn(path, errno);
  bool kept = false;
  const KVORScopeExit cleanUp([&] {
    if (!kept) std::remove(temporary.c_str());
  });

  std::error_code ignored;
  if (const fs::file_status old = fs::status(target, ignored); fs::exists(old))
    fs::permissions(temporary, old.permissions(), ignored);
  const bool written = writeAll(file, text) && ::fsync(file) == 0;
  const int writeError = errno;
  if (::close(file) != 0 && written) failOn(path, errno);
  if (!written) failOn(path, writeError);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) failOn(path, errno);
  kept = true;
}

}  // namespace model
