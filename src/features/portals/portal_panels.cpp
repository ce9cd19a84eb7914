/*
 * Builds small widgets that the family screens put together: wrapped plain-text labels, the row of
 * a class period, and the marks beside a child. The functions share no state and each call makes a
 * new widget without a parent, so the caller must place it in a layout or otherwise take
 * ownership. Colours and fonts come from the theme helpers.
 */
#include "features/portals/portal_panels.h"

#include "features/portals/home_rules.h"
#include "core/values/field_read.h"

#include "core/values/platform_format.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {

QWidget *iconBox(const char16_t *key) { return new PlatformIconBox(QString::fromUtf16(key), 20); }

} // namespace

// Wrapping lets a long text grow downwards instead of widening its layout. The transparent
// background lets the fill of a surrounding box show through.
QLabel *plainLabel(const QString &text, double size, int weight, unsigned color) {
  auto *l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  l->setStyleSheet(u"color: %1; background: transparent;"_s.arg(kvCss(Argb(color))));
  return l;
}

// The subject and the teacher are each looked up under two keys, the short one first. A period
// with neither subject key is titled "Class", while a missing teacher just leaves the subtitle
// empty.
QWidget *scheduleRow(const Json &period) {
  QString subject = fieldText(period, "subject");
  if (subject.isEmpty()) subject = fieldText(period, "subject_name");
  if (subject.isEmpty()) subject = u"Class"_s;
  QString teacher = fieldText(period, "teacher");
  if (teacher.isEmpty()) teacher = fieldText(period, "teacher_name");
  return new PlatformRow({.title = subject,
                          .subtitle = teacher,
                          .trailing = platformFigure(hhmm(fieldText(period, "start_time"))),
                          .leading = iconBox(u"clock")});
}

QWidget *chevronMark() {
  auto *l = new QLabel;
  l->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 18, 2.0));
  l->setFixedSize(18, 18);
  return l;
}

QWidget *personMark(bool filled) {
  auto *l = new QLabel;
  l->setObjectName(filled ? u"activeChildMark"_s : u"childMark"_s);
  // The corner radius of 18 below is half of this 36 pixel side, which makes the mark a circle.
  // Change the two together.
  l->setFixedSize(36, 36);
  l->setAlignment(Qt::AlignCenter);
  l->setPixmap(kvKeyPixmap(u"user"_s, filled ? QColor(Qt::white) : QColor::fromRgba(Kv::brand), 20, 2.0));
  l->setStyleSheet(filled ? u"background: %1; border-radius: 18px;"_s.arg(kvCss(Kv::brand))
                          : u"background: white; border: 1.5px solid %1; border-radius: 18px;"_s.arg(kvCss(Kv::brand)));
  return l;
}

} // namespace kavrel::portals
