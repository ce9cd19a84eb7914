#include "features/common/glue_snack.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {
std::function<void(QWidget *, QString)> &sink() {
  static std::function<void(QWidget *, QString)> s;
  return s;
}
constexpr int shownMs = 4000;
} // namespace

void setGlueSnackSink(std::function<void(QWidget *, QString)> s) { sink() = std::move(s); }

void glueSnack(QWidget *near, const QString &text) {
  if (sink()) {
    sink()(near, text);
    return;
  }
  if (!near) return;
  QWidget *host = near->window();
  delete host->findChild<QLabel *>(u"glueSnack"_s, Qt::FindDirectChildrenOnly);
  auto *snack = new QLabel(text, host);
  snack->setObjectName(u"glueSnack"_s);
  snack->setWordWrap(true);
  snack->setStyleSheet(u"background:#1F2937;color:white;padding:12px 16px;border-radius:8px;"_s);
  snack->setMaximumWidth(qMax(200, host->width() - 32));
  snack->adjustSize();
  snack->move((host->width() - snack->width()) / 2, host->height() - snack->height() - 16);
  snack->show();
  snack->raise();
  QTimer::singleShot(shownMs, snack, &QObject::deleteLater);
}

} // namespace kavrel
