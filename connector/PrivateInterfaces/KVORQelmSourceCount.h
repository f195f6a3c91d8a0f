#pragma once

#include "toolkit/base/result.h"

/// What a count query of a source answers, `arguments` first: 0 when the query fails, whatever
/// it wrote.
template <class Source, class... Parameters, class... Arguments>
int countFrom(Source& source, KVORResult (Source::*query)(Parameters...),
              const Arguments&... arguments) {
  int count = 0;
  return (source.*query)(arguments..., count).IsSuccess() ? count : 0;
}
