/*
 * Builds the small labels and buttons of the student screens, empties layouts, and turns failed
 * writes into text for the user. closeOnceStored() ties the last part together: it awaits a write,
 * gets the reason for a failure from currentFailure(), and either closes the sheet or shows a
 * snack.
 */
#include "features/students/ui_bits.h"

#include "core/net/api_error.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace kavrel::students {

using namespace Qt::StringLiterals;

// Empties the layout but keeps the layout itself for refilling. A nested layout is its own layout
// item, so it is cleared first and then freed by the delete below.
void clearBox(QLayout *box) {
  if (!box) return;
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *w = item->widget()) {
      w->hide();
      w->setParent(nullptr); // gone from the screen at once; deleted once the event in hand is done
      w->deleteLater();
    }
    if (QLayout *inner = item->layout()) clearBox(inner);
    delete item;
  }
}

QLabel *textLabel(const QString &text, double size, int weight, Argb color, bool wrap) {
  auto *l = new QLabel;
  // Plain format makes a name such as <b>Ann</b> appear as typed instead of being read as markup.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(kvFont(size, weight));
  setTextColor(l, color);
  l->setWordWrap(wrap);
  return l;
}

QToolButton *iconButton(const QString &iconKey, const QString &tip, const QString &objectName) {
  auto *b = new QToolButton;
  b->setObjectName(objectName);
  b->setIcon(kvKeyIcon(iconKey, kvColor(Kv::secondary)));
  b->setIconSize({20, 20});
  b->setToolTip(plainToolTip(tip));
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QPushButton *textButton(const QString &label, const QString &objectName, const QString &kind) {
  auto *b = new QPushButton(label);
  b->setObjectName(objectName);
  b->setProperty("kind", kind);
  b->setAccessibleName(label);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// A missing last name or section is written as null, so all five keys are present in the result.
Json studentJson(const StudentRecord &s) {
  Json j = Json::object();
  j["id"] = ss(s.id);
  j["admission_no"] = ss(s.admissionNo);
  j["first_name"] = ss(s.firstName);
  j["last_name"] = s.lastName ? Json(ss(*s.lastName)) : Json(nullptr);
  j["section_id"] = s.sectionId ? Json(ss(*s.sectionId)) : Json(nullptr);
  return j;
}

// Rethrows to find the type, so call it only inside a catch block: with no exception in flight,
// throw ends the program.
QString currentFailure() {
  try {
    throw;
  } catch (const ApiError &e) {
    return e.message;
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return u"Something went wrong."_s;
  }
}

QCoro::Task<bool> closeOnceStored(BottomSheet *sheet, QCoro::Task<Json> write, QString lead) {
  // The sheet may be destroyed during the wait. In that case nothing is shown, and the result
  // still tells whether the write succeeded.
  QPointer<BottomSheet> self(sheet);
  std::optional<QString> failure;
  try {
    co_await std::move(write);
  } catch (...) {
    failure = currentFailure();
  }
  if (!self) co_return !failure;
  if (failure) {
    showSnack(self, lead + *failure);
    co_return false;
  }
  self->finishWith(true);
  co_return true;
}

} // namespace kavrel::students
