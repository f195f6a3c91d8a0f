#pragma once

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

class BODY;

// Cleaning spares an edge or a vertex that has a NO_MERGE_ATTRIB.

/// Removes the entity's edges that dangle in a face or lie between two faces on one surface, but
/// for seams; then its vertices between two edges on one curve. Under the option
/// "merge_spline_vertex", two splines that meet tangentially become one as well.
outcome api_clean_entity(ENTITY* entity);
outcome api_clean_body(BODY* body);
/// Removes those of the listed edges that have both sides in one loop and are no seams, splitting
/// the loop where needed.
outcome api_clean_list_of_entities(const ENTITY_LIST& edges);
/// Takes the marks off the listed entities.
outcome api_remove_no_merge_attrib(const ENTITY_LIST& entities);
