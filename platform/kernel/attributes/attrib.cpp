/*
 * Keeps an entity's attributes as a singly linked chain, from the owner's attrib_ through next_,
 * and runs their reactions when the owner is copied, split, merged or transformed. Attaching,
 * unhooking, copying and losing all relink the chain through move(). The free functions at the end
 * walk an owner's attributes and call the virtual reaction of each, which by default follows its
 * actions_.
 */
#include "kernel/attributes/attrib.h"

#include <algorithm>

#include "kernel/attributes/method.h"

namespace {

/// Takes a use of everything that a fresh copy's counted links lead to.
class UseTaker final : public link_visitor {
  ENTITY* visit(ENTITY* target, int, bool counted) override {
    if (target && counted) target->add();
    return target;
  }
};

ATTRIB* firstMatching(ATTRIB* a, std::initializer_list<int> types) {
  // level has to move on for -1 as well, so it is raised before the type is compared: {-1, T}
  // passes over level 2 and tests T at level 3.
  const auto matches = [&] {
    int level = ATTRIB::kClass.level();
    return std::ranges::all_of(
        types, [&](int type) { return a->identity(++level) == type || type == -1; });
  };
  while (a && !matches()) a = a->next();
  return a;
}

template <class Action>
void forEachAttrib(const ENTITY* owner, Action action) {
  // Walks a list taken beforehand, since the action may unhook or move the attribute. One lost by
  // an earlier action is passed over.
  for (ATTRIB* a : attribsOf(owner)) {
    if (!a->is_lost()) action(*a);
  }
}

}  // namespace

ATTRIB::ATTRIB(ENTITY* owner, const attrib_actions& actions) : actions_(actions) {
  ATTRIB::move(owner);
}

void ATTRIB::move(ENTITY* newOwner) {
  if (newOwner == owner_) return;
  // Points at `replacement` whichever link of the owner's chain now points at `target`.
  const auto relink = [](ENTITY& owner, const ATTRIB* target, ATTRIB* replacement) {
    // Also the case of an empty chain, where attrib_ and target are both null.
    if (owner.attrib_ == target) return owner.set(owner.attrib_, replacement);
    ATTRIB* before = owner.attrib_;
    while (before->next_ != target) before = before->next_;
    before->set(before->next_, replacement);
  };

  backup();
  if (newOwner) newOwner->backup();
  // Taking B out of A, B, C leaves A, C; with null as target, relink then finds the end of the new
  // chain. next_ is used before it is cleared, and must be cleared, or the new owner's chain would
  // run on into the old one.
  if (owner_) relink(*owner_, this, next_);
  owner_ = newOwner;
  next_ = nullptr;
  if (newOwner) relink(*newOwner, nullptr, this);
}

ATTRIB* ATTRIB::copy_to(ENTITY* newOwner) const {
  auto* copy = static_cast<ATTRIB*>(copy_data());
  UseTaker taker;
  copy->visit_links(taker);
  copy->move(newOwner);
  // Last, because an override may look the copy up on its new owner and lose it there. The pointer
  // returned can then be to a lost attribute.
  copy->fix_common();
  return copy;
}

void ATTRIB::lose() {
  if (is_lost()) return;
  unhook();
  ENTITY::lose();
}

void ATTRIB::split_owner(ENTITY* piece) {
  if (actions_.split == SplitLose) lose();
  if (actions_.split == SplitCopy) copy_to(piece);
}

void ATTRIB::merge_owner(ENTITY* other, bool deletingOwner) {
  if (actions_.merge == MergeLose) return lose();
  // The survivor's own attributes stop here. One on the entity to be deleted goes on, and stays
  // behind when the survivor has its kind.
  if (actions_.merge != MergeKeepOne || !deletingOwner) return;
  const auto rivals = attribsOf(other);
  if (std::ranges::none_of(rivals, [&](const ATTRIB* a) { return same_kind(*a); })) move(other);
}

void ATTRIB::trans_owner(const ZEQtransf&) {
  if (actions_.trans == TransLose) lose();
}

void ATTRIB::copy_owner(ENTITY*) {
  if (actions_.copy == CopyLose) lose();
}

namespace {

METHOD_TABLE& attribMethods() {
  static METHOD_TABLE table;
  return table;
}

}  // namespace

int ATTRIB::call_method(const METHOD_ID& id, METHOD_ARGS& arguments) {
  if (id.arg_type() != arguments.type_name()) return 0;
  const METHOD_FUNCTION own = attribMethods().find(id);
  return own ? own(*this, arguments) : 0;
}

bool ATTRIB::add_method(const METHOD_ID& id, METHOD_FUNCTION function) {
  return attribMethods().add(id, function);
}

void ATTRIB::debug_ent(std::FILE* file) const {
  if (file) std::fprintf(file, "%s on %s\n", type_name(), owner_ ? owner_->type_name() : "nothing");
}

ENTITY* ATTRIB::copy_data() const {
  auto* copy = static_cast<ATTRIB*>(ENTITY::copy_data());
  // With the original's owner left in place, move() would search that owner's chain for a copy
  // that is not in it.
  copy->owner_ = copy->next_ = nullptr;
  return copy;
}

ATTRIB* find_attrib(const ENTITY* owner, int type2, int type3, int type4, int type5) {
  return firstMatching(owner ? owner->attrib() : nullptr, {type2, type3, type4, type5});
}

ATTRIB* find_next_attrib(const ATTRIB* after, int type2, int type3, int type4, int type5) {
  return firstMatching(after ? after->next() : nullptr, {type2, type3, type4, type5});
}

void copy_attrib(const ENTITY* from, ENTITY* to) {
  forEachAttrib(from, [&](ATTRIB& a) {
    if (a.copyable()) a.copy_to(to);
  });
}

void move_attribs(ENTITY* from, ENTITY* to) {
  forEachAttrib(from, [&](ATTRIB& a) { a.move(to); });
}

void split_attrib(ENTITY* original, ENTITY* piece) {
  forEachAttrib(original, [&](ATTRIB& a) { a.split_owner(piece); });
}

void merge_attrib(ENTITY* kept, ENTITY* lost) {
  // The survivor's go first: one with MergeLose is then gone before the other entity's attributes
  // look for a rival of their kind.
  forEachAttrib(kept, [&](ATTRIB& a) { a.merge_owner(lost, false); });
  forEachAttrib(lost, [&](ATTRIB& a) { a.merge_owner(kept, true); });
}

void trans_attrib(ENTITY* entity, const ZEQtransf& transf) {
  forEachAttrib(entity, [&](ATTRIB& a) { a.trans_owner(transf); });
}
