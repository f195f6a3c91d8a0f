#pragma once

// Builds with the standard library's assertions on keep a record of the entities that live, and
// assert that no live entity links to a lost one: as the outermost API block of a thread closes
// having lost something, and before lost entities are freed. Other builds keep nothing.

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

inline void note_made(ENTITY& entity) {
  if constexpr (kChecked) note_made_checked(entity);
}
inline void note_ended(const ENTITY& entity) {
  if constexpr (kChecked) note_ended_checked(entity);
}
/// Aborts, naming the first live entity found to link to a lost one, and the link. No other thread
/// may be changing entities meanwhile.
inline void assert_none_to_lost() {
  if constexpr (kChecked) assert_none_to_lost_checked();
}

}  // namespace live_links
