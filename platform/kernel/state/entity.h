#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class ATTRIB;
class ENTITY;
class ENTITY_LIST;

/// The type numbers of the kernel's own classes. Other libraries take theirs from
/// `new_entity_type`.
enum : int {
  BODY_TYPE = 1,
  LUMP_TYPE,
  SHELL_TYPE,
  WIRE_TYPE,
  FACE_TYPE,
  LOOP_TYPE,
  COEDGE_TYPE,
  EDGE_TYPE,
  VERTEX_TYPE,
  TCOEDGE_TYPE,
  TEDGE_TYPE,
  TVERTEX_TYPE,
  APOINT_TYPE,
  TRANSFORM_TYPE,
  WCS_TYPE,
  CURVE_TYPE,
  STRAIGHT_TYPE,
  ELLIPSE_TYPE,
  INTCURVE_TYPE,
  DEGENERATE_TYPE,
  PCURVE_TYPE,
  SURFACE_TYPE,
  PLANE_TYPE,
  CONE_TYPE,
  SPHERE_TYPE,
  TORUS_TYPE,
  SPLINE_TYPE,
  ZEQCOLLECTION_TYPE,
  ZEQGROUP_TYPE,
  ATTRIB_TYPE,
  ATTRIB_GEN_NAME_TYPE,
  ATTRIB_GEN_INTEGER_TYPE,
  ATTRIB_GEN_REAL_TYPE,
  ATTRIB_GEN_STRING_TYPE,
  ATTRIB_GEN_WSTRING_TYPE,
  ATTRIB_GEN_VECTOR_TYPE,
  ATTRIB_CT_TYPE,
  ATTRIB_ZEQCOLLECTION_TYPE,
  ATTRIB_ST_TYPE,
  ATTRIB_RGB_TYPE,
  ATTRIB_RENDER_TYPE,
  ATTRIB_COL_TYPE,
  NO_MERGE_ATTRIB_TYPE,
};
int new_entity_type();

/// An entity class's place in the tree of classes. Every class has one, as `kClass`.
struct entity_class {
  int type;
  const char* name;
  const entity_class* parent = nullptr;

  /// 1 for a class derived straight from `ENTITY`.
  int level() const { return parent ? parent->level() + 1 : 1; }
  bool derives_from(int ancestor) const {
    for (const entity_class* c = this; c; c = c->parent) {
      if (c->type == ancestor) return true;
    }
    return false;
  }
};

/// Is shown the pointers that an entity holds to others, and may redirect them.
class link_visitor {
 public:
  /// A `counted` link holds a use of its target.
  template <class T>
  void operator()(T*& link, bool counted = false) {
    link = static_cast<T*>(visit(link, T::kClass.type, counted));
  }
  /// Links that come back null are dropped.
  template <class T>
  void operator()(std::vector<T*>& links) {
    links.resize(visit_count(links.size()));
    for (T*& link : links) (*this)(link);
    std::erase(links, nullptr);
  }
  /// A link that may lead to any kind of entity.
  void operator()(ENTITY*& link) { link = visit(link, 0, false); }

 protected:
  ~link_visitor() = default;
  /// Gives the link's new target, which is null or of class `type` (any class for 0).
  virtual ENTITY* visit(ENTITY* target, int type, bool counted) = 0;
  virtual std::size_t visit_count(std::size_t count) { return count; }
};

/// Anything that is part of a model. Entities are made with `new` and ended with `lose`. A lost
/// entity stays readable until `free_lost_entities`; changing it is a kernel error.
///
/// A concrete class derives through `entity_of`, and calls `backup` before every change.
class ENTITY {
 public:
  /// A copy of its state that is no part of any model, for rolling back.
  virtual ENTITY* make_copy() const = 0;
  virtual ~ENTITY();

  virtual const entity_class& kind() const = 0;
  /// The type number at a level of derivation, 0 being the most derived and -1 its parent; -1
  /// where there is no such level.
  int identity(int level = 0) const;
  const char* type_name() const { return kind().name; }

  virtual ENTITY* owner() const { return nullptr; }
  /// The first of its attributes.
  ATTRIB* attrib() const { return attrib_; }

  bool is_lost() const { return lost_; }
  /// A number that no other entity, and no other state of this one, has had: it changes with
  /// every change, and with every roll back. What was worked out from an entity holds while its
  /// version stays.
  std::uint64_t version() const { return version_; }
  /// Ends this entity and its attributes, and lets go of its geometry. Harmless when repeated.
  virtual void lose();
  /// Saves its state, at its first change in an API block.
  void backup();

  /// Use counts, for geometry that several entities share. It is lost with its last use.
  void add();
  void remove();
  int use_count() const { return uses_; }

  /// Lists what hangs directly below it, attributes included, and so belongs to a copy of it.
  virtual void copy_scan(ENTITY_LIST& list) const;
  virtual bool is_deepcopyable() const { return true; }
  /// A new entity with the same data, no attributes, and links still to be redirected.
  virtual ENTITY* copy_data() const;
  /// Shows every link but those of the chain of attributes.
  virtual void visit_links(link_visitor&) {}
  /// Called on a copy or a restored entity, once all links are in place.
  virtual void fix_common() {}

 protected:
  ENTITY();
  ENTITY(const ENTITY& other)
      : attrib_(other.attrib_), stamp_(other.stamp_), lost_(other.lost_), detached_(true) {}
  ENTITY& operator=(const ENTITY& other);

  virtual void restore_from(const ENTITY& saved) = 0;
  /// Called when a failed block has restored it, or has lost it for having made it.
  virtual void roll_notify() {}

  /// Changes a member.
  template <class Member, class Value>
  void set(Member& member, Value&& value) {
    backup();
    member = static_cast<Value&&>(value);
  }
  /// Changes a counted link.
  template <class T>
  void set_counted(T*& link, T* target) {
    backup();
    if (target) target->add();
    if (link) link->remove();
    link = target;
  }

 private:
  friend class ATTRIB;
  friend class change_log;

  ATTRIB* attrib_ = nullptr;
  ENTITY* nextBuried_ = nullptr;
  std::uint64_t stamp_ = 0;  ///< The block that last saved or made it.
  std::uint64_t version_ = 0;
  std::atomic<int> uses_ = 0;
  bool lost_ = false;
  bool buried_ = false;
  bool detached_ = false;
};

/// Gives `Self`, which has a static `kClass`, what every concrete entity class needs.
template <class Self, class Base = ENTITY>
class entity_of : public Base {
 public:
  using Base::Base;

  ENTITY* make_copy() const override { return new Self(static_cast<const Self&>(*this)); }
  const entity_class& kind() const override { return Self::kClass; }

 protected:
  void restore_from(const ENTITY& saved) override {
    static_cast<Self&>(*this) = static_cast<const Self&>(saved);
  }
};

/// Whether `entity` is a `T`, or derives from it. False for null.
template <class T>
bool isa(const ENTITY* entity) {
  return entity && entity->kind().derives_from(T::kClass.type);
}

/// `entity` as a `T`; null when it is none.
template <class T>
T* as(ENTITY* entity) {
  return isa<T>(entity) ? static_cast<T*>(entity) : nullptr;
}
template <class T>
const T* as(const ENTITY* entity) {
  return isa<T>(entity) ? static_cast<const T*>(entity) : nullptr;
}

/// Starts to fetch the memory of an entity, such as one that another thread has made, for a read
/// soon after: a walk over many entities that asks for each a few steps ahead of reading it waits
/// for them together rather than one after another. Harmless for null. Inlined by force: the
/// compiler drops a call to a function without effects before it would inline it.
[[gnu::always_inline]] inline void prefetch_entity(const ENTITY* entity) {
  constexpr int kLine = 64;
  __builtin_prefetch(entity);
  __builtin_prefetch(reinterpret_cast<const char*>(entity) + kLine);
}

/// Frees every lost entity. Does nothing inside an API block; no other thread may be at work.
void free_lost_entities();
