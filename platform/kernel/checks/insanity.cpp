/*
 * Records the problems that checks find and puts them into words. Checks append entries through
 * `add`; callers then query the list by id or type, gather the entities, or print one line per
 * entry. An entry stores no type, since that follows from the number of its id, and its message is
 * built on request from the entity's type name, the phrase for the id and the figure.
 */
#include "kernel/checks/insanity.h"

#include <algorithm>
#include <sstream>

#include "kernel/state/entity.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/messages.h"

namespace {

// Each phrase continues a sentence that starts with the entity's type name. There is no default
// label, so compilers can warn of an id without a case.
const char* textOf(insanity_id id) {
  switch (id) {
    case LOST_ENTITY:
      return "is lost, or refers to a lost entity";
    case BAD_BACK_POINTER:
      return "does not point back at what lists it";
    case EMPTY_ENTITY:
      return "is empty";
    case MISSING_GEOMETRY:
      return "has no geometry";
    case LOOP_NOT_CLOSED:
      return "is not a closed ring";
    case COEDGES_NOT_JOINED:
      return "does not end where the next one starts";
    case BAD_PARTNER_RING:
      return "has a broken ring of partners";
    case BAD_PARTNER_SENSE:
      return "has partners that do not run opposite ways";
    case VERTEX_WITHOUT_EDGE:
      return "does not lead to just the edges that meet there";
    case FREE_EDGE_IN_SOLID:
      return "bounds a single-sided face and nothing else";
    case CHAIN_LEADS_BACK:
      return "lists children whose chain leads back into itself";
    case BAD_EDGE_RANGE:
      return "has no proper range";
    case VERTEX_OFF_EDGE:
      return "is off the end of an edge";
    case EDGE_OFF_FACE:
      return "is off a face";
    case PCURVE_OFF_EDGE:
      return "has a pcurve that is off its edge";
    case WIRE_EDGES_CROSS:
      return "crosses another edge of its wire";
    case FACE_WITHOUT_AREA:
      return "bounds no area";
    case LUMP_WITHOUT_VOLUME:
      return "encloses no volume";
    case FIGURE_NOT_FINITE:
      return "measures as a figure that is not finite";
    case CURVE_JUMPS:
      return "has a curve that jumps";
    case GAP_TOO_LARGE:  // In the kernel's own words: see `message`.
      break;
    case BAD_LOOP_ORIENTATION:
      return "has loops that do not bound it";
    case FACE_TURNED_INSIDE_OUT:
      return "has a sense that turns its lump inside out";
    case NULL_EDGE_AT_APEX:
      return "has a degenerate loop that does not fit its apex";
    case BAD_SURFACE:
      return "has a surface that folds over";
  }
  return "is faulty";
}

}  // namespace

insanity_type insanity_data::type() const {
  // Ids are grouped by number and tested from the top down: 108 is below 150 but not below 100, so
  // it is an orientation fault. A new id takes its type from where it stands in the enum.
  if (id >= BAD_SURFACE) return SURFACE_INSANITY;
  if (id >= BAD_LOOP_ORIENTATION) return ORIENTATION_INSANITY;
  return id >= BAD_EDGE_RANGE ? GEOMETRY_INSANITY : TOPOLOGY_INSANITY;
}

std::string insanity_data::message() const {
  std::ostringstream text;
  text << (entity ? entity->type_name() : "entity");
  if (id == GAP_TOO_LARGE) {
    text << ": " << find_err_mess(TOL_GAP_TOO_LARGE) << ", " << gap;
    return text.str();
  }
  text << ' ' << textOf(id);
  // These figures are printed whatever they are, since zero, a negative value or NaN is the very
  // thing to report. Other ids use `gap` as a distance, and its default of 0 prints nothing.
  if (id == FACE_WITHOUT_AREA || id == LUMP_WITHOUT_VOLUME || id == FIGURE_NOT_FINITE) {
    text << ": " << gap;
  } else if (gap > 0) {
    text << " by " << gap;
  }
  return text.str();
}

void insanity_list::add(const ENTITY* entity, insanity_id id, double gap) {
  // Nothing is merged: an entity with two faults, or the same fault twice, has two entries. The
  // cast lets callers get at the entity to mend it.
  entries_.push_back({const_cast<ENTITY*>(entity), id, gap});
}

bool insanity_list::exist(insanity_id id) const {
  return std::ranges::count(entries_, id, &insanity_data::id) > 0;
}

bool insanity_list::exist(insanity_type type) const {
  // The type is worked out afresh for each entry, by calling `type` as the projection.
  return std::ranges::count(entries_, type, &insanity_data::type) > 0;
}

void insanity_list::make_entity_list(ENTITY_LIST& entities) const {
  for (const insanity_data& entry : entries_) entities.add(entry.entity);
}

std::string insanity_list::report() const {
  std::string lines;
  for (const insanity_data& entry : entries_) lines += entry.message() + '\n';
  return lines;
}
