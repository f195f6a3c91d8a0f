#pragma once

#include <unordered_map>

#include "KVORFlatQelmAssemblyImporter.h"
#include "kernel/math/transf.h"
#include "toolkit/translation/properties.h"

class BODY;

/// Places one instance of a definition's entities.
class KVORQelmInstance {
 public:
  /// What the source says of the component.
  struct Description {
    KVORIdentifier component;
    /// The assemblies in which its entities may have aliases.
    KVORIdentifiers aliasContexts;
    ZEQtransf placement;
    /// With the definition's name, and as the source has it.
    KVORString name, ownName;
    bool isAssembly = false;
    std::optional<KVORColor> color;
    bool shown = true;
  };

  /// With `copy` the definition's entities stay as they are.
  KVORQelmInstance(const Description& description, bool copy, KVORAttributeExporter* attributes,
                   const ENTITY_LIST& selectionSets,
                   KVORFlatQelmAssemblyImporter::PendingMembers& pending)
      : description_(description),
        copy_(copy),
        attributes_(attributes),
        selectionSets_(selectionSets),
        pending_(pending) {}

  /// The instance's root entities; none unless a body could be placed.
  ENTITY_LIST Place(const ENTITY_LIST& definition);

 private:
  void PlaceBody(BODY& body);
  void PlacePointOrSystem(ENTITY& entity);
  /// Null for a collection that no instance lists.
  ENTITY* PlaceCollection(ZEQCOLLECTION& collection);
  ZEQCOLLECTION* PlaceInstanceBodies(ZEQCOLLECTION& feature);
  ENTITY* PlaceFeatureMember(ENTITY& member);
  ZEQCOLLECTION* CopyInstanceCollection(const ZEQCOLLECTION& collection) const;

  void ApplyAppearance(BODY& body) const;
  void TransferInstanceAliases(BODY& body, const KVORIdentifier& context) const;
  void TransferAliases(ENTITY& entity, const KVORIdentifier& context) const;
  /// The entity itself, or with `copy_` a copy that has joined the entity's layers and selection
  /// sets.
  ENTITY* InstanceOf(ENTITY& entity) const;
  /// What stands for a definition's entity in this instance.
  ENTITY* PlacedFor(ENTITY* entity) const;

  const Description& description_;
  bool copy_;
  KVORAttributeExporter* attributes_;
  const ENTITY_LIST& selectionSets_;
  KVORFlatQelmAssemblyImporter::PendingMembers& pending_;
  std::unordered_map<const ENTITY*, ENTITY*> placed_;
};
