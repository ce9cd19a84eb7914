/*
 * Builds the thin progress bar for loads that a screen runs itself.
 */
#include "features/academics/academics_kit.h"

#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_theme.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>

namespace kavrel::academics {

QProgressBar *loadingBar(QWidget *parent, const QString &name) {
  auto *bar = new QProgressBar(parent);
  bar->setObjectName(name);
  bar->setProperty("loading", true);
  // Equal limits put a QProgressBar in its busy state, which suits a load of unknown length.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  bar->setAccessibleName(u"Loading"_s);
  return bar;
}

} // namespace kavrel::academics
