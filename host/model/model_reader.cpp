#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>

#include "model/decimal.h"
#include "model/model_file.h"

namespace model {
namespace {

constexpr int kMaxDegree = 25;
constexpr double kUnitTolerance = 1e-5;
/// How far from square, as the cosine of the angle, the axes of a frame are taken as they stand,
/// as the kernel's reader takes them.
constexpr double kSquareAsWritten = 1e-10;
/// What stands between the words of a record.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/// A fault of the current line.
struct Fault {
  std::string text;
};

void require(bool sound, const char* fault) {
  if (!sound) throw Fault{fault};
}

std::string inQuotes(std::string_view word) {
  constexpr size_t kShown = 40;
  std::string shown(word.substr(0, kShown));
  std::ranges::replace_if(
      shown, [](unsigned char c) { return c < ' ' || c > '~'; }, '?');
  return '"' + shown + '"';
}

/// The words of one line, read as the values of a record.
class Record {
 public:
  explicit Record(std::string_view line) : rest_(line) { skipBlanks(); }

  bool atEnd() const { return rest_.empty(); }
  /// How many letters of the record are still to be read.
  std::size_t left() const { return rest_.size(); }
  bool isComment() const { return rest_.starts_with('#'); }

  std::string_view word() {
    if (atEnd()) endsTooEarly();
    const auto end = std::ranges::find_if(rest_, isBlank);
    const std::string_view found = rest_.substr(0, end - rest_.begin());
    rest_.remove_prefix(found.size());
    skipBlanks();
    return found;
  }

  [[gnu::always_inline]] double real() {
    const double value = number<double>("a number");
    require(std::isfinite(value), "a number is not finite");
    return value;
  }

  [[gnu::always_inline]] double positive() {
    const double value = real();
    require(value > 0, "a radius or weight is not above zero");
    return value;
  }

  double notNegative() {
    const double value = real();
    require(value >= 0, "a radius or tolerance is below zero");
    return value;
  }

  int integer() { return number<int>("a whole number"); }

  /// How many items follow, which cannot be more than the line has room for.
  int count() {
    const int value = integer();
    require(value > 0 && static_cast<size_t>(value) <= rest_.size(),
            "a count does not fit the record");
    return value;
  }

  bool flag() { return choice("1", "0"); }
  bool sense() { return choice("+", "-"); }

  template <class T>
  int indexInto(const std::vector<T>& records, const char* kind) {
    const int index = integer();
    if (index < 0 || index >= std::ssize(records)) {
      throw Fault{std::string("there is no ") + kind + ' ' + std::to_string(index)};
    }
    return index;
  }

  /// Takes the next word when it is a lone dash.
  bool skipDash() {
    Record ahead = *this;
    if (ahead.word() != "-") return false;
    *this = ahead;
    return true;
  }

  /// Reads as many numbers as `values` holds, as `real` reads them one after another, and tells
  /// whether all were sound. When one is not, nothing is taken from the record, so that reading
  /// them one at a time meets the same fault. Inline, for the long lists of numbers: the place in
  /// the record stays in registers.
  template <std::size_t N>
  [[gnu::always_inline]] bool reals(double (&values)[N]) {
    const char* p = rest_.data();
    const char* const last = p + rest_.size();
    for (double& value : values) {
      if (p == last) return false;
      const auto [stop, error] = readDecimal(p, last, value);
      if (error != std::errc() || !std::isfinite(value)) return false;
      p = stop;
      if (p != last) {
        if (!isBlank(*p)) return false;
        do ++p;
        while (p != last && isBlank(*p));
      }
    }
    rest_ = {p, last};
    return true;
  }

  [[gnu::always_inline]] Vec3 point() { return {real(), real(), real()}; }

  Vec3 direction() {
    const Vec3 d = point();
    require(std::abs(dot(d, d) - 1) <= kUnitTolerance, "a direction is not a unit vector");
    return d;
  }

  /// Squared on the way in, as the kernel's reader squares what it reads: axes within the
  /// tolerance of right angles keep the normal's direction, and the x axis turns about the normal
  /// to stand square to it. Axes square within the noise of a written number stand as written.
  Frame frame() {
    Frame f{point(), direction(), direction()};
    const double along = std::abs(dot(f.x, f.normal));
    require(along <= kUnitTolerance, "the axes are not at right angles");
    if (along <= kSquareAsWritten) return f;
    f.normal.Normalize();
    f.x = (f.x - dot(f.x, f.normal) * f.normal).Normalize();
    return f;
  }

  Range range() {
    const Range r{real(), real()};
    require(r.low <= r.high, "a parameter range descends");
    return r;
  }

 private:
  void skipBlanks() {
    while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
  }

  /// Reads the next word as a number. A number holds no blank, so it is read straight from the
  /// rest of the record, and must end where the word does. Inline, for the long lists of numbers.
  template <class T>
  [[gnu::always_inline]] T number(const char* expected) {
    if (atEnd()) endsTooEarly();
    T value{};
    const char* const first = rest_.data();
    const char* const last = first + rest_.size();
    const auto [stop, error] = readNumber(first, last, value);
    if (error != std::errc() || (stop != last && !isBlank(*stop))) [[unlikely]] {
      notA(expected);
    }
    rest_ = {stop, last};
    skipBlanks();
    return value;
  }

  [[noreturn, gnu::noinline]] static void endsTooEarly() {
    throw Fault{"the record ends too early"};
  }
  [[noreturn, gnu::noinline]] void notA(const char* expected) {
    throw Fault{inQuotes(word()) + " is not " + expected};
  }

  [[gnu::always_inline]] static std::from_chars_result readNumber(const char* first,
                                                                  const char* last, double& value) {
    return readDecimal(first, last, value);
  }
  static std::from_chars_result readNumber(const char* first, const char* last, int& value) {
    return std::from_chars(first, last, value);
  }

  bool choice(std::string_view yes, std::string_view no) {
    const std::string_view found = word();
    if (found != yes && found != no) {
      throw Fault{inQuotes(found) + " is neither " + inQuotes(yes) + " nor " + inQuotes(no)};
    }
    return found == yes;
  }

  std::string_view rest_;
};

int readDegree(Record& record) {
  const int degree = record.integer();
  require(degree >= 1 && degree <= kMaxDegree, "a degree is not from 1 to 25");
  return degree;
}

KVORClosureType readClosure(Record& record) {
  return record.flag() ? KVORClosureType::Periodic : KVORClosureType::Open;
}

template <class Point>
void readControlPoint(Record& record, Point& point, double& weight) {
  if constexpr (std::is_same_v<Point, Vec3>) {
    point = record.point();
  } else {
    point = {record.real(), record.real()};
  }
  weight = record.positive();
}

/// Drops the weights when they are all one.
template <class Point>
void readControlPoints(Record& record, long count, std::vector<Point>& points,
                       std::vector<double>& weights) {
  // A point and its weight take four words at least, each with a blank after it; a count beyond
  // that ends the record too early, or meets a fault before, one point at a time.
  if (count > static_cast<long>(record.left() / 8)) {
    for (long i = 0; i < count; ++i) {
      readControlPoint(record, points.emplace_back(), weights.emplace_back());
    }
    if (std::ranges::count(weights, 1.0) == count) weights = {};
    return;
  }
  points.resize(count);
  weights.resize(count);
  bool unit = true;
  for (long i = 0; i < count; ++i) {
    constexpr std::size_t kWords = std::is_same_v<Point, Vec3> ? 4 : 3;
    double words[kWords];
    const Record start = record;
    if (!record.reals(words) || !(words[kWords - 1] > 0)) [[unlikely]] {
      // Again one at a time, to meet the fault as a lone number meets it.
      record = start;
      readControlPoint(record, points[i], weights[i]);
      unit = unit && weights[i] == 1.0;
      continue;
    }
    if constexpr (kWords == 4) {
      points[i] = {words[0], words[1], words[2]};
    } else {
      points[i] = {words[0], words[1]};
    }
    weights[i] = words[kWords - 1];
    unit = unit && words[kWords - 1] == 1.0;
  }
  if (unit) weights = {};
}

void readKnots(Record& record, int degree, int pointCount, std::vector<double>& knots,
               std::vector<int>& multiplicities) {
  const int order = degree + 1;
  for (int i = record.count(); i > 0; --i) {
    const double knot = record.real();
    require(knots.empty() || knot > knots.back(), "the knots do not ascend");
    knots.push_back(knot);
    const int multiplicity = record.integer();
    require(multiplicity >= 1 && multiplicity <= order, "a multiplicity does not fit the degree");
    multiplicities.push_back(multiplicity);
  }
  require(knots.size() >= 2 && multiplicities.front() == order && multiplicities.back() == order,
          "the ends are not clamped");
  require(std::accumulate(multiplicities.begin(), multiplicities.end(), 0L) == pointCount + order,
          "the knots do not fit the control points");
}

template <class Point>
KVORNurbsData<Point> readNurbs(Record& record) {
  KVORNurbsData<Point> nurbs;
  nurbs.degree = readDegree(record);
  nurbs.closure = std::is_same_v<Point, Vec3> ? readClosure(record) : KVORClosureType::Open;
  const int count = record.count();
  readControlPoints(record, count, nurbs.points, nurbs.weights);
  readKnots(record, nurbs.degree, count, nurbs.knots, nurbs.multiplicities);
  return nurbs;
}

NurbsSurface readNet(Record& record) {
  NurbsSurface net;
  net.uDegree = readDegree(record);
  net.vDegree = readDegree(record);
  net.uClosure = readClosure(record);
  net.vClosure = readClosure(record);
  net.uCount = record.count();
  net.vCount = record.count();
  readControlPoints(record, long{net.uCount} * net.vCount, net.points, net.weights);
  readKnots(record, net.uDegree, net.uCount, net.uKnots, net.uMultiplicities);
  readKnots(record, net.vDegree, net.vCount, net.vKnots, net.vMultiplicities);
  return net;
}

class Reader {
 public:
  bool started() const { return started_; }
  bool ended() const { return ended_; }
  Model take() { return std::move(model_); }

  void read(Record& record) {
    require(!ended_, "there are records after \"end\"");
    const std::string_view kind = record.word();
    if (!started_) {
      require(kind == "brep-model" && record.word() == "1",
              "the first line is not \"brep-model 1\"");
      started_ = true;
    } else if (!readHeading(kind, record) && !readGeometry(kind, record) &&
               !readTopology(kind, record)) {
      throw Fault{"unknown record " + inQuotes(kind)};
    }
    require(record.atEnd(), "the record has too many words");
  }

 private:
  bool readHeading(std::string_view kind, Record& record) {
    if (kind == "unit") {
      model_.unit = readUnit(record);
    } else if (kind == "expect") {
      readExpectation(record);
    } else if (kind == "end") {
      ended_ = true;
    } else {
      return false;
    }
    return true;
  }

  static KVORUnit readUnit(Record& record) {
    const std::string_view name = record.word();
    if (name == "mm") return KVORUnit::Millimeter;
    if (name == "inch") return KVORUnit::Inch;
    if (name == "m") return KVORUnit::Meter;
    throw Fault{"unknown unit " + inQuotes(name)};
  }

  void readExpectation(Record& record) {
    static constexpr std::string_view kKeys[] = {"solids", "faces",  "area",
                                                 "volume", "length", "acorns"};
    const std::string key(record.word());
    if (std::ranges::count(kKeys, key) == 0) throw Fault{"unknown figure " + inQuotes(key)};
    model_.expected[key] = record.real();
  }

  bool readGeometry(std::string_view kind, Record& record) {
    const auto append = [&](auto& records, auto readBody) {
      require(record.integer() == std::ssize(records), "ids do not count up from 0");
      records.push_back(readBody());
      return true;
    };
    if (kind == "vertex")
      return append(model_.vertices, [&] { return Vertex{record.point(), record.notNegative()}; });
    if (kind == "curve") return append(model_.curves, [&] { return readCurve(record); });
    if (kind == "surface") return append(model_.surfaces, [&] { return readSurface(record); });
    if (kind == "pcurve")
      return append(model_.pcurves, [&] { return readNurbs<KVORPoint2D>(record); });
    if (kind == "edge") return append(model_.edges, [&] { return readEdge(record); });
    return false;
  }

  static Curve readCurve(Record& r) {
    const std::string_view kind = r.word();
    if (kind == "line") return Line{r.point(), r.direction()};
    if (kind == "circle") return Circle{r.frame(), r.positive()};
    if (kind == "ellipse") return Ellipse{r.frame(), r.positive(), r.positive()};
    if (kind == "nurbs") return readNurbs<Vec3>(r);
    throw Fault{"unknown curve " + inQuotes(kind)};
  }

  Surface readSurface(Record& r) const {
    const std::string_view kind = r.word();
    if (kind == "plane") return Plane{r.frame()};
    if (kind == "cylinder") return Cylinder{r.frame(), r.positive()};
    if (kind == "cone") return Cone{r.frame(), r.notNegative(), r.real()};
    if (kind == "sphere") return Sphere{r.frame(), r.positive()};
    if (kind == "torus") return Torus{r.frame(), r.notNegative(), r.positive()};
    if (kind == "nurbs") return readNet(r);
    if (kind == "revolved") return Revolved{r.point(), r.direction(), curveIn(r), r.range()};
    if (kind == "extruded") return Extruded{r.direction(), curveIn(r), r.range()};
    if (kind == "offset") return Offset{r.real(), surfaceIn(r)};
    throw Fault{"unknown surface " + inQuotes(kind)};
  }

  Edge readEdge(Record& r) const {
    return {curveIn(r), vertexIn(r), vertexIn(r), r.range(), r.notNegative()};
  }

  bool readTopology(std::string_view kind, Record& r) {
    if (kind == "body") {
      body_ = &model_.bodies.emplace_back();
      enter(nullptr, nullptr);
    } else if (kind == "lump") {
      enter(&owner(body_, "body").lumps.emplace_back(), nullptr);
    } else if (kind == "shell") {
      enter(lump_, &owner(lump_, "lump").shells.emplace_back());
    } else if (kind == "sheet") {
      enter(nullptr, &owner(body_, "body").sheets.emplace_back());
    } else if (kind == "face") {
      face_ = &owner(shell_, "shell")
                   .faces.emplace_back(Face{surfaceIn(r), r.sense(), r.range(), r.range(), {}});
      loop_ = nullptr;
    } else if (kind == "loop") {
      loop_ = &owner(face_, "face").loops.emplace_back();
    } else if (kind == "apex") {
      owner(face_, "face").loops.push_back({{}, vertexIn(r)});
      loop_ = nullptr;
    } else if (kind == "coedge") {
      owner(loop_, "loop").coedges.push_back({edgeIn(r), r.sense(), pcurveIn(r)});
    } else if (kind == "wire") {
      auto& edges = owner(body_, "body").wires.emplace_back();
      do edges.push_back(edgeIn(r));
      while (!r.atEnd());
    } else if (kind == "acorn") {
      owner(body_, "body").acorns.push_back(vertexIn(r));
    } else {
      return false;
    }
    return true;
  }

  void enter(Lump* lump, Shell* shell) {
    lump_ = lump;
    shell_ = shell;
    face_ = nullptr;
    loop_ = nullptr;
  }

  template <class T>
  static T& owner(T* open, const char* kind) {
    if (!open) throw Fault{std::string("the record belongs to no ") + kind};
    return *open;
  }

  int vertexIn(Record& r) const { return r.indexInto(model_.vertices, "vertex"); }
  int curveIn(Record& r) const { return r.indexInto(model_.curves, "curve"); }
  int surfaceIn(Record& r) const { return r.indexInto(model_.surfaces, "surface"); }
  int edgeIn(Record& r) const { return r.indexInto(model_.edges, "edge"); }
  int pcurveIn(Record& r) const {
    return r.skipDash() ? kNone : r.indexInto(model_.pcurves, "pcurve");
  }

  Model model_;
  bool started_ = false, ended_ = false;
  Body* body_ = nullptr;
  Lump* lump_ = nullptr;
  Shell* shell_ = nullptr;
  Face* face_ = nullptr;
  Loop* loop_ = nullptr;
};

/// The bytes of a file, read in one piece where its size is known, and in pieces beyond it, or
/// where it is not (a pipe). Left unset until read.
class Contents {
 public:
  explicit Contents(std::ifstream& file) {
    constexpr std::size_t kPiece = 1 << 16;
    std::size_t size = 0;
    if (file.seekg(0, std::ios::end)) {
      size = static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0));
      file.seekg(0);
    }
    file.clear();
    // One more than the size, so that the first read already meets the end.
    for (std::size_t room = size + 1; file; room = std::max(size_, kPiece)) {
      grow(size_ + room);
      file.read(bytes_.get() + size_, static_cast<std::streamsize>(room));
      size_ += static_cast<std::size_t>(file.gcount());
    }
  }

  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  void grow(std::size_t capacity) {
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(larger.get(), bytes_.get(), size_);
    bytes_ = std::move(larger);
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace

Model parse(std::string_view text, const std::string& name) {
  Reader reader;
  int line = 0;
  try {
    do {
      const size_t length = std::min(text.find('\n'), text.size());
      Record record(text.substr(0, length));
      text.remove_prefix(std::min(length + 1, text.size()));
      ++line;
      if (!record.atEnd() && !record.isComment()) reader.read(record);
    } while (!text.empty());
    require(reader.started(), "the file is empty");
    require(reader.ended(), "the file stops before \"end\"");
  } catch (const Fault& fault) {
    throw FileError(name + ':' + std::to_string(line) + ": " + fault.text);
  }
  return reader.take();
}

Model readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw FileError(path + ": " + std::strerror(errno));
  if (std::filesystem::is_directory(path)) throw FileError(path + ": " + std::strerror(EISDIR));
  return parse(Contents(file).view(), path);
}

}  // namespace model
