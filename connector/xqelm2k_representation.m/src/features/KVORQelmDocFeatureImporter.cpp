/*
 * Brings the document features of a source representation into a kernel document. Import scans the
 * target's existing groups, then makes coordinate systems, selection sets, layer filters and
 * associative groups as the options allow, linking members to the entities already made from them.
 * The bodies therefore have to be translated before Import runs. The results collect in lists that
 * `Features` joins; PostProcess hands these to the document, and the destructor deletes those the
 * document does not hold.
 */
#include "KVORQelmDocFeatureImporter.h"

#include "KVORQeWCS.h"
#include "KVORQelmAttributeExporter.h"
#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/body.h"
#include "kernel/topology/delete.h"
#include "qe_factory.h"
#include "qe_value_types.h"
#include "source_features.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"

namespace {

using Attribs = Qe_AttribTransfer;

/// A coordinate system is placed in target units, and is not scaled itself.
ZEQtransf placementOf(const std::array<double, 12>& v, double unitScale) {
  // The first nine values are three triples of axes, and the last three the origin. With a
  // `unitScale` of 10 an origin of (1, 2, 3) goes to (10, 20, 30), while the axes stay as they
  // came.
  const KVORAffine3D axes({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
  return Qe_Morph(KVORMorph3D(axes, KVORPoint3D(v[9], v[10], v[11]) * unitScale));
}

}  // namespace

std::uint32_t KVORCreateQelmDocFeatureImporter(KVORDocument* document, void** made) {
  return createRepresentation<KVORQelmDocFeatureImporter>(document, made);
}

KVORQelmDocFeatureImporter::~KVORQelmDocFeatureImporter() {
  // Empties the groups that `Select` met while looking for separated pieces. They are not part of
  // Features, so the loop below does not touch them.
  for (ENTITY* group : separatedBodyGroups_) static_cast<ZEQGROUP*>(group)->clear();

  // A translation that was cut short has left features that no document owns.
  const ENTITY_LIST* roots = KVORQelmDocument::GetRootEntities(GetDocument());
  for (ENTITY* feature : Features()) {
    // Being among the roots decides, not who made the feature: selection sets that were in the
    // document before the import are in Features too and must survive. Without a root list nothing
    // is deleted.
    if (roots && !roots->contains(feature)) api_del_entity_with_members(feature, *roots);
  }
}

KVORResult KVORQelmDocFeatureImporter::Import(KVORExportRepresentation* representation) {
  auto* source = dynamic_cast<Source*>(representation);
  if (!source) return KVOR_RESULT_FAILURE;
  // Has to come before the imports: it creates `layers_`, which they dereference, and finds the
  // selection sets into which new ones may be merged.
  ScanTargetGroups();
  KVORAttributeExporter* attributes = nullptr;
  // The result is not looked at, so `attributes` may still be null afterwards. That is why the
  // imports take a pointer.
  source->GetAttributeExporter(attributes);

  // Coordinate systems are imported whatever the options say. The counts added up here are those
  // of the source, not of the features that were really made.
  int count = ImportWorkingCoordinateSystems(*source, attributes);
  if (Qe_OptionDoc::TransferSelectionSets.IsOn()) count += ImportSelectionSets(*source, attributes);
  if (Qe_OptionDoc::TransferLayer.IsOn()) count += ImportLayerFilters(*source, attributes);
  if (!Qe_OptionDoc::TranslateGroupAsAssemblies.IsOn()) count += ImportAssociativeGroups(*source);
  // These add nothing to `count`, so a source that has only notes, properties or material is still
  // reported as nothing translated.
  if (Qe_OptionDoc::TransferAttribute.IsOn()) {
    ImportNotes(*source);
    ImportUserProperties(*source);
    ImportMaterial(*source);
    ImportValidationProperties(*source);
  }
  return count > 0 ? KVOR_RESULT_SUCCESS : KVOR_RESULT_NOTHING_TRANSLATED;
}

KVORResult KVORQelmDocFeatureImporter::PostProcess() {
  auto* document = dynamic_cast<KVORQelmDocument*>(GetDocument());
  // `layers_` is unset until Import has run its scan, so this fails if Import was never called or
  // was given a representation of the wrong kind.
  if (!layers_ || !document) return KVOR_RESULT_FAILURE;
  document->AppendNativeEntityList(Features());

  KVORDefaultImporterSummary& summary = InitializeKVORImporterSummary();
  // Includes the selection sets that were already in the target, as the scan puts them in the same
  // list.
  summary.AddItem("Selection Sets", selectionSets_.count());
  summary.AddItem("Layer Filters", filters_.GetNumberOfFilters());
  summary.AddItem("Working Coordinate Systems", coordinateSystems_.count());
  summary.AddItem("Associative Groups", groups_.count());
  return KVOR_RESULT_SUCCESS;
}

// Joins all features into one list, for both PostProcess and the destructor. A new kind of feature
// has to be added here, or it is neither handed to the document nor deleted after a translation
// that was cut short.
ENTITY_LIST KVORQelmDocFeatureImporter::Features() const {
  ENTITY_LIST features = coordinateSystems_;
  features.add(selectionSets_);
  features.add_all(filters_.GetFilters());
  features.add_all(filters_.GetLayers());
  if (layers_) features.add_all(layers_->GetGroups());
  features.add(groups_);
  features.add(notes_);
  features.add(userProperties_);
  features.add(extra_);
  return features;
}

void KVORQelmDocFeatureImporter::ScanTargetGroups() {
  // Replaces the layers of an earlier run, and comes before the test of the roots so that
  // `layers_` is set even for a document without any.
  layers_.emplace();
  const ENTITY_LIST* roots = KVORQelmDocument::GetRootEntities(GetDocument());
  if (!roots) return;
  for (ENTITY* root : *roots) {
    if (Attribs::isSelectionSet(root)) selectionSets_.add(root);
  }
  layers_->AddExistingLayerGroups(*roots);
}

ENTITY* KVORQelmDocFeatureImporter::CreatedFrom(const KVORIdentifier& source) const {
  if (!GetDocument()) return nullptr;
  // A kernel document's exporter links the members of its groups to themselves; what was made of
  // such a member in this document is another target.
  for (const KVORIdentifier& target : GetDocument()->GetRepLinker()->GetTargets(source)) {
    if (target.GetNativeEntity() != source.GetNativeEntity())
      return KVORQelmEntityUtils::GetExporterEntity(target);
  }
  return nullptr;
}

int KVORQelmDocFeatureImporter::ImportWorkingCoordinateSystems(Source& source,
                                                               KVORAttributeExporter* attributes) {
  const auto systems = featuresOf(source, &Source::GetNumberOfWorkingCoordinateSystems,
                                  &Source::GetWorkingCoordinateSystemAt);
  for (const KVORIdentifier& id : systems) {
    apiBlock([&] { ImportWorkingCoordinateSystem(source, id, attributes); });
  }
  return systems.count();
}

void KVORQelmDocFeatureImporter::ImportWorkingCoordinateSystem(Source& source,
                                                               const KVORIdentifier& id,
                                                               KVORAttributeExporter* attributes) {
  std::array<double, 12> values{};
  double scale = 1.0;
  // Tested before the WCS is allocated, so a system that cannot be placed leaves nothing behind.
  // It still counts in the total of the caller.
  if (source.GetTransformFromWorkingCoordinateSystem(id, values, scale).IsFailure()) return;
  auto* wcs = new WCS(placementOf(values, unitScaleOf(source)));
  KVORQelmEntityEventUtil::FireTranslateEntityEvent(
      id, this, wcs, Source::KVORDocumentFeatureTypeWorkingCoordinateSystem, "WCS");

  // The flag is set only if the source can tell it; otherwise the new system gets no state from
  // here.
  if (bool active = false; source.GetStateFromWorkingCoordinateSystem(id, active).IsSuccess())
    tagOf(wcs)->SetActiveState(active);
  const bool withLayer = Qe_OptionDoc::TransferLayer.IsOn();
  Attribs::transferAttributes(wcs, id, attributes, withLayer);
  if (withLayer)
    layers_->AddEntityToLayerGroup(wcs, id, attributes, 0, KVORStringFromInteger(-1), false);
  coordinateSystems_.add(wcs);
}

int KVORQelmDocFeatureImporter::ImportSelectionSets(Source& source,
                                                    KVORAttributeExporter* attributes) {
  const auto sets =
      featuresOf(source, &Source::GetNumberOfSelectionSets, &Source::GetIthSelectionSet);
  // Sets are matched by name, which only the attribute exporter can give, so without one no set is
  // made.
  if (attributes && source.GetDocument()) {
    for (const KVORIdentifier& id : sets) ImportSelectionSet(source, id, *attributes);
  }
  return sets.count();
}

void KVORQelmDocFeatureImporter::ImportSelectionSet(Source& source, const KVORIdentifier& id,
                                                    KVORAttributeExporter& attributes) {
  KVORString name;
  attributes.GetName(id, name);
  bool current = false;
  source.GetSelectionSetState(id, current);

  // A source set joins a target set of the same name. If the target has A and the source has A and
  // B, two sets result, and A holds the members of both.
  ZEQGROUP* set = FindSelectionSet(name);
  if (!set) selectionSets_.add(set = new ZEQGROUP);
  for (const KVORIdentifier& member : featuresOf(source, &Source::GetNoEntitiesForSelectionSet,
                                                 &Source::GetIthEntityFromSelectionSet, id)) {
    // Members from which nothing was made in this document are left out without an error.
    if (ENTITY* entity = CreatedFrom(member)) Select(entity, set);
  }
  Attribs::setGroupType(set, Attribs::KVORQelmGroupType::SelectionSet);
  Attribs::setLabel(set, name);
  // The flag is only ever switched on, so a merged set that was current in the target stays so
  // even if the source set is not.
  if (current) Attribs::setCurrent(set, true);
}

ZEQGROUP* KVORQelmDocFeatureImporter::FindSelectionSet(const KVORString& name) const {
  KVORQelmAttributeExporter attributes;
  for (ENTITY* set : selectionSets_) {
    KVORString known;
    const bool isNamed =
        attributes.GetName(KVORQelmEntityUtils::GetExporterIdentifier(set), known).IsSuccess();
    // The first set with the name wins, and a set whose name cannot be read never matches. The
    // cast holds because the list gets only scanned selection sets and new ZEQGROUPs.
    if (isNamed && known == name) return static_cast<ZEQGROUP*>(set);
  }
  return nullptr;
}

/// A body that healing has separated is selected with all its pieces.
void KVORQelmDocFeatureImporter::Select(ENTITY* entity, ZEQGROUP* set) {
  ENTITY_LIST groups, pieces;
  api_ct_return_groups(entity, groups);
  for (ENTITY* group : groups) {
    // The entity may be in other groups too, such as layers or sets; their members must not be
    // pulled into the selection.
    if (!Attribs::IsAttribPresent(group, "ATTRIB_XQELM_SEPARATED_BODIES")) continue;
    // Remembered so that the destructor can empty the group once the import is over. It must stay
    // filled until then, since another set may select the same body.
    separatedBodyGroups_.add(group);
    pieces.add(static_cast<ZEQGROUP*>(group)->members());
  }
  // The entity is added in any case, so one that was never separated is selected alone. If a body
  // was split into P1, P2 and P3 and the source names P1, all three enter the set.
  pieces.add(entity);
  for (ENTITY* piece : pieces) api_ct_add_to_group(piece, set);
}

int KVORQelmDocFeatureImporter::ImportLayerFilters(Source& source,
                                                   KVORAttributeExporter* attributes) {
  // Both calls dereference `layers_`, so ScanTargetGroups must have run.
  filters_.ImportLayerFilters(source, attributes, *layers_);
  filters_.FillAllLayersFilter(*layers_);
  return filters_.GetNumberOfFilters();
}

int KVORQelmDocFeatureImporter::ImportAssociativeGroups(Source& source) {
  const auto groups = featuresOf(source, &Source::GetNumberOfGroups, &Source::GetIthGroup);
  if (!source.GetDocument()) return groups.count();
  for (const KVORIdentifier& id : groups) {
    // Each top group starts with an empty path, so a group that is also nested in another one is
    // still made in its own right.
    VOID_LIST entered;
    apiBlock([&] { groups_.add(MakeGroupCollection(source, id, entered)); });
  }
  return groups.count();
}

// Builds the collection for a group and, by recursion, for the groups inside it. `entered` holds
// the groups on the way from the top group down to this one. Gives null for a group already on
// that way and for one of which no member was made.
ZEQCOLLECTION* KVORQelmDocFeatureImporter::MakeGroupCollection(Source& source,
                                                               const KVORIdentifier& group,
                                                               VOID_LIST& entered) {
  // Stops a cycle. If A holds B and B holds A, the inner A gives null here instead of recursing
  // without end, and the other members of both are kept.
  if (entered.lookup(group.GetNativeEntity()) >= 0) return nullptr;
  entered.add(group.GetNativeEntity());
  ENTITY_LIST members;
  for (const KVORIdentifier& member :
       featuresOf(source, &Source::GetNoEntitiesInGroup, &Source::GetIthEntityFromGroup, group)) {
    members.add(source.IsGroup(member) ? MakeGroupCollection(source, member, entered)
                                       : CreatedFrom(member));
  }
  // Leaving the group takes it off the path, so two sibling groups may both hold it. It must
  // happen before the return for an empty group, or that group would stay on the path.
  entered.remove(group.GetNativeEntity());
  if (members.empty()) return nullptr;

  // Allocated only once there are members, so an empty group leaves no collection behind.
  auto* collection = new ZEQCOLLECTION;
  for (ENTITY* member : members) collection->add_ent(member);
  return collection;
}
