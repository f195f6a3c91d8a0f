/*
 * Finishes a translation once the bodies are there: it counts the sound ones, heals them and turns
 * bodies that are a single point into free vertices. These steps share solids_, which healing
 * refills and the vertex step rebuilds, so their order matters. The remaining methods keep the
 * layers and layer filters in step when groups are replaced: Find records the slots concerned
 * without changing them, and ReplaceItem applies one record. A base document, where there is one,
 * is asked first.
 */
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/attributes/standard.h"
#include "kernel/checks/check_entity.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_doctag.h"
#include "qe_replacement_events.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"

namespace {

/// Repair's share of a translation.
constexpr double kRepairWeight = 0.4;

// A null body counts as failing. A body with problems is merely not counted as good, whereas a
// check that could not be carried out goes to the error manager.
bool passesCheck(const Qe_BodyTag* body) {
  if (!body) return false;
  insanity_list problems;
  const outcome checked = api_check_entity(entityOf(body), problems);
  Gk_ErrMgr::verify(checked.ok(), "xqelm2k_xqelm_tplgy.m/src/qe_doctag", 1287);
  return problems.empty();
}

/// Whether the body is nothing but one point, and is not held back as part of a point set.
bool becomesFreeVertex(const Qe_BodyTag* tag) {
  if (!tag || !tag->isVertexBody()) return false;
  const BODY* body = entityOf(tag);
  // A point body has no face and exactly one edge, so a body with two edges stays a body.
  if (!facesOf(body).empty() || edgesOf(body).size() != 1) return false;
  const bool inPointSet = find_named_attrib(body, "PSET") || find_named_attrib(body, "MDI");
  // Members of a point set are held back only while PsetToPolyline is off.
  return !(inPointSet && Qe_OptionDoc::PsetToPolyline.IsOff());
}

void ReplaceOldEntityWithNewFromCollections(ENTITY& oldEntity, ENTITY& newEntity) {
  for (ZEQCOLLECTION* collection : collectionsOf(&oldEntity)) {
    api_remove_from_collection(&oldEntity, collection);
    collection->add_ent(&newEntity);
  }
}

void takeOver(ENTITY& oldEntity, VERTEX& vertex) {
  copy_attrib(&oldEntity, &vertex);
  ReplaceOldEntityWithNewFromCollections(oldEntity, vertex);
}

/// Where both say something, the vertex's word holds.
void dropAttributesThatVertexHas(BODY& body, const VERTEX& vertex) {
  for (const char* name : {"ATTRIB_XQELM_NAME", "ATTRIB_XQELM_ID", "ATTRIB_XQELM_LAYER",
                           "ATTRIB_XQELM_SHOW", "ATTRIB_XQELM_ALIAS"}) {
    // Has to run before the body's attributes are copied to the vertex, which would otherwise
    // carry two of the same name.
    if (find_named_attrib(&vertex, name)) api_remove_generic_named_attribute(&body, name);
  }
  ATTRIB_RGB* bodyColor = find_attrib<ATTRIB_RGB>(&body);
  if (bodyColor && find_attrib<ATTRIB_RGB>(&vertex)) bodyColor->lose();
}

/// A free vertex with all that the point body and its vertex carried; null when the kernel fails.
VERTEX* makeFreeVertex(BODY& body) {
  // Relies on becomesFreeVertex having accepted the body, so that the vertex at index 0 is the
  // only one.
  VERTEX* dot = entityOf(tagOf(&body)->getDotVertexAt(0));
  VERTEX* vertex = nullptr;
  const outcome made = apiBlock([&] {
    // A free vertex has no body to carry a transformation, so the body's is worked into the point.
    // A dot at (1, 0, 0) in a body moved by (0, 0, 5) becomes a vertex at (1, 0, 5).
    vertex = new VERTEX(new APOINT(required(dot).position() * get_owner_transf(&body)));
    takeOver(*dot, *vertex);
    dropAttributesThatVertexHas(body, *vertex);
    takeOver(body, *vertex);
  });
  if (!made.ok()) return nullptr;

  // Fired only after the kernel block has succeeded, so listeners never hear of a vertex that was
  // given up.
  FireVertexReplacedEvent(dot, vertex);
  FireBodyReplacedEvent(&body, vertex);
  return vertex;
}

/// The record of a replacement: a slot of the layers or layer filters, and its new group.
struct GroupReplacement : KVORMemoryManaged {
  // Points into the document itself, so a record is good only while that document lives and its
  // slots keep their places.
  Qe_DocumentTag::Groups* groups;
  int index;
  ZEQGROUP* newGroup;
};

}  // namespace

KVORResult Qe_DocumentTag::Validate() {
  // Null entries are in the total but not among the good: five solids with one null and one faulty
  // are reported as 5 and 3. Faulty bodies do not make the method fail.
  const auto good = std::ranges::count_if(solids_, passesCheck);
  KVORConversionSummaryEvent::Fire(solids_.count(), static_cast<int>(good), "XQelm");
  return KVOR_RESULT_SUCCESS;
}

KVORResult Qe_DocumentTag::PostProcess() {
  if (Qe_OptionDoc::CheckBody.IsOn()) Validate();

  const Qe_CocoonTagHandle cocoon = new Qe_CocoonTag(solids_);
  const KVORStageScope stage("ToQelmRepair", solids_.count(), kRepairWeight, true);
  if (Qe_OptionDoc::HealBody.IsOn()) {
    // Also after an abort, since healing may have replaced bodies by then.
    const KVORScopeExit takeBack([&] { solids_ = cocoon->extractSolids(); });
    cocoon->doRepair(this);
  }
  // By now the scope exit above has put the healed bodies back into solids_, so these are the ones
  // examined here.
  MakeAcornBodies();
  return KVOR_RESULT_SUCCESS;
}

KVORResult Qe_DocumentTag::MakeAcornBodies() {
  if (!Qe_OptionDoc::OutputAcornBodyAsVERTEX.IsOn()) return KVOR_RESULT_SUCCESS;

  std::vector<VERTEX*> vertices;
  // The list is emptied first and refilled with what stays a body. From A, P, B with P a point, A
  // and B go back in order, and P's vertex is added after the loop.
  for (Qe_BodyTag* solid : std::exchange(solids_, {})) {
    // A body whose conversion fails in the kernel gives null here and stays among the solids.
    if (VERTEX* vertex = becomesFreeVertex(solid) ? makeFreeVertex(*entityOf(solid)) : nullptr) {
      vertices.push_back(vertex);
      // The replaced body is not deleted here but handed to the document's owned entities.
      ownedEntities_.push_back(entityOf(solid));
    } else {
      solids_.push_back(solid);
    }
  }
  // From here on a slot of the solids may hold a vertex.
  for (VERTEX* vertex : vertices) AddBody(vertex);
  return KVOR_RESULT_SUCCESS;
}

void Qe_DocumentTag::Find(const KVOROldToNewMapping& mapping,
                          KVOROldToNewMapping::Replacements& replacements) {
  if (baseDocument_) baseDocument_->Find(mapping, replacements);
  for (Groups* groups : {&layers_, &layerFilters_}) {
    for (int index = 0; index < groups->count(); ++index) {
      if (auto* newGroup = static_cast<ZEQGROUP*>(mapping.Get((*groups)[index]))) {
        // The record is a raw allocation that ReplaceItem frees; the empty braces initialise the
        // base class.
        replacements.push_back({this, new GroupReplacement{{}, groups, index, newGroup}});
      }
    }
  }
}

void Qe_DocumentTag::ReplaceItem(const KVOROldToNewMapping::ReplacementData_t& replacement) {
  // Takes ownership, so the record is gone after this call and a replacement can be applied only
  // once.
  const std::unique_ptr<GroupReplacement> record(static_cast<GroupReplacement*>(replacement.data));
  if (record) (*record->groups)[record->index] = record->newGroup;
}

// This document's own slots are complete after ReplaceItem, so only the base document is told; the
// two loss callbacks below likewise just pass the call on.
void Qe_DocumentTag::FinalizeFindReplaceData() {
  if (baseDocument_) baseDocument_->FinalizeFindReplaceData();
}

void Qe_DocumentTag::RetrieveLossCallbackEntities(KVOROldToNewMapping::LossRecords& records) {
  if (baseDocument_) baseDocument_->RetrieveLossCallbackEntities(records);
}

void Qe_DocumentTag::FinalizeLossCallback() {
  if (baseDocument_) baseDocument_->FinalizeLossCallback();
}
