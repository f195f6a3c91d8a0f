#pragma once

#include <string>
#include "kernel/math/vector.h"

#include "kernel/queries/boxes.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "toolkit/events/events.h"

/// While it lives, notes the faces that the body loses; when it ends, says how many and why, once
/// the block around it keeps the removal. It names the body by the faces that are left.
class [[nodiscard]] RemovedFacesReport {
 public:
  RemovedFacesReport(const Qe_BodyTag* body, const char* why)
      : body_(body ? entityOf(body) : nullptr), why_(why), before_(faceCount()) {}
  RemovedFacesReport(const RemovedFacesReport&) = delete;
  RemovedFacesReport& operator=(const RemovedFacesReport&) = delete;
  ~RemovedFacesReport() {
    const int left = faceCount(), removed = before_ - left;
    if (removed <= 0) return;
    const std::string why = why_;
    if (left == 0) {
      // Healing then names the body where it was, as it takes it out.
      after_block([removed, why] {
        KVORWarningEvent::Fire("%d FACE[s] removed in healing, the last of their BODY: %s", removed,
                               why.c_str());
      });
      return;
    }
    const ZEQposition at = get_body_box(body_).mid();
    after_block([removed, at, why] {
      KVORWarningEvent::Fire("%d FACE[s] of the BODY near (%g, %g, %g) removed in healing: %s",
                             removed, at.x, at.y, at.z, why.c_str());
    });
  }

 private:
  int faceCount() const {
    return body_ && !body_->is_lost() ? static_cast<int>(facesOf(body_).size()) : 0;
  }

  const BODY* body_;
  const char* why_;
  int before_;
};
