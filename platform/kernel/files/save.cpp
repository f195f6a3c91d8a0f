/*
 * Turns a list of root entities into the text of a model file. A scan first collects the roots and
 * what they reach through links, attributes and collections, and an entity's place in that list
 * fixes its record number. The writer then puts out a header with the counts, one line for each
 * entity, and a closing word. Both passes follow links through visit_links, the first to gather
 * targets and the second to write their numbers, so the scan must be complete before writing
 * starts.
 */
#include <unordered_map>

#include "kernel/attributes/collection.h"
#include "kernel/files/geometry_io.h"
#include "kernel/files/restore_def.h"
#include "kernel/files/save_restore.h"
#include "kernel/state/api_block.h"

namespace {

bool isSaved(const ENTITY* entity) {
  if (!entity || entity->is_lost()) return false;
  const ATTRIB* attrib = as<ATTRIB>(entity);
  // An attribute of an unregistered class is dropped quietly here, while another entity of such a
  // class passes and makes writeRecord raise API_UNSUPPORTED.
  return !attrib || (attrib->savable() && restore_def::find(attrib->type_name()));
}

/// Gathers the entities of a model. An attribute follows its owner, in the order of their
/// attaching.
class Scan final : link_visitor {
 public:
  explicit Scan(const ENTITY_LIST& roots) {
    for (ENTITY* root : roots) add(root);
    // Taken before any neighbour is added, so the roots are records 1 to rootCount. Null, lost and
    // attribute roots are not counted.
    rootCount = entities.count();
    // The list grows while this loop runs over it, which makes the walk breadth-first. With cyclic
    // links it ends only because an entity already listed is not listed again.
    for (ENTITY* entity : entities) addNeighbours(*entity);
  }

  ENTITY_LIST entities;
  int rootCount;
  std::unordered_map<const ZEQCOLLECTION*, ENTITY_LIST> members;

 private:
  /// Attributes come by way of their owners alone.
  void add(ENTITY* entity) {
    if (!is_ATTRIB(entity) && isSaved(entity)) entities.add(entity);
  }

  void addNeighbours(ENTITY& entity) {
    for (ATTRIB* a = entity.attrib(); a; a = a->next()) {
      if (isSaved(a)) entities.add(a);
    }
    entity.visit_links(*this);
    if (const auto* collection = as<ZEQCOLLECTION>(&entity)) {
      // The member list is kept as well as walked, because writeCommon later needs each owner's
      // position in it.
      for (ENTITY* member : members[collection] = collection->members()) add(member);
    }
  }

  ENTITY* visit(ENTITY* target, int, bool) override {
    add(target);
    return target;
  }
};

class ModelWriter final : link_visitor {
 public:
  explicit ModelWriter(const ENTITY_LIST& roots) : scan_(roots) {}

  std::string write(const FileInfo& info) {
    writeHeader(info);
    for (ENTITY* entity : scan_.entities) {
      // Trapped one record at a time, so that the error raised again below can name the entity's
      // class and carry the entity itself.
      const outcome written = errorTrap([&] { writeRecord(*entity); });
      if (!written.ok())
        sys_error(written.error_number(),
                  std::string("cannot save a ") + entity->type_name() + ": " + written.text(),
                  {entity});
    }
    out_.write_word("end");
    out_.end_line();
    return out_.take();
  }

 private:
  void writeHeader(const FileInfo& info) {
    out_.write_word(kModelFileMagic);
    out_.write_int(kModelFileVersion);
    out_.write_word("units");
    out_.write_finite(info.units());
    out_.write_word("roots");
    out_.write_int(scan_.rootCount);
    out_.write_word("records");
    out_.write_int(scan_.entities.count());
    out_.end_line();
  }

  void writeRecord(ENTITY& entity) {
    const restore_def* def = restore_def::find(entity.type_name());
    if (!def) sys_error(API_UNSUPPORTED, "its class has not registered");
    writeNumberOf(&entity);
    out_.write_word(def->id_levels());
    if (const ATTRIB* attrib = as<ATTRIB>(&entity)) writeCommon(*attrib);
    def->save(entity, out_);
    out_.write_word("(");
    // The brackets enclose the links, written in the order in which visit_links meets them;
    // visit_count puts the length of a variable list among them.
    entity.visit_links(*this);
    out_.write_word(")");
    out_.end_line();
  }

  void writeCommon(const ATTRIB& attrib) {
    writeNumberOf(attrib.owner());
    const attrib_actions& actions = attrib.actions();
    for (const int action :
         std::initializer_list<int>{actions.split, actions.merge, actions.trans, actions.copy})
      out_.write_int(action);
    if (const auto* membership = as<ATTRIB_ZEQCOLLECTION>(&attrib)) {
      // The owner's position among the members, counted from 0 unlike record numbers. The
      // collection must have been scanned, since at() throws for an unknown key.
      out_.write_int(scan_.members.at(membership->collection()).lookup(attrib.owner()));
    }
  }

  /// Records count from 1; 0 is none.
  void writeNumberOf(const ENTITY* entity) { out_.write_int(scan_.entities.lookup(entity) + 1); }

  ENTITY* visit(ENTITY* target, int, bool) override {
    // A target that was not gathered, such as a lost entity, is written as 0, like no link at all.
    writeNumberOf(target);
    return target;
  }
  std::size_t visit_count(std::size_t count) override {
    out_.write_int(static_cast<long long>(count));
    return count;
  }

  Scan scan_;
  geometry_writer out_;
};

}  // namespace

outcome api_save_entity_list(const ENTITY_LIST& roots, const FileInfo& info, std::string& text) {
  // The text is assigned after write has returned, so a failed save leaves the caller's string as
  // it was.
  return errorTrap([&] { text = ModelWriter(roots).write(info); });
}
