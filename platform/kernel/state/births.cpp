/*
 * Gathers, while a record is kept, the address of each new entity in a page owned by the thread
 * that made it; stopping joins the pages into one list and empties them. The mutex guards the list
 * of pages, not what they hold.
 */
#include "kernel/state/births.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

using Page = std::vector<ENTITY*>;

std::atomic<bool> keeping = false;
std::mutex pagesMutex;
/// A page for each thread, so that making an entity takes no lock.
std::vector<std::shared_ptr<Page>> pages;

Page& ownPage() {
  static thread_local const std::shared_ptr<Page> page = [] {
    const std::lock_guard lock(pagesMutex);
    return pages.emplace_back(std::make_shared<Page>());
  }();
  return *page;
}

}  // namespace

bool births::start() { return !keeping.exchange(true); }

bool births::recording() { return keeping.load(std::memory_order_relaxed); }

std::vector<ENTITY*> births::stop() {
  keeping = false;
  const std::lock_guard lock(pagesMutex);
  std::vector<ENTITY*> all;
  for (const std::shared_ptr<Page>& page : pages) {
    all.insert(all.end(), page->begin(), page->end());
    *page = Page();
  }
  // A count of one means that the thread sharing the page has ended; a living thread's page stays
  // for its next record.
  std::erase_if(pages, [](const auto& page) { return page.use_count() == 1; });
  return all;
}

void births::note(ENTITY& entity) {
  if (recording()) ownPage().push_back(&entity);
}

void births::forget(const ENTITY& entity) {
  if (recording()) std::erase(ownPage(), &entity);
}
