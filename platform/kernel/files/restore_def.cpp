/*
 * Keeps one table for the whole process that leads from a class name to its definition. A
 * definition enters itself when constructed and leaves when destroyed, and find looks it up; all
 * three hold the same mutex.
 */
#include "kernel/files/restore_def.h"

#include <mutex>
#include <unordered_map>

#include "kernel/files/geometry_io.h"

namespace {

struct Registry {
  std::mutex mutex;
  // The keys are views, so the name of a class must live as long as its entry.
  std::unordered_map<std::string_view, const restore_def*> byName;
};

Registry& registry() {
  // Made on first use, so definitions built during static initialisation find it ready in whatever
  // order the files are initialised.
  static Registry classes;
  return classes;
}

}  // namespace

restore_def::restore_def(const entity_class& kind, Save save, Restore restore)
    : kind_(kind), save_(save), restore_(restore) {
  const std::lock_guard lock(registry().mutex);
  registry().byName[kind.name] = this;
}

restore_def::~restore_def() {
  const std::lock_guard lock(registry().mutex);
  registry().byName.erase(kind_.name);
}

const restore_def* restore_def::find(std::string_view className) {
  const std::lock_guard lock(registry().mutex);
  const auto found = registry().byName.find(className);
  return found == registry().byName.end() ? nullptr : found->second;
}

std::string restore_def::id_levels() const {
  std::string levels = kind_.name;
  // A class c with parent b and grandparent a gives c-b-a.
  for (const entity_class* c = kind_.parent; c; c = c->parent) (levels += '-') += c->name;
  return levels;
}

entity_writer& restore_def::plain(geometry_writer& out) { return out; }

entity_reader& restore_def::plain(geometry_reader& in) { return in; }
