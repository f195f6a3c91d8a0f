#pragma once

#include "kernel/state/history.h"

/// Makes a work item's history, and its pass's state, the calling thread's own for a scope.
using KVORQelmHistoryGuard = history_scope;
