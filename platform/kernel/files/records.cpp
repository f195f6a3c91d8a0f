// The fields of the kernel's own entity classes in a model file.

#include <climits>
#include <type_traits>

#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/attributes/standard.h"
#include "kernel/files/geometry_io.h"
#include "kernel/files/restore_def.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/body.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"

namespace {

// The three parts are written in the order in which readColor fills the fields of rgb_color; the
// two must change together.
void writeColor(const rgb_color& color, geometry_writer& out) {
  for (const double part : {color.red, color.green, color.blue}) out.write_real(part);
}

rgb_color readColor(geometry_reader& in) {
  return {in.read_real(), in.read_real(), in.read_real()};
}

// Values: each kind has a `put`, and a `get` that takes its type.

void put(entity_writer& out, int value) { out.write_int(value); }
void put(entity_writer& out, double value) { out.write_real(value); }
void put(entity_writer& out, const std::string& value) { out.write_literal(value); }
void put(entity_writer& out, const ZEQvector& value) { out.write_vector(value); }
void put(entity_writer& out, const ZEQposition& value) { out.write_position(value); }
void put(geometry_writer& out, const pcurve& value) { out.write_pcurve(value); }

void put(entity_writer& out, const std::wstring& value) {
  // The length comes first, then one integer for each wide character: the text AB is written as 2
  // 65 66, and an empty text as 0 alone.
  out.write_int(std::ssize(value));
  for (const wchar_t c : value) out.write_int(c);
}

void put(entity_writer& out, const ZEQtransf& value) {
  // Thirteen numbers in all: three rows of three, the translation, then the scaling. The matching
  // get takes them in this order.
  for (const ZEQvector& row : value.affine().rows) out.write_vector(row);
  out.write_vector(value.translation());
  out.write_finite(value.scaling());
}

// An empty tag that selects a get, since functions cannot be overloaded on their return type
// alone.
template <class T>
using Type = std::type_identity<T>;

int get(entity_reader& in, Type<int>) { return in.read_int(); }
double get(entity_reader& in, Type<double>) { return in.read_real(); }
std::string get(entity_reader& in, Type<std::string>) { return in.read_string(); }
ZEQvector get(entity_reader& in, Type<ZEQvector>) { return in.read_vector(); }
/// A point too far out for any distance from it to be measured is refused.
ZEQposition get(entity_reader& in, Type<ZEQposition>) {
  const ZEQposition position = in.read_position();
  if (!position.within_reach()) entity_reader::fail("a point lies beyond reach");
  return position;
}
pcurve get(geometry_reader& in, Type<pcurve>) { return in.read_pcurve(); }

std::wstring get(entity_reader& in, Type<std::wstring>) {
  // read_count has already compared the length with the text that is left, so a damaged count
  // cannot ask for a huge string.
  std::wstring value(in.read_count(), L'\0');
  for (wchar_t& c : value) c = in.read_int();
  return value;
}

ZEQtransf get(entity_reader& in, Type<ZEQtransf>) {
  return {ZEQmatrix{in.read_vector(), in.read_vector(), in.read_vector()}, in.read_vector(),
          in.read_finite()};
}

// Topology: each class with fields has a `save` and a `restore`.

void save(const FACE& face, entity_writer& out) {
  // The fields carry no names in the file, so their order is the format: restore has to take
  // sense, sides and cont in just this order.
  out.write_int(face.sense());
  out.write_int(face.sides());
  out.write_int(face.cont());
}

void restore(FACE& face, entity_reader& in) {
  // The argument is the highest value allowed, and anything outside 0 to that value is refused. An
  // enumerator added after it would be written by save but not read back until this bound moves
  // with it.
  face.set_sense(in.read_enum(REVERSED));
  face.set_sides(in.read_enum(DOUBLE_SIDED));
  face.set_cont(in.read_enum(BOTH_INSIDE));
}

void save(const LOOP& loop, entity_writer& out) { out.write_int(loop.get_classification()); }
void restore(LOOP& loop, entity_reader& in) {
  loop.set_classification(in.read_enum(loop_separation));
}

void save(const COEDGE& coedge, entity_writer& out) { out.write_int(coedge.sense()); }
void restore(COEDGE& coedge, entity_reader& in) { coedge.set_sense(in.read_enum(REVERSED)); }

void save(const EDGE& edge, entity_writer& out) {
  out.write_int(edge.sense());
  // The flag says whether two more numbers follow. An edge with a stored range writes its sense, 1
  // and both ends; one without writes its sense and 0, and restore then leaves the range as the
  // constructor made it.
  out.write_logical(edge.stored_range().has_value());
  if (edge.stored_range()) out.write_interval(*edge.stored_range());
}

void restore(EDGE& edge, entity_reader& in) {
  edge.set_sense(in.read_enum(REVERSED));
  if (in.read_logical()) edge.set_param_range(in.read_interval());
}

void save(const TEDGE& edge, entity_writer& out) {
  // The cast selects the overload for EDGE. Without it the call would pick this same function
  // again and never end.
  save(static_cast<const EDGE&>(edge), out);
  out.write_finite(edge.get_tolerance());
}

void restore(TEDGE& edge, entity_reader& in) {
  // The fields of the base come first, as save wrote them, and the tolerance after them; the cast
  // again keeps the call from choosing itself.
  restore(static_cast<EDGE&>(edge), in);
  edge.set_tolerance(in.read_finite());
}

void save(const TVERTEX& vertex, entity_writer& out) { out.write_finite(vertex.get_tolerance()); }
void restore(TVERTEX& vertex, entity_reader& in) { vertex.set_tolerance(in.read_finite()); }

template <class T>
restore_def topology() {
  // The save and restore overloads are picked at compile time for T. TCOEDGE has none of its own
  // here and uses those of COEDGE, so only the class name tells the two records apart. The cast is
  // unchecked: the definition must be used with entities of its own class.
  return {
      T::kClass,
      [](const ENTITY& entity, geometry_writer& out) { save(static_cast<const T&>(entity), out); },
      [](geometry_reader& in) -> ENTITY* {
        T* entity = new T;
        restore(*entity, in);
        return entity;
      }};
}

/// A class that is made from the one value that `Accessor` gives.
template <class T, auto Accessor>
restore_def holder() {
  using Value = std::remove_cvref_t<std::invoke_result_t<decltype(Accessor), const T&>>;
  // The type that the accessor returns, without const or reference, decides which put and get are
  // used. Adding such a class takes an accessor, a constructor from the value, and a put and get
  // for its type.
  return {T::kClass,
          [](const ENTITY& entity, geometry_writer& out) {
            put(out, (static_cast<const T&>(entity).*Accessor)());
          },
          [](geometry_reader& in) -> ENTITY* { return new T(get(in, Type<Value>())); }};
}

/// The record's name and its equation both give the kind, and must agree.
template <class T>
ENTITY* ofKind(ENTITY* entity) {
  // The equation decides which class gets made. If a record named for one curve holds the equation
  // of another, the entity comes out as the wrong class and is refused with both names in the
  // message.
  if (!isa<T>(entity)) entity_reader::unexpected(T::kClass.name, entity->type_name());
  return entity;
}

template <class T>
restore_def curveEntity() {
  return {T::kClass,
          [](const ENTITY& entity, geometry_writer& out) {
            // Only the equation is written; the class of the entity is not repeated, as the
            // record's name already gives it.
            out.write_curve(static_cast<const T&>(entity).equation());
          },
          [](geometry_reader& in) { return ofKind<T>(make_curve(*in.read_curve())); }};
}

template <class T>
restore_def surfaceEntity() {
  return {T::kClass,
          [](const ENTITY& entity, geometry_writer& out) {
            out.write_surface(static_cast<const T&>(entity).equation());
          },
          [](geometry_reader& in) { return ofKind<T>(make_surface(*in.read_surface())); }};
}

template <class T>
restore_def namedValue() {
  return {T::kClass,
          [](const ENTITY& entity, geometry_writer& out) {
            out.write_literal(static_cast<const T&>(entity).name());
            put(out, static_cast<const T&>(entity).value());
          },
          [](geometry_reader& in) -> ENTITY* {
            // The name is read in a statement of its own because the order in which the arguments
            // of a call are evaluated is not fixed; inside the call the value might be read before
            // the name.
            const std::string name = in.read_string();
            // The attribute starts without an owner. The reader of the record attaches it
            // afterwards, once its actions are set.
            return new T(nullptr, name, get(in, Type<typename T::value_type>()));
          }};
}

template <class T>
restore_def bareAttribute() {
  // There are no fields of its own to write or read. Owner and actions are read for every
  // attribute before this function is called.
  return {T::kClass, [](const ENTITY&, geometry_writer&) {},
          [](geometry_reader&) -> ENTITY* { return new T(nullptr); }};
}

// Each element enters itself in the registry when it is constructed, so nothing has to look
// through this table. The functions return their result directly into the array, and the address
// that gets registered is therefore that of the element. Elements must not be copied into place or
// moved later.
const restore_def kRecords[] = {
    restore_def::of<BODY>(),
    restore_def::of<LUMP>(),
    restore_def::of<SHELL>(),
    restore_def::of<WIRE>(),
    topology<FACE>(),
    topology<LOOP>(),
    topology<COEDGE>(),
    topology<TCOEDGE>(),
    topology<EDGE>(),
    topology<TEDGE>(),
    restore_def::of<VERTEX>(),
    topology<TVERTEX>(),
    holder<APOINT, &APOINT::coords>(),
    holder<TRANSFORM, &TRANSFORM::transform>(),
    holder<WCS, &WCS::to_model>(),
    holder<PCURVE, &PCURVE::equation>(),
    curveEntity<STRAIGHT>(),
    curveEntity<ELLIPSE>(),
    curveEntity<INTCURVE>(),
    curveEntity<DEGENERATE>(),
    surfaceEntity<PLANE>(),
    surfaceEntity<CONE>(),
    surfaceEntity<SPHERE>(),
    surfaceEntity<TORUS>(),
    surfaceEntity<SPLINE>(),
    restore_def::of<ZEQCOLLECTION>(),
    restore_def::of<ZEQGROUP>(),
    namedValue<ATTRIB_GEN_INTEGER>(),
    namedValue<ATTRIB_GEN_REAL>(),
    namedValue<ATTRIB_GEN_STRING>(),
    namedValue<ATTRIB_GEN_WSTRING>(),
    namedValue<ATTRIB_GEN_VECTOR>(),
    bareAttribute<ATTRIB_ST>(),
    bareAttribute<NO_MERGE_ATTRIB>(),
    {ATTRIB_GEN_NAME::kClass,
     [](const ENTITY& entity, geometry_writer& out) {
       out.write_literal(static_cast<const ATTRIB_GEN_NAME&>(entity).name());
     },
     [](geometry_reader& in) -> ENTITY* { return new ATTRIB_GEN_NAME(nullptr, in.read_string()); }},
    {ATTRIB_RGB::kClass,
     [](const ENTITY& entity, geometry_writer& out) {
       writeColor(static_cast<const ATTRIB_RGB&>(entity).color(), out);
     },
     [](geometry_reader& in) -> ENTITY* { return new ATTRIB_RGB(nullptr, readColor(in)); }},
    {ATTRIB_RENDER::kClass,
     [](const ENTITY& entity, geometry_writer& out) {
       const auto color = rh_get_material_color(static_cast<const ATTRIB_RENDER*>(&entity));
       // A 0 stands alone, while a 1 is followed by the three parts of the colour.
       out.write_int(color.has_value());
       if (color) writeColor(*color, out);
     },
     [](geometry_reader& in) -> ENTITY* {
       // The colour is read only after a 1, so a record without one leaves the next words
       // untouched.
       return new ATTRIB_RENDER(nullptr,
                                in.read_int(0, 1) ? std::optional(readColor(in)) : std::nullopt);
     }},
    {ATTRIB_COL::kClass,
     [](const ENTITY& entity, geometry_writer& out) {
       out.write_int(static_cast<const ATTRIB_COL&>(entity).color());
     },
     [](geometry_reader& in) -> ENTITY* {
       return new ATTRIB_COL(nullptr, in.read_int(INT_MIN, INT_MAX));
     }},
    // The member's position is written by the file, which knows the whole collection.
    {ATTRIB_ZEQCOLLECTION::kClass, [](const ENTITY&, geometry_writer&) {},
     [](geometry_reader& in) -> ENTITY* {
       // The number stands where other classes have their fields, so it is read here like any
       // field; a negative one is refused.
       return new ATTRIB_ZEQCOLLECTION(in.read_int(0, INT_MAX));
     }},
};

}  // namespace
