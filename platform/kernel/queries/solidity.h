#pragma once

#include "kernel/state/outcome.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class SHELL;

/// Whether the shell has faces, all single-sided, and neither wires nor free edges.
bool is_solid_shell(const SHELL* shell);
/// Whether it is a body that has shells, all of them solid.
bool is_closed_solid_body(const ENTITY* entity);

enum shell_external { shell_void = 0, shell_outer = 1, shell_unknown = 2 };

/// By the sign of the enclosed volume; unknown for a shell that encloses none.
outcome api_shell_external(const SHELL* shell, shell_external& answer);

/// Lists the edges with more than two coedges, and the vertices where several fans of faces meet,
/// a wire meets a face, or more than two wire edges meet.
outcome api_manifold_class(const ENTITY* entity, ENTITY_LIST& edges, ENTITY_LIST& vertices);
