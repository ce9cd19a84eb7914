#include "features/attendance/correction_parts.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::attendance {

namespace {

KvTone toneOfStatus(const QString &status) {
  if (status == u"present") return KvTone::ok;
  if (status == u"late") return KvTone::warn;
  if (status == u"absent") return KvTone::danger;
  return KvTone::neutral;
}

} // namespace

namespace corrections {

QLabel *errorLine(QWidget *parent, const QString &name) {
  QLabel *l = plainLabel({}, 12, 500, Kv::danger, parent);
  l->setObjectName(name);
  l->hide();
  return l;
}

QPushButton *outlinedButton(const QString &icon, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(parent);
  b->setObjectName(name);
  b->setProperty("kind", u"outlined"_s);
  b->setIcon(kvKeyIcon(icon, kvColor(Kv::brand)));
  b->setMinimumHeight(40);
  return b;
}

QLabel *fieldCaption(const QString &text, QWidget *parent) { return plainLabel(text, 13, 600, Kv::secondary, parent); }

void clearColumn(QWidget *box) {
  for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) w->deleteLater();
}

// "2025-03-04T10:15:00" -> "2025-03-04 10:15"; nothing when shorter than a minute's stamp.
QString stampMinute(const QString &createdAt) {
  if (createdAt.size() < 16) return {};
  QString s = createdAt.left(16);
  if (s.at(10) == u' ') s[10] = u'T';
  const QDateTime at = QDateTime::fromString(s, u"yyyy-MM-ddTHH:mm"_s);
  return at.isValid() ? dayTimeText(at) : QString();
}

void putErrors(const std::map<QString, QString> &errors, const std::map<QString, QLabel *> &labels) {
  for (const auto &[key, label] : labels) {
    auto it = errors.find(key);
    label->setText(it == errors.end() ? QString() : it->second);
    label->setVisible(it != errors.end());
  }
}

// The "Currently marked" line: a prompt, a reading, a badge, or a read that failed.
void putCurrent(MarkRead state, bool chosen, const QString &prompt, const QString &current, QLabel *text,
                QBoxLayout *slot, QWidget *&badge, QPushButton *retry) {
  if (badge) {
    badge->deleteLater();
    badge = nullptr;
  }
  retry->setVisible(chosen && state == MarkRead::failed);
  if (!chosen) {
    text->setText(u"Currently marked  "_s + prompt);
  } else if (state == MarkRead::loading || state == MarkRead::none) {
    text->setText(u"Currently marked  …"_s);
  } else if (state == MarkRead::failed) {
    text->setText(u"Currently marked  — couldn't read the current mark."_s);
  } else {
    text->setText(u"Currently marked  "_s);
    badge = markBadge(current, {}, text->parentWidget());
    badge->setObjectName(u"currentBadge"_s);
    slot->insertWidget(1, badge);
  }
}

CurrentRow currentRow(QWidget *parent, std::function<void()> onRetry) {
  auto *row = new QWidget(parent);
  auto *slot = new QHBoxLayout(row);
  slot->setContentsMargins(0, 4, 0, 4);
  slot->setSpacing(6);
  QLabel *text = plainLabel({}, 13.5, 500, Kv::ink, row);
  text->setObjectName(u"currentMark"_s);
  text->setWordWrap(false);
  slot->addWidget(text);
  auto *retry = new QPushButton(u"Try again"_s, row);
  retry->setObjectName(u"retryMark"_s);
  retry->setProperty("kind", u"text"_s);
  retry->hide();
  QObject::connect(retry, &QPushButton::clicked, row, std::move(onRetry));
  slot->addWidget(retry);
  slot->addStretch(1);
  return {row, text, slot, retry};
}

// A card over an empty column the log fills; its title label is handed back.
KvCard *logCard(const QString &title, const QString &name, QWidget *&box, QWidget *parent) {
  auto *pane = new QWidget(parent);
  auto *col = new QVBoxLayout(pane);
  col->setContentsMargins(0, 0, 0, 0);
  box = new QWidget(pane);
  box->setObjectName(name);
  (new QVBoxLayout(box))->setContentsMargins(0, 0, 0, 0);
  col->addWidget(box);
  return new KvCard(pane, title, {14, 14, 14, 14}, parent);
}

QVBoxLayout *restartLog(QWidget *box, QLabel *title, const QString &titleText, qsizetype rows, bool loading,
                        const QString &none) {
  title->setText(titleText + u" · "_s + QString::number(rows));
  clearColumn(box);
  auto *col = static_cast<QVBoxLayout *>(box->layout());
  if (rows > 0) return col;
  QLabel *said = plainLabel(loading ? u"Loading…"_s : none, 13, 400, Kv::muted, box);
  said->setObjectName(u"logEmpty"_s);
  col->addWidget(said);
  return nullptr;
}

QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setProperty("kind", u"filled"_s);
  b->setMinimumHeight(Kv::filledButtonHeight);
  return b;
}

QLineEdit *reasonEdit(const QString &hint, QWidget *parent) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(u"reason"_s);
  e->setAccessibleName(u"Reason"_s);
  e->setPlaceholderText(hint);
  limitLength(e, 500);
  return e;
}

const QString unreadSentence = u"The current mark couldn't be read — try again before saving."_s;

} // namespace corrections

Json recordData(const Json &row) {
  if (row.is_object() && row.contains("data") && row["data"].is_object()) return row["data"];
  return Json::object();
}

void EntryLog::take(std::optional<std::vector<Json>> rows) {
  loading_ = false;
  if (!rows) return;
  order_(*rows);
  rows_ = std::move(*rows);
}

QCoro::Task<std::optional<std::vector<Json>>> readLog(Session &session, QString path) {
  try {
    const Json reply = co_await session.client.fresh().get(path + u"?limit=100"_s);
    co_return ApiClient::items(reply);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<QString> currentMark(Session &session, QString personType, QString personId, QString date) {
  ErpApi erp(session.client.fresh());
  const std::vector<Json> rows = co_await erp.attendanceOn(date, personType);
  for (const Json &row : rows) {
    if (fieldText(row, "person_id") != personId) continue;
    co_return fieldText(row, "status");
  }
  co_return QString();
}

KvChip *markBadge(const QString &status, const QString &label, QWidget *parent) {
  return new KvChip(label.isEmpty() ? capMark(status) : label, toneOfStatus(status), parent);
}

} // namespace kavrel::attendance
