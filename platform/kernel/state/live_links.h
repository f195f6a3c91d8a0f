#pragma once

// Builds with the standard library's assertions on keep a record of the entities that live, and
// assert that no live entity links to a lost one: as the outermost API block of a thread closes
// having lost something, and before lost entities are freed. The check reads the whole model, so
// while a pool pass runs it waits: for the end of the pass, on the thread that ran it, or, where
// that thread has a block open, for the end of its outermost block. Other builds keep nothing.

class ENTITY;

namespace live_links {

#if defined(_GLIBCXX_ASSERTIONS)
inline constexpr bool kChecked = true;
#else
inline constexpr bool kChecked = false;
#endif

void note_made_checked(ENTITY& entity);
void note_ended_checked(const ENTITY& entity);
void assert_none_to_lost_checked();
bool check_owed_checked();
void pass_began_checked();
void pass_ended_checked(bool outsideAnyBlock);

inline void note_made(ENTITY& entity) {
  if constexpr (kChecked) note_made_checked(entity);
}
inline void note_ended(const ENTITY& entity) {
  if constexpr (kChecked) note_ended_checked(entity);
}
/// Aborts, naming the first live entity found to link to a lost one, and the link: at once, or
/// while a pool pass runs, once it has ended.
inline void assert_none_to_lost() {
  if constexpr (kChecked) assert_none_to_lost_checked();
}
/// Whether a check waits for the end of the outermost block of the thread that ran the pass.
inline bool check_owed() {
  if constexpr (kChecked) return check_owed_checked();
  return false;
}
/// A pool pass began or ended on the calling thread. At the end of the last, the check that waited
/// meanwhile runs, unless the thread has a block open.
inline void pass_began() {
  if constexpr (kChecked) pass_began_checked();
}
inline void pass_ended(bool outsideAnyBlock) {
  if constexpr (kChecked) pass_ended_checked(outsideAnyBlock);
}

}  // namespace live_links
