/*
 * Builds the buttons, the status pill and the scrolling page that the HR screens share. The
 * widgets and layouts come back without a parent, so the caller must place them in its own layout,
 * which then owns them.
 */
#include "features/hr/hr_kit.h"

#include "core/values/kv.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/hr/leave_rules.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::hr {

QPushButton *hrButton(const QString &label, const QString &iconKey, const QString &name, bool filled) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", filled ? u"filled"_s : u"outlined"_s);
  b->setIcon(kvKeyIcon(iconKey, kvColor(filled ? Kv::white : Kv::brand)));
  b->setAccessibleName(label);
  return b;
}

// The match is exact and case-sensitive, and the tone comes from the status alone: "cancelled"
// with no label reads "Cancelled" in amber, and a label changes the words but not the colour.
QWidget *leavePill(const QString &status, const std::optional<QString> &label) {
  const KvTone tone = status == u"approved"   ? KvTone::ok
                      : status == u"rejected" ? KvTone::danger
                                              : KvTone::warn;
  auto *chip = new KvChip(label ? *label : capFirst(status), tone);
  chip->setObjectName(u"leavePill"_s);
  chip->setAccessibleName(label ? *label : capFirst(status));
  return chip;
}

QPushButton *hrDangerButton(const QString &label, const QString &name) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"outlined"_s);
  b->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(kvCss(Kv::danger)));
  b->setAccessibleName(label);
  return b;
}

// Both click handlers hold their own copy of `decide`, so the callback may outlive the caller's
// variable, though not what it captures by reference.
QHBoxLayout *leaveDecisionButtons(bool enabled, std::function<void(const QString &)> decide,
                                  const QString &approveLabel) {
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  auto *reject = hrDangerButton(u"Reject"_s, u"rejectLeave"_s);
  auto *approve = new QPushButton(approveLabel);
  approve->setObjectName(u"approveLeave"_s);
  approve->setProperty("kind", u"filled"_s);
  // Reject comes first; the equal stretch of 1 shares the row evenly.
  for (QPushButton *b : {reject, approve})
    b->setEnabled(enabled), buttons->addWidget(b, 1);
  QObject::connect(reject, &QPushButton::clicked, reject, [decide] { decide(u"rejected"_s); });
  QObject::connect(approve, &QPushButton::clicked, approve, [decide] { decide(u"approved"_s); });
  return buttons;
}

// The stretch after `rows` keeps a short list at the top of the page.
QWidget *listPage(QVBoxLayout *&rows, const QList<QWidget *> &above) {
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  for (QWidget *w : above) col->addWidget(w);
  rows = new QVBoxLayout;
  rows->setSpacing(0);
  col->addLayout(rows);
  col->addStretch(1);
  return readableScroll(page, 880);
}

} // namespace kavrel::hr
