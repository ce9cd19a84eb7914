/*
 * Builds a tool button with an icon and no visible text, so the tooltip and accessible name carry
 * its meaning; InstantPopup opens the menu on press.
 */
#include "features/common/more_button.h"

#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QToolButton>

namespace kavrel {

using namespace Qt::StringLiterals;

QToolButton *kvMoreButton(const QString &name, QWidget *parent) {
  auto *more = new QToolButton(parent);
  more->setObjectName(name);
  more->setIcon(kvKeyIcon(u"more"_s, kvColor(Kv::ink)));
  more->setToolTip(u"More"_s);
  more->setAccessibleName(u"More"_s);
  more->setPopupMode(QToolButton::InstantPopup);
  return more;
}

} // namespace kavrel
