/*
 * Finds, adds and removes the attributes that an entity carries under a name. A lookup walks the
 * owner's attribute chain to the first match, and removal repeats it until nothing is found. The
 * adding overloads differ in the class they pick for the value and share one template that builds
 * it inside apiBlock.
 */
#include "kernel/attributes/named.h"

namespace {

template <class T>
outcome addNamed(ENTITY* owner, std::string_view name, typename T::value_type value,
                 const attrib_actions& actions) {
  return apiBlock([&] { new T(&required(owner), name, std::move(value), actions); });
}

}  // namespace

// The value's type plays no part: an integer and a string attribute both named "a" are of one
// kind.
bool ATTRIB_GEN_NAME::same_kind(const ATTRIB& other) const {
  const auto* named = as<ATTRIB_GEN_NAME>(&other);
  return named && named->name_ == name_;
}

void ATTRIB_GEN_VECTOR::trans_owner(const ZEQtransf& transf) {
  // Only TransApply changes the value; the base class is told of the transform either way.
  if (actions().trans == TransApply) set_value(value() * transf);
  ATTRIB::trans_owner(transf);
}

ATTRIB_GEN_NAME* find_named_attrib(const ENTITY* owner, std::string_view name) {
  for (ATTRIB* a = owner ? owner->attrib() : nullptr; a; a = a->next()) {
    if (auto* named = as<ATTRIB_GEN_NAME>(a); named && named->name() == name) return named;
  }
  return nullptr;
}

outcome api_find_named_attribute(const ENTITY* owner, std::string_view name,
                                 ATTRIB_GEN_NAME*& found) {
  // Set before the owner is judged, so a null owner leaves `found` null as well as giving the
  // error.
  found = find_named_attrib(owner, name);
  return owner ? outcome() : API_NULL_ENTITY;
}

outcome api_remove_generic_named_attribute(ENTITY* owner, std::string_view name) {
  // The search starts again from the owner after each lose(), so no link of a lost attribute is
  // followed; the loop ends only once lose() has taken every match off the chain.
  return apiBlock([&] {
    while (ATTRIB* found = find_named_attrib(&required(owner), name)) found->lose();
  });
}

outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, int value,
                                        const attrib_actions& actions) {
  return addNamed<ATTRIB_GEN_INTEGER>(owner, name, value, actions);
}

outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, double value,
                                        const attrib_actions& actions) {
  return addNamed<ATTRIB_GEN_REAL>(owner, name, value, actions);
}

outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, std::string value,
                                        const attrib_actions& actions) {
  return addNamed<ATTRIB_GEN_STRING>(owner, name, std::move(value), actions);
}

outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name, std::wstring value,
                                        const attrib_actions& actions) {
  return addNamed<ATTRIB_GEN_WSTRING>(owner, name, std::move(value), actions);
}

outcome api_add_generic_named_attribute(ENTITY* owner, std::string_view name,
                                        const ZEQvector& value, const attrib_actions& actions) {
  return addNamed<ATTRIB_GEN_VECTOR>(owner, name, value, actions);
}
