/*
 * Sends each message to one process-wide replaceable function when it is set, and otherwise to the
 * shared snack bar, so a caller works the same either way.
 */
#include "features/common/glue_snack.h"

#include "features/common/snack.h"

#include <QWidget>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
std::function<void(QWidget *, QString)> &sink() {
  static std::function<void(QWidget *, QString)> s;
  return s;
}
} // namespace

void setGlueSnackSink(std::function<void(QWidget *, QString)> s) { sink() = std::move(s); }

void glueSnack(QWidget *near, const QString &text) {
  if (sink()) {
    sink()(near, text);
    return;
  }
  showSnack(near, text);
}

} // namespace kavrel
