/*
 * Rebuilds a model from the text of a file. ModelReader makes one entity for each record and keeps
 * its links as plain numbers; only when all records exist does Linker turn the numbers into
 * pointers, because a link may lead to a later record. The checks then run in a fixed order: links
 * against one another, fix_common, whole roots, and last that the roots reach everything.
 * api_restore_entity_list runs this inside an apiBlock and hands over roots, units and version
 * only if all of it succeeded.
 */
#include <climits>
#include <span>

#include "kernel/attributes/attrib.h"
#include "kernel/files/geometry_io.h"
#include "kernel/files/link_check.h"
#include "kernel/files/restore_def.h"
#include "kernel/files/save_restore.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/body.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"

namespace {

// The version of the last file restored on this thread. A failed restore leaves it alone.
thread_local int restoreVersion = kModelFileVersion;

// The links are kept as they stand in the file: 0 for none, n for the nth record counted from 1,
// and in places a count of the links that follow. The line serves error messages.
struct Record {
  ENTITY* entity;
  int line;
  std::vector<int> links;
};

/// Sets the links of one entity from the numbers in its record.
class Linker final : link_visitor {
 public:
  static void link(const Record& record, const std::vector<Record>& records) {
    Linker linker(record.links, records);
    // The entity calls back for its links in its own order, and each call uses up numbers from the
    // front. Numbers left over mean that the record does not fit its class.
    record.entity->visit_links(linker);
    if (!linker.rest_.empty()) entity_reader::fail("too many links");

    // visit can hold a target to one type only, but a coedge may belong to a loop or a wire, so
    // its owner is checked once it is set.
    const ENTITY* owner = is_COEDGE(record.entity) ? record.entity->owner() : nullptr;
    if (owner && !is_LOOP(owner) && !is_WIRE(owner)) wrongKind(*owner);
  }

 private:
  Linker(std::span<const int> links, const std::vector<Record>& records)
      : rest_(links), records_(records) {}

  [[noreturn]] static void wrongKind(const ENTITY& target) {
    entity_reader::fail(std::string("a link leads to the wrong kind of entity: ") +
                        target.type_name());
  }

  std::size_t take() {
    if (rest_.empty()) entity_reader::fail("too few links");
    const int number = rest_.front();
    rest_ = rest_.subspan(1);
    return number;
  }

  ENTITY* visit(ENTITY*, int type, bool counted) override {
    const std::size_t number = take();
    // Number 3 gives the entity at index 2, and with three records 4 is refused. The range is
    // tested before the subtraction is used as an index.
    if (number == 0) return nullptr;
    if (number > records_.size())
      entity_reader::fail("a link leads to record " + std::to_string(number) +
                          ", which is not there");
    ENTITY* target = records_[number - 1].entity;
    if (type != 0 && !target->kind().derives_from(type)) wrongKind(*target);
    // Called once for each counted link, so a target shared by two such links gets two uses.
    if (counted) target->add();
    return target;
  }

  std::size_t visit_count(std::size_t) override {
    const std::size_t count = take();
    // Each counted item needs at least one number, so with 4 left a count of 5 is refused before
    // the entity makes room for it.
    if (count > rest_.size()) entity_reader::fail("too few links");
    return count;
  }

  std::span<const int> rest_;
  const std::vector<Record>& records_;
};

class ModelReader {
 public:
  explicit ModelReader(std::string_view text) : in_(text) {}

  void read() {
    readHeader();
    while (std::ssize(records_) < recordCount_) readRecord();
    in_.expect("end");
    if (!in_.at_end()) in_.unexpected("the end of the file", in_.read_word());

    forEachRecord([&](const Record& record) { Linker::link(record, records_); });
    // One checker serves all records, so what it works out for an owner is reused for its
    // children. The links must not change during this pass.
    link_checker links;
    forEachRecord([&](const Record& record) { links.require_consistent(*record.entity); });
    forEachRecord([](const Record& record) { record.entity->fix_common(); });
    requireWholeRoots();
    requireAllReached();
  }

  /// The line that is being worked on.
  int line() const { return recordLine_ > 0 ? recordLine_ : in_.line(); }

  void handOver(ENTITY_LIST& roots, FileInfo& info) const {
    for (const Record& root : std::span(records_).first(rootCount_)) roots.add(root.entity);
    info.set_units(units_);
    restoreVersion = version_;
  }

 private:
  void readHeader() {
    in_.expect(kModelFileMagic);
    version_ = in_.read_int(1, INT_MAX);
    if (version_ > kModelFileVersion)
      in_.fail("the file is of a newer version, " + std::to_string(version_));
    in_.expect("units");
    units_ = in_.read_finite();
    if (units_ < 0) in_.fail("the unit is negative");
    in_.expect("roots");
    rootCount_ = in_.read_count();
    in_.expect("records");
    recordCount_ = in_.read_count();
    if (rootCount_ > recordCount_) in_.fail("there are more roots than records");
  }

  void readRecord() {
    // Records are numbered without gaps from 1, so a lost or repeated record shows up at once.
    in_.expect(std::to_string(records_.size() + 1));
    const int line = in_.line();
    const std::string_view levels = in_.read_word();
    // For a name such as x-y-attrib, x finds the definition, and the whole chain must then equal
    // the one its class has now.
    const restore_def* def = restore_def::find(levels.substr(0, levels.find('-')));
    if (!def || def->id_levels() != levels) in_.unexpected("a known kind of record", levels);

    ENTITY* entity = levels.ends_with("-attrib") ? readAttribute(*def) : def->restore(in_);
    records_.push_back({entity, line, readLinks()});
  }

  /// A root is a whole, not a part of one: a face or a shell is no model of its own, and the
  /// document would not hold the body that it belongs to.
  void requireWholeRoots() {
    for (const Record& root : std::span(records_).first(rootCount_)) {
      recordLine_ = root.line;
      if (root.entity->owner()) entity_reader::fail("a root is a part of another entity");
    }
  }

  /// A record that no root leads to is a part of the model that damage has cut off.
  void requireAllReached() {
    ENTITY_LIST roots;
    for (const Record& root : std::span(records_).first(rootCount_)) roots.add(root.entity);
    const ENTITY_LIST reached = all_held_with(roots);
    forEachRecord([&](const Record& record) {
      if (!reached.contains(record.entity)) entity_reader::fail("no root leads to this record");
    });
  }

  ATTRIB* readAttribute(const restore_def& def) {
    // The record being read is number size + 1, and the first rootCount_ records are the roots:
    // with 2 roots, an attribute is refused as record 1 or 2.
    if (std::ssize(records_) < rootCount_) in_.fail("an attribute cannot be a root");
    // The owner must be an earlier record, so its entity exists already and ownership among
    // attributes cannot run in a circle.
    ENTITY* owner = records_[in_.read_int(1, static_cast<int>(records_.size())) - 1].entity;
    if (is_ATTRIB(owner) && is_ATTRIB(owner->owner()))
      in_.fail("the attributes are nested too deeply");
    const attrib_actions actions{in_.read_enum(SplitCopy), in_.read_enum(MergeKeepOne),
                                 in_.read_enum(TransApply), in_.read_enum(CopyCopy)};

    auto* attrib = static_cast<ATTRIB*>(def.restore(in_));
    attrib->set_actions(actions);
    attrib->move(owner);
    return attrib;
  }

  std::vector<int> readLinks() {
    std::vector<int> links;
    in_.expect("(");
    while (!in_.accept(")")) links.push_back(in_.read_int(0, INT_MAX));
    return links;
  }

  template <class Step>
  void forEachRecord(Step step) {
    for (const Record& record : records_) {
      // Set before the step, so that an error out of it is reported at this record. It stays 0
      // while the text is being read, and line() then asks the reader.
      recordLine_ = record.line;
      step(record);
    }
  }

  geometry_reader in_;
  std::vector<Record> records_;
  int version_ = 0, rootCount_ = 0, recordCount_ = 0, recordLine_ = 0;
  double units_ = 0;
};

}  // namespace

outcome api_restore_entity_list(std::string_view text, ENTITY_LIST& roots, FileInfo& info,
                                std::string_view source) {
  // The reader stands outside the block because its line is still needed after a failure.
  ModelReader reader(text);
  const outcome result = apiBlock([&] { reader.read(); });
  if (!result.ok()) {
    const std::string line = std::to_string(reader.line());
    const std::string where = source.empty() ? "line " + line : std::string(source) + ':' + line;
    return {SAVRES_BAD_FILE, where + ": " + result.text()};
  }
  reader.handOver(roots, info);
  return {};
}

int get_restore_version_number() { return restoreVersion; }
