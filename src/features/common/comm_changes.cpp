/*
 * Counts changes in one shared object and signals each new count.
 */
#include "features/common/comm_changes.h"

namespace kavrel {

CommChanges &CommChanges::instance() {
  static CommChanges changes;
  return changes;
}

void CommChanges::bump() {
  ++value_;
  Q_EMIT changed(value_);
}

} // namespace kavrel
