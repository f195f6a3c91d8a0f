#pragma once

#include <stdexcept>

#include "model/model.h"

class KVORBRepExporter;

namespace model {

/// The exporter failed a query, or holds something that a model cannot.
class CaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads the bodies of any B-rep exporter, through the toolkit's interfaces alone. Pcurves are left
/// out. Throws `CaptureError`.
Model capture(KVORBRepExporter& source);

}  // namespace model
