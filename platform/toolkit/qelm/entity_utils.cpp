/*
 * Reports what has become of translated entities. A translate call first builds the identifier of
 * the made entity and links it to its source, if a document provides a rep linker, and then passes
 * the same identifier on in an event; the linking does not depend on anyone listening. A
 * replacement moves the old entity's links to the new one instead, with an undo step for a kernel
 * block that fails.
 */
#include "toolkit/qelm/entity_utils.h"

#include "kernel/state/api_block.h"
#include "kernel/state/entity.h"
#include "kernel/state/entity_list.h"
#include "toolkit/events/events.h"
#include "toolkit/translation/converter.h"

namespace {

/// The linker of the importer's document, else of the running translation's output; may be null.
KVORRepLinker* linkerOf(const KVORRepresentation* importer) {
  KVORDocument* document = importer ? importer->GetDocument() : nullptr;
  // This also covers an importer that has no document. With no translation running either, the
  // result is null and callers skip the linking.
  if (!document && KVORConverter::GetCurrent())
    document = KVORConverter::GetCurrent()->GetOutputDocument();
  return document ? document->GetRepLinker() : nullptr;
}

void fire(KVOREvent::Kind kind, const KVORIdentifier& source, const KVORIdentifier& target) {
  if (ZEQCEventBus::HasListeners())
    ZEQCEventBus::Fire({.kind = kind, .source = source, .target = target});
}

KVORIdentifier link(const KVORIdentifier& source, const KVORRepresentation* importer,
                    const ENTITY* made, std::string_view type, std::string_view className) {
  KVORIdentifier target = KVORQelmEntityUtils::GetLinkerIdentifier(made, type, className);
  if (KVORRepLinker* linker = linkerOf(importer)) linker->AddLink(source, target);
  return target;
}

}  // namespace

ENTITY* KVORQelmEntityUtils::GetExporterEntity(const KVORIdentifier& identifier) {
  // The cast is unchecked, so the identifier must hold a kernel entity and not, say, a source
  // system's object.
  auto* entity = static_cast<ENTITY*>(identifier.GetNativeEntity());
  return entity && !entity->is_lost() ? entity : nullptr;
}

void KVORQelmEntityEventUtil::FireTranslateEntityEvent(const KVORIdentifier& source,
                                                       const KVORRepresentation* importer,
                                                       const ENTITY* made, std::string_view type,
                                                       std::string_view className) {
  fire(KVOREvent::Kind::TranslateEntity, source, link(source, importer, made, type, className));
}

void KVORQelmEntityEventUtil::FireTranslateEntityEvent(const KVORIdentifier& source,
                                                       const KVORRepresentation* importer,
                                                       const ENTITY_LIST& made,
                                                       std::string_view type,
                                                       std::string_view className) {
  // Each entity gets a link and an event of its own, with the same source; an empty list reports
  // nothing.
  for (const ENTITY* entity : made)
    FireTranslateEntityEvent(source, importer, entity, type, className);
}

void KVORQelmEntityEventUtil::FireEndTranslateEntityEvent(const KVORIdentifier& source,
                                                          const KVORRepresentation* importer,
                                                          const ENTITY* made, std::string_view type,
                                                          std::string_view className) {
  KVOREndTranslateEntityEvent::Fire(KVOR_RESULT_SUCCESS, source,
                                    link(source, importer, made, type, className));
}

void KVORQelmEntityEventUtil::FireProcessEntityEvent(const KVORIdentifier& oldEntity,
                                                     const KVORIdentifier& newEntity) {
  if (KVORRepLinker* linker = linkerOf(nullptr)) {
    // A block that fails brings the old entity back, and with it the links that it had.
    const KVORMovedLinks moved = linker->MoveLinks(oldEntity.GetNativeEntity(), newEntity);
    // The lambda can run after this method has returned, so it holds a copy of the moved links. Of
    // the linker it has only the pointer, which must stay valid until then.
    if (!moved.empty()) undo_with_block([linker, moved] { linker->PutBack(moved); });
  }
  // Reached even when there is no linker or no link to move.
  fire(KVOREvent::Kind::ProcessEntity, oldEntity, newEntity);
}
