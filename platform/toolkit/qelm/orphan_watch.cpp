/*
 * Ties the recording of new entities to a set of the documents that may hold them. `Start` begins
 * the recording and enters the two documents, and `Include` and `Exclude` keep the set up to date
 * while it runs. The destructor ends the recording and hands the new entities, with the roots of
 * the documents still in the set, to `lose_orphans`.
 */
#include "toolkit/qelm/orphan_watch.h"

#include <mutex>
#include <set>

#include "kernel/edits/orphans.h"
#include "kernel/state/births.h"
#include "toolkit/qelm/qelm_document.h"

namespace {

std::mutex documentsMutex;
std::set<KVORDocument*> documents;

std::vector<ENTITY*> takeRoots() {
  const std::lock_guard lock(documentsMutex);
  std::vector<ENTITY*> roots;
  // The exchange empties the set, so the next watch doesn't begin with documents of this one.
  for (KVORDocument* document : std::exchange(documents, {})) {
    if (const ENTITY_LIST* entities = KVORQelmDocument::GetRootEntities(document)) {
      for (ENTITY* entity : *entities) roots.push_back(entity);
    }
  }
  return roots;
}

}  // namespace

std::unique_ptr<KVORQelmOrphanWatch> KVORQelmOrphanWatch::Start(KVORDocument* input,
                                                                KVORDocument* output) {
  // When recording is already under way the result is null, yet both documents are still included
  // below and so join the outer watch.
  std::unique_ptr<KVORQelmOrphanWatch> watch(births::start() ? new KVORQelmOrphanWatch : nullptr);
  Include(input);
  Include(output);
  return watch;
}

KVORQelmOrphanWatch::~KVORQelmOrphanWatch() {
  const std::vector<ENTITY*> made = births::stop();
  lose_orphans(made, takeRoots());
}

void KVORQelmOrphanWatch::Include(KVORDocument* document) {
  if (!document || !births::recording()) return;
  const std::lock_guard lock(documentsMutex);
  documents.insert(document);
}

void KVORQelmOrphanWatch::Exclude(KVORDocument* document) {
  if (!births::recording()) return;
  const std::lock_guard lock(documentsMutex);
  // A document has to leave before it is destroyed, as `takeRoots` calls into each one in the set.
  documents.erase(document);
}
