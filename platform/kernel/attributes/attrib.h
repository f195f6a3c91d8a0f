#pragma once

#include <cstdio>

#include "kernel/state/entity.h"

class ZEQtransf;

/// What becomes of an attribute when its owner is split, merged, transformed or copied.
enum split_action { SplitLose, SplitKeep, SplitCopy };
enum merge_action {
  MergeLose,
  MergeKeepKept,  ///< It stays on the survivor, and goes with the other.
  MergeKeepOne,   ///< It moves to the survivor, unless that has one of its kind.
};
enum trans_action { TransLose, TransIgnore, TransApply };
enum copy_action { CopyLose, CopyKeep, CopyCopy };

struct attrib_actions {
  split_action split = SplitKeep;
  merge_action merge = MergeKeepKept;
  trans_action trans = TransIgnore;
  copy_action copy = CopyCopy;
};

class ATTRIB;
class METHOD_ARGS;
class METHOD_ID;
/// A named method's body, as "kernel/attributes/method.h" declares it.
using METHOD_FUNCTION = int (*)(ATTRIB& attribute, METHOD_ARGS& arguments);

/// Data that hangs on an entity. An owner's attributes keep the order of their attaching.
class ATTRIB : public ENTITY {
 public:
  static constexpr entity_class kClass{ATTRIB_TYPE, "attrib"};

  /// Attaches itself to `owner`, which may be null.
  explicit ATTRIB(ENTITY* owner = nullptr, const attrib_actions& actions = {});

  ENTITY* owner() const override { return owner_; }
  ENTITY* entity() const { return owner_; }
  ATTRIB* next() const { return next_; }
  const attrib_actions& actions() const { return actions_; }
  void set_actions(const attrib_actions& actions) { set(actions_, actions); }

  /// Takes it off its owner.
  void unhook() { move(nullptr); }
  virtual void move(ENTITY* newOwner);
  /// Attaches a copy of it to `newOwner`.
  ATTRIB* copy_to(ENTITY* newOwner) const;
  void lose() override;

  /// Whether a copy of its owner gets a copy of it.
  virtual bool copyable() const { return actions_.copy == CopyCopy; }
  virtual bool savable() const { return true; }
  /// Whether an owner needs only one of the two: by default, when they are of one class.
  virtual bool same_kind(const ATTRIB& other) const { return identity() == other.identity(); }

  /// These follow `actions()` unless overridden. `piece` has been split off the owner.
  virtual void split_owner(ENTITY* piece);
  virtual void merge_owner(ENTITY* other, bool deletingOwner);
  virtual void trans_owner(const ZEQtransf& transf);
  /// `copy` has been made of the owner, with copies of its copyable attributes.
  virtual void copy_owner(ENTITY* copy);

  /// Describes it for a developer; does nothing for a null file.
  virtual void debug_ent(std::FILE* file) const;

  /// Runs the named method `id` with `arguments`, as registered for the most derived class that
  /// has it; 0 when the arguments are not of the type that `id` expects, or no class has it.
  /// A class that keeps a table of its own overrides this and hands on to its parent.
  virtual int call_method(const METHOD_ID& id, METHOD_ARGS& arguments);
  /// Registers a named method for every attribute. False for a null function.
  static bool add_method(const METHOD_ID& id, METHOD_FUNCTION function);
  /// The copy hangs on nothing.
  ENTITY* copy_data() const override;

 private:
  ENTITY* owner_ = nullptr;
  ATTRIB* next_ = nullptr;
  attrib_actions actions_;
};

inline bool is_ATTRIB(const ENTITY* entity) { return isa<ATTRIB>(entity); }

/// The first attribute whose types at levels 2 to 5 are those given, -1 standing for any.
ATTRIB* find_attrib(const ENTITY* owner, int type2 = -1, int type3 = -1, int type4 = -1,
                    int type5 = -1);
ATTRIB* find_next_attrib(const ATTRIB* after, int type2 = -1, int type3 = -1, int type4 = -1,
                         int type5 = -1);

/// The first attribute of class `T`, or null.
template <class T>
T* find_attrib(const ENTITY* owner) {
  ATTRIB* a = owner ? owner->attrib() : nullptr;
  while (a && !isa<T>(a)) a = a->next();
  return static_cast<T*>(a);
}

/// The attributes of class `T`, as they are now.
template <class T = ATTRIB>
std::vector<T*> attribsOf(const ENTITY* owner) {
  std::vector<T*> found;
  for (ATTRIB* a = owner ? owner->attrib() : nullptr; a; a = a->next()) {
    if (isa<T>(a)) found.push_back(static_cast<T*>(a));
  }
  return found;
}

/// Gives `to` copies of the copyable attributes of `from`, and so a place in its collections.
void copy_attrib(const ENTITY* from, ENTITY* to);
/// Hands every attribute over to an entity that takes the owner's place.
void move_attribs(ENTITY* from, ENTITY* to);
/// These run the attributes' actions; in a merge, the survivor's first.
void split_attrib(ENTITY* original, ENTITY* piece);
void merge_attrib(ENTITY* kept, ENTITY* lost);
void trans_attrib(ENTITY* entity, const ZEQtransf& transf);
