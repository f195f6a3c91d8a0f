#pragma once

#include <vector>

class ENTITY;

/// The record of the entities that all threads make. It is started and stopped while no other
/// thread is at work, and no entity is freed in between.
namespace births {

/// False when the record is already being kept.
bool start();
std::vector<ENTITY*> stop();
bool recording();

void note(ENTITY& entity);
/// For an entity whose constructor has thrown.
void forget(const ENTITY& entity);

}  // namespace births
