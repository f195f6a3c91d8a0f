/*
 * Copies a source document's notes, user properties, material and validation measures into kernel
 * collections. Notes and user properties take the same path: a table of member-function pointers
 * tells one shared routine which queries to call, and each set becomes a collection of property
 * collections. Material and validation data go to a single extra collection instead, which is made
 * the first time one of them has something to store.
 */
#include "KVORQelmDocFeatureImporter.h"
#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "source_features.h"
#include "toolkit/qelm/attrib_transfer.h"

namespace {

using Attribs = Qe_AttribTransfer;
using Source = KVORDocumentFeatureExporter;
using Id = KVORIdentifier;

/// The queries for one kind of named set of properties.
struct PropertySetQueries {
  // The six signatures all differ, so a query put in the wrong slot does not compile.
  KVORResult (Source::*countSets)(int&);
  KVORResult (Source::*setAt)(int, Id&);
  KVORResult (Source::*nameOf)(const Id&, KVORString&);
  KVORResult (Source::*countProperties)(const Id&, int&);
  KVORResult (Source::*propertyAt)(const Id&, int, Id&);
  KVORResult (Source::*read)(const Id&, KVORProperty&);
};

/// A collection that holds a collection for each property; null when there is none.
ZEQCOLLECTION* makePropertySet(Source& source, const PropertySetQueries& queries, const Id& set) {
  const KVORIdentifiers properties =
      featuresOf(source, queries.countProperties, queries.propertyAt, set);
  if (properties.empty()) return nullptr;

  auto* made = new ZEQCOLLECTION;
  for (const Id& id : properties) {
    KVORProperty property;
    (source.*queries.read)(id, property);
    made->add_ent(Attribs::MakePropertyCollection(property));
  }
  KVORString name;
  (source.*queries.nameOf)(set, name);
  Attribs::setLabel(made, name);
  Attribs::setGroupType(made, Attribs::KVORQelmGroupType::Properties);
  return made;
}

void importPropertySets(Source& source, const PropertySetQueries& queries, ENTITY_LIST& made) {
  for (const Id& set : featuresOf(source, queries.countSets, queries.setAt)) {
    // Each set is built in a block of its own, which keeps the kernel work of one set apart from
    // the next.
    apiBlock([&] { made.add(makePropertySet(source, queries, set)); });
  }
}

}  // namespace

void KVORQelmDocFeatureImporter::ImportNotes(Source& source) {
  importPropertySets(source,
                     {&Source::GetNumberOfNotes, &Source::GetIthNote, &Source::GetNameOfNote,
                      &Source::GetNumberOfParametersInNote, &Source::GetIthParameterFromNote,
                      &Source::GetParameterInfo},
                     notes_);
}

void KVORQelmDocFeatureImporter::ImportUserProperties(Source& source) {
  importPropertySets(source,
                     {&Source::GetNumberOfUserProperties, &Source::GetIthUserProperties,
                      &Source::GetNameOfUserProperties, &Source::GetNumberOfUserProperty,
                      &Source::GetIthUserProperty, &Source::GetUserPropertyInfo},
                     userProperties_);
}

void KVORQelmDocFeatureImporter::ImportMaterial(Source& source) {
  const auto parameters = featuresOf(source, &Source::GetNumberOfMaterialPropertyParams,
                                     &Source::GetIthMaterialPropertyParam);
  // Leaving here, before ExtraCollection is called, keeps a document without material from getting
  // an empty extra collection.
  if (parameters.empty()) return;
  if (ENTITY* material = Attribs::GetMaterialPropertiesFromIdentifiers(parameters, &source))
    api_add_to_collection(material, ExtraCollection());
}

void KVORQelmDocFeatureImporter::ImportValidationProperties(Source& source) {
  KVORValidationProperties measures;
  if (source.GetValidationProperties(measures).IsFailure()) return;
  // One usable measure is enough. With volume 0 and area 12 the properties are still stored; with
  // all three at 0 only a centroid gets them stored.
  if (measures.volume > 0 || measures.area > 0 || measures.length > 0 || measures.centroid) {
    Attribs::SetValidationProperties(ExtraCollection(), measures, unitScaleOf(source));
  }
}

// Makes the collection on the first call and returns the same one afterwards, so the group type is
// set once. Call it only when there is something to add.
ZEQCOLLECTION* KVORQelmDocFeatureImporter::ExtraCollection() {
  if (!extra_) {
    extra_ = new ZEQCOLLECTION;
    Attribs::setGroupType(extra_, Attribs::KVORQelmGroupType::Extra);
  }
  return extra_;
}
