#include "features/portals/portal_panels.h"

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
QString member(const Json &j, const char *key) {
  if (!j.is_object() || !j.contains(key) || j[key].is_null()) return {};
  return textOf(j[key]);
}

QWidget *iconBox(const char16_t *key) { return new PlatformIconBox(QString::fromUtf16(key), 20); }

QWidget *card(QWidget *inner) {
  auto *frame = new QWidget;
  frame->setObjectName(u"portalCard"_s);
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setStyleSheet(u"#portalCard { background: white; border: 1px solid %1; border-radius: 12px; }"_s.arg(kvCss(Kv::rim)));
  auto *l = new QVBoxLayout(frame);
  l->setContentsMargins(14, 12, 14, 12);
  l->addWidget(inner);
  return frame;
}
} // namespace

QLabel *plainLabel(const QString &text, double size, int weight, unsigned color) {
  auto *l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kvFont(size, weight));
  l->setStyleSheet(u"color: %1; background: transparent;"_s.arg(kvCss(Argb(color))));
  return l;
}

PortalHero::PortalHero(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent) {
  setObjectName(u"homeHero"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(20, 18, 20, 18);
  col->setSpacing(4);
  QLabel *t = plainLabel(title, 19, 700, Kv::white);
  t->setObjectName(u"heroTitle"_s);
  QLabel *s = plainLabel(subtitle, 12.5, 400, Kv::white);
  s->setObjectName(u"heroSubtitle"_s);
  col->addWidget(t);
  col->addWidget(s);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
}

void PortalHero::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(rect().topLeft(), rect().bottomRight());
  g.setColorAt(0, QColor::fromRgba(Kv::brand));
  g.setColorAt(1, QColor(0x3B, 0x7B, 0xF5));
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 16, 16);
  p.fillPath(path, g);
}

PortalPanel::PortalPanel(const QString &title, QList<QWidget *> rows, std::function<void()> onMore, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"homePanel"_s);
  setAccessibleName(title);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 4, 0, 0);
  col->setSpacing(6);
  col->addWidget(new PlatformSection(title, u"More"_s, std::move(onMore)));
  for (QWidget *row : rows) col->addWidget(row);
}

PortalPerformanceCard::PortalPerformanceCard(const std::optional<Performance> &summary, QWidget *parent) : QWidget(parent) {
  setObjectName(u"performanceCard"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  if (!summary) {
    col->addWidget(plainLabel(u"No results published yet."_s, 12.5, 400, Kv::muted));
  } else {
    const qint64 overall = std::clamp<qint64>(summary->overall, 0, 100);
    QLabel *ring = plainLabel(QString::number(overall) + u"% \u00B7 "_s + summary->grade, 20, 700, Kv::brand);
    ring->setAccessibleName(u"Overall "_s + QString::number(overall) + u" percent, grade "_s + summary->grade);
    col->addWidget(ring);
    col->addWidget(new PlatformShareBar(u"Last exam score"_s, int(std::clamp<qint64>(summary->lastExam, 0, 100)), Kv::brand));
    col->addWidget(new PlatformShareBar(u"Best subject: "_s + summary->bestSubject,
                                        int(std::clamp<qint64>(summary->bestPercent, 0, 100)), Kv::okText));
  }
  outer->addWidget(card(inner));
}

QString PortalFeeCard::statusOf(double billed, double paid) {
  if (billed - paid <= 0) return u"Fully paid"_s;
  if (paid > 0) return u"Partially paid"_s;
  return u"Payment due"_s;
}

PortalFeeCard::PortalFeeCard(double billed, double paid, qint64 invoices, QWidget *parent) : QWidget(parent) {
  setObjectName(u"feeStatusCard"_s);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  if (invoices == 0) {
    col->addWidget(plainLabel(u"No invoices yet."_s, 12.5, 400, Kv::muted));
  } else {
    const QString status = statusOf(billed, paid);
    const bool done = status == u"Fully paid";
    QLabel *chip = plainLabel(status, 12, 600, done ? Kv::okText : Kv::warnText);
    chip->setObjectName(u"feeStatus"_s);
    col->addWidget(chip);
    col->addWidget(plainLabel(u"Across "_s + QString::number(invoices) + (invoices == 1 ? u" invoice"_s : u" invoices"_s), 12,
                              400, Kv::muted));
    auto *line = new QHBoxLayout;
    for (const auto &[caption, value] : {std::pair{u"Billed"_s, billed}, {u"Paid"_s, paid}, {u"Outstanding"_s, billed - paid}}) {
      auto *cell = new QVBoxLayout;
      cell->addWidget(plainLabel(caption, 11.5, 400, Kv::muted));
      cell->addWidget(plainLabel(platformInr(value), 14, 700, Kv::ink));
      line->addLayout(cell, 1);
    }
    col->addLayout(line);
  }
  outer->addWidget(card(inner));
}

QWidget *scheduleRow(const Json &period) {
  QString subject = member(period, "subject");
  if (subject.isEmpty()) subject = member(period, "subject_name");
  if (subject.isEmpty()) subject = u"Class"_s;
  QString teacher = member(period, "teacher");
  if (teacher.isEmpty()) teacher = member(period, "teacher_name");
  return new PlatformRow({.title = subject,
                          .subtitle = teacher,
                          .trailing = platformFigure(hhmm(member(period, "start_time"))),
                          .leading = iconBox(u"clock")});
}

QList<QWidget *> examRows(const std::vector<Json> &exams, const QDate &today, std::function<void()> onTap) {
  if (exams.empty()) return {new PlatformRow({.icon = KvIcon::graduationCap, .title = u"No exams scheduled right now"_s})};
  QList<QWidget *> rows;
  for (const Json &e : exams) {
    QString name = member(e, "name");
    if (name.isEmpty()) name = u"Exam"_s;
    rows << new PlatformRow({.title = name,
                             .subtitle = examSubtitle(e, today),
                             .trailing = platformFigure(examWhen(e, today)),
                             .onTap = onTap,
                             .leading = iconBox(u"exam")});
  }
  return rows;
}

QList<QWidget *> announcementRows(const std::vector<Announcement> &notices) {
  if (notices.empty()) return {new PlatformRow({.icon = KvIcon::bell, .title = u"No announcements yet"_s})};
  QList<QWidget *> rows;
  for (std::size_t i = 0; i < std::min<std::size_t>(3, notices.size()); ++i) {
    const Announcement &a = notices[i];
    rows << new PlatformRow({.title = a.title,
                             .subtitle = a.body,
                             .trailing = platformFigure(platformShortDate(a.createdAt)),
                             .leading = iconBox(a.isPinned ? u"star-filled" : u"nav-announcements")});
  }
  return rows;
}

QList<QWidget *> resultRows(const std::vector<Json> &rows, int take) {
  QList<QWidget *> out;
  for (std::size_t i = 0; i < std::min<std::size_t>(std::size_t(std::max(take, 0)), rows.size()); ++i) {
    const Json &r = rows[i];
    QString exam = member(r, "exam");
    if (exam.isEmpty()) exam = u"Exam"_s;
    QString subject = member(r, "subject");
    if (subject.isEmpty()) subject = u"General"_s;
    QLabel *marks = plainLabel(resultTrailing(r), 12, 600, Kv::ink);
    marks->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    marks->setWordWrap(false);
    out << new PlatformRow({.title = exam, .subtitle = subject, .trailing = marks, .leading = iconBox(u"result")});
  }
  return out;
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
  l->setFixedSize(36, 36);
  l->setAlignment(Qt::AlignCenter);
  l->setPixmap(kvKeyPixmap(u"user"_s, filled ? QColor(Qt::white) : QColor::fromRgba(Kv::brand), 20, 2.0));
  l->setStyleSheet(filled ? u"background: %1; border-radius: 18px;"_s.arg(kvCss(Kv::brand))
                          : u"background: white; border: 1.5px solid %1; border-radius: 18px;"_s.arg(kvCss(Kv::brand)));
  return l;
}

} // namespace kavrel::portals
