/*
 * Gives attributes a name and, through one template, a typed value. The named class keeps the name
 * and the comparison, named_value adds the value on top of it, and the final structs fix the
 * value's type and the class record. Lookup by name returns the common named class, which
 * named_value_of then narrows to the type that the caller asks for.
 */
#pragma once

#include <string>
#include <string_view>

#include "kernel/attributes/attrib.h"
#include "kernel/math/transf.h"
#include "kernel/state/api_block.h"

/// An attribute that is told from others by a name.
class ATTRIB_GEN_NAME : public entity_of<ATTRIB_GEN_NAME, ATTRIB> {
 public:
  // Points at the parent's record; the value classes below point at this one in turn and so reach
  // ATTRIB through it.
  static constexpr entity_class kClass{ATTRIB_GEN_NAME_TYPE, "name_attrib", &ATTRIB::kClass};

  // The name is copied, so the caller's buffer need not outlive the call.
  ATTRIB_GEN_NAME(ENTITY* owner, std::string_view name, const attrib_actions& actions = {})
      : entity_of(owner, actions), name_(name) {}

  const std::string& name() const { return name_; }
  bool same_kind(const ATTRIB& other) const override;

 private:
  std::string name_;
};

/// A named attribute that holds one value.
template <class Self, class Value>
class named_value : public entity_of<Self, ATTRIB_GEN_NAME> {
 public:
  using value_type = Value;

  named_value(ENTITY* owner, std::string_view name, Value value, const attrib_actions& actions = {})
      : entity_of<Self, ATTRIB_GEN_NAME>(owner, name, actions), value_(std::move(value)) {}

  // The reference leads into the attribute: it shows later set_value() calls and dies with the
  // attribute.
  const Value& value() const { return value_; }
  // Changes go through the inherited set() rather than a plain assignment; `this->` is needed
  // because the base depends on `Self`.
  void set_value(Value value) { this->set(value_, std::move(value)); }

 private:
  Value value_;
};

struct ATTRIB_GEN_INTEGER final : named_value<ATTRIB_GEN_INTEGER, int> {
  static constexpr entity_class kClass{ATTRIB_GEN_INTEGER_TYPE, "integer_attrib",
                                       &ATTRIB_GEN_NAME::kClass};
  using named_value::named_value;
};

struct ATTRIB_GEN_REAL final : named_value<ATTRIB_GEN_REAL, double> {
  static constexpr entity_class kClass{ATTRIB_GEN_REAL_TYPE, "real_attrib",
                                       &ATTRIB_GEN_NAME::kClass};
  using named_value::named_value;
};

struct ATTRIB_GEN_STRING final : named_value<ATTRIB_GEN_STRING, std::string> {
  static constexpr entity_class kClass{ATTRIB_GEN_STRING_TYPE, "string_attrib",
                                       &ATTRIB_GEN_NAME::kClass};
  using named_value::named_value;
};

struct ATTRIB_GEN_WSTRING final : named_value<ATTRIB_GEN_WSTRING, std::wstring> {
  static constexpr entity_class kClass{ATTRIB_GEN_WSTRING_TYPE, "wstring_attrib",
                                       &ATTRIB_GEN_NAME::kClass};
  using named_value::named_value;
};

struct ATTRIB_GEN_VECTOR final : named_value<ATTRIB_GEN_VECTOR, ZEQvector> {
  static constexpr entity_class kClass{ATTRIB_GEN_VECTOR_TYPE, "vector_attrib",
                                       &ATTRIB_GEN_NAME::kClass};
  using named_value::named_value;

  // Of the value types here, only this one has its value take part in a transform of the owner.
  void trans_owner(const ZEQtransf& transf) override;
};

/// The first attribute of that name, or null.
ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* owner, std::string_view name);

/// The value of the first attribute of that name; null when there is none or it is no `T`.
template <class T>
const typename T::value_type* named_value_of(const ENTITY* owner, std::string_view name) {
  // Only the first attribute of the name is tried: with an integer "a" ahead of a real "a", asking
  // for the real gives null. The pointer leads into the attribute and is good only while that
  // lives.
  const T* found = as<T>(find_named_attrib(owner, name));
  return found ? &found->value() : nullptr;
}

/// Succeeds with null when there is none.
outcome api_find_named_attribute(const ENTITY* owner, std::string_view name,
                                 ATTRIB_GEN_NAME*& found);
/// Removes every attribute of that name; harmless when there is none.
outcome api_remove_generic_named_attribute(ENTITY* owner, std::string_view name);

/// Adding a name again adds a second attribute.
outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, int value,
                                        const attrib_actions& actions = {});
// The argument's type picks the stored type: a bool or a char is promoted to int and a float to
// double, while a long converts to either equally well and must be cast.
outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, double value,
                                        const attrib_actions& actions = {});
outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, std::string value,
                                        const attrib_actions& actions = {});
outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, std::wstring value,
                                        const attrib_actions& actions = {});
outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name,
                                        const ZEQvector& value, const attrib_actions& actions = {});
