/*
 * Builds the dashboard's attendance, fee, at-risk and exam panels from data already loaded, with
 * the small calculations behind them. Each builder fills a content widget, wraps it in a HomePanel
 * and returns that; nothing is kept between calls. The figures come from shareOfTotal(),
 * collectedShare() and averageColours(), which touch no widgets and guard against empty totals
 * themselves. JSON members are read by two helpers of different strictness: numberAt() takes JSON
 * numbers only, amountAt() also takes numbers written as text.
 */
#include "features/home/dashboard_panels.h"

#include "core/values/json.h"
#include "core/values/models.h"
#include "core/values/stat.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/home/home_bits.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::home {

namespace {

// An absent member and one of another type both give no value, which lets callers tell "no
// average" from an average of 0. The text "72.5" counts as no value here, whereas amountAt() would
// read it as 72.5.
std::optional<double> numberAt(const Json &j, const char *key) {
  if (!j.is_object()) return std::nullopt;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// The number in the text form of a member, 0 when it does not read as one.
double amountAt(const Json &j, const char *key) {
  if (!j.is_object()) return 0;
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return 0;
  return readNumber(textOf(*it)).value_or(0);
}

// One entry under the attendance bar: a coloured dot with the count, and below it the name and
// share, such as "Absent · 10%" for 4 of 40.
QWidget *legend(Argb color, qint64 count, const QString &name, qint64 total, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(1);
  auto *top = new QHBoxLayout;
  top->setSpacing(6);
  // A pill without text, fixed at 10 by 10, serves as the dot.
  auto *dot = homePill({}, color, color, w, 4);
  dot->setFixedSize(10, 10);
  top->addWidget(dot, 0, Qt::AlignVCenter);
  QLabel *figure = homeText(QString::number(count), 15, 800, Kv::ink, w, false);
  figure->setObjectName(u"legendCount"_s);
  top->addWidget(figure);
  top->addStretch(1);
  col->addLayout(top);
  // Each share is rounded on its own, so the captions need not add up to 100: three equal counts
  // show 33% each.
  const QString caption = name + u" · "_s + QString::number(shareOfTotal(count, total)) + u'%';
  QLabel *cap = homeText(caption, 11.5, 400, Kv::muted, w, false);
  cap->setObjectName(u"legendCaption"_s);
  col->addWidget(cap);
  w->setAccessibleName(QString::number(count) + u' ' + caption);
  return w;
}

// Formats one amount through Stat. Null is passed on as null, so an absent amount is not turned
// into 0; text that reads as a number, such as "1200", becomes that number; anything else goes to
// Stat unchanged.
QWidget *money(const QString &label, const Json &value, Argb color, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(1);
  Json v = nullptr;
  if (!value.is_null()) v = readNumber(value).has_value() ? Json(*readNumber(value)) : value;
  const QString text = Stat{.label = label, .value = v, .money = true}.display();
  QLabel *figure = homeText(text, 15, 800, color, w, false);
  figure->setObjectName(u"money-"_s + label);
  figure->setToolTip(plainToolTip(text));
  figure->setMinimumWidth(10);
  // The figure gives no width demand of its own, so the amounts can share a row evenly and a long
  // one is cut instead of pushing its neighbours. The tooltip shows it whole.
  figure->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  col->addWidget(figure);
  col->addWidget(homeText(label, 11.5, 400, Kv::muted, w, false));
  w->setAccessibleName(label + u": "_s + text);
  return w;
}

} // namespace

// Puts the lowest averages first and works on a copy, leaving the caller's list as it was. An exam
// without an average sorts as 999, behind real percentages: 80, none, 45 becomes 45, 80, none. The
// stable sort keeps exams with equal averages in their given order.
std::vector<Json> sortedExams(const std::vector<Json> &exams) {
  std::vector<Json> out = exams;
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
    return numberAt(a, "avg_pct").value_or(999) < numberAt(b, "avg_pct").value_or(999);
  });
  return out;
}

bool countsAsTeacher(const QString &designation) { return isTeachingRole(designation); }

// A total of 0 gives 0 instead of a division by zero. Halves round away from zero, so 1 of 8, or
// 12.5, gives 13. The result is not capped at 100.
qint64 shareOfTotal(qint64 part, qint64 total) {
  if (total == 0) return 0;
  return wholeNumber(std::round(100.0 * double(part) / double(total))).value_or(0);
}

// Collected 45000 of 60000 billed gives 75. Without a positive billed amount the share is 0, and
// collecting more than was billed gives more than 100.
double collectedShare(const Json &fees) {
  const double billed = amountAt(fees, "total_billed");
  const double collected = amountAt(fees, "total_collected");
  return billed > 0 ? 100.0 * collected / billed : 0;
}

// Returns the text colour first, then the fill. The tests run from the top down and include their
// limits: 70 is good, 69.9 and 50 are a warning, 49.9 is danger.
std::pair<Argb, Argb> averageColours(double value) {
  if (value >= 70) return {Kv::okText, Kv::okFill};
  if (value >= 50) return {Kv::warnText, Kv::warnFill};
  return {Kv::danger, Kv::dangerFill};
}

QWidget *attendancePanel(const AttendanceSummary &s, QWidget *parent) {
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  QList<PartsBar::Part> parts;
  // At least 1, so a day with no records does not divide by zero. The legends receive the
  // unchanged total, since shareOfTotal() handles 0 itself.
  const double total = double(std::max<qint64>(s.total, 1));
  // Bar and legends both read this table, which keeps their colours and order in step.
  const std::tuple<qint64, Argb, QString> statuses[] = {{s.present, Kv::okText, u"Present"_s},
                                                        {s.absent, Kv::danger, u"Absent"_s},
                                                        {s.late, Kv::brand, u"Late"_s}};
  // With 34 present, 4 absent and 2 late of 40, the parts are 0.85, 0.10 and 0.05. A status with
  // no pupils gets no part in the bar but keeps its legend.
  for (const auto &[count, color, name] : statuses)
    if (count > 0) parts << PartsBar::Part{double(count) / total, color};
  auto *bar = new PartsBar(parts, 9, Kv::rim, content);
  bar->setObjectName(u"attendanceBar"_s);
  col->addWidget(bar);
  auto *legends = new QHBoxLayout;
  for (const auto &[count, color, name] : statuses) legends->addWidget(legend(color, count, name, s.total, content), 1);
  col->addLayout(legends);
  auto *panel = new HomePanel(content, {}, parent);
  panel->setObjectName(u"attendancePanel"_s);
  return panel;
}

QWidget *feePanel(const Json &fees, QWidget *parent) {
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  const double share = collectedShare(fees);
  auto *top = new QHBoxLayout;
  top->setSpacing(8);
  QLabel *pct = homeText(fixedText(share, 1) + u'%', 24, 800, Kv::okText, content, false);
  pct->setObjectName(u"feeShare"_s);
  top->addWidget(pct);
  top->addWidget(homeText(u"of billed fees collected"_s, 12.5, 400, Kv::secondary, content), 1, Qt::AlignVCenter);
  col->addLayout(top);
  // The share is a percentage and the bar takes a fraction, hence the division.
  col->addWidget(progressBar(share / 100.0, Kv::okText, 8, Kv::okFill, content));
  auto *row = new QHBoxLayout;
  row->setSpacing(10);
  // Gives null for an absent member, which money() passes on as null. The check must precede the
  // indexing, because fees is const and cannot grow the missing key.
  const auto member = [&](const char *key) { return fees.is_object() && fees.contains(key) ? fees[key] : Json(nullptr); };
  row->addWidget(money(u"Collected"_s, member("total_collected"), Kv::okText, content), 1);
  row->addWidget(money(u"Outstanding"_s, member("outstanding"), Kv::danger, content), 1);
  row->addWidget(money(u"Billed"_s, member("total_billed"), Kv::ink, content), 1);
  col->addLayout(row);
  // One of the two counts is enough for the line to appear, and the other then reads as 0: "12
  // invoices paid · 0 pending".
  if (fees.is_object() && (fees.contains("paid_count") || fees.contains("pending_count"))) {
    const auto count = [&](const char *key) { return wholeNumber(numberAt(fees, key).value_or(0)).value_or(0); };
    QLabel *line = homeText(QString::number(count("paid_count")) + u" invoices paid · "_s +
                                QString::number(count("pending_count")) + u" pending"_s,
                            12, 400, Kv::muted, content);
    line->setObjectName(u"invoiceCounts"_s);
    col->addWidget(line);
  }
  auto *panel = new HomePanel(content, {}, parent);
  panel->setObjectName(u"feePanel"_s);
  return panel;
}

// The two totals are taken as given and not counted from the students, of whom only the first four
// are listed in the order received. The totals may therefore be larger than the list suggests.
QWidget *riskPanel(qint64 high, qint64 watch, const std::vector<AtRiskStudent> &students, std::function<void()> onTap,
                   QWidget *parent) {
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *chips = new QHBoxLayout;
  chips->setSpacing(8);
  chips->addWidget(homePill(QString::number(high) + u" high"_s, Kv::danger, Kv::dangerFill, content));
  chips->addWidget(homePill(QString::number(watch) + u" watch"_s, Kv::warnText, Kv::warnFill, content));
  chips->addStretch(1);
  auto *chevron = new QLabel(content);
  chevron->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 18));
  chips->addWidget(chevron);
  col->addLayout(chips);
  for (std::size_t i = 0; i < std::min<std::size_t>(4, students.size()); ++i) {
    const AtRiskStudent &s = students[i];
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // Every risk other than "high" gets the warning colour.
    const Argb dot = s.risk == u"high" ? Kv::danger : Kv::warnText;
    auto *mark = homePill({}, dot, dot, content, 3);
    mark->setFixedSize(7, 7);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    QLabel *name = homeText(s.name, 13, 600, Kv::ink, content, false);
    name->setObjectName(u"riskName"_s);
    // The name takes the width left over by the flag and may be cut; its tooltip has the full
    // name.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setToolTip(plainToolTip(s.name));
    line->addWidget(name, 1);
    // Only the first flag is shown, and a student without flags gets no label for it.
    if (!s.flags.isEmpty()) {
      QLabel *flag = homeText(s.flags.first(), 11.5, 400, Kv::muted, content, false);
      flag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      flag->setToolTip(plainToolTip(s.flags.first()));
      line->addWidget(flag);
    }
    col->addLayout(line);
  }
  auto *panel = new HomePanel(content, std::move(onTap), parent);
  panel->setObjectName(u"riskPanel"_s);
  panel->setAccessibleName(QString::number(high) + u" high, "_s + QString::number(watch) +
                           u" watch. Open the early-warning list"_s);
  return panel;
}

// Without an average the pill shows a dash, while the colours and the bar are worked out from 0.
// An average of 64.25 takes the warning colours and fills the bar to 0.6425.
QWidget *examRow(const Json &exam, QWidget *parent) {
  const std::optional<double> avg = numberAt(exam, "avg_pct");
  const double value = avg.value_or(0);
  const auto [ink, fill] = averageColours(value);
  auto *content = new QWidget;
  auto *col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *top = new QHBoxLayout;
  // The title is used only when it is a string; anything else falls back to "Exam".
  const QString title = exam.is_object() && exam.contains("title") && exam["title"].is_string()
                            ? qs(exam["title"])
                            : u"Exam"_s;
  QLabel *t = homeText(title, 13.5, 700, Kv::ink, content);
  t->setObjectName(u"examTitle"_s);
  top->addWidget(t, 1);
  auto *pill = homePill(avg ? fixedText(*avg, 1) + u'%' : u"—"_s, ink, fill, content);
  pill->setObjectName(u"examAverage"_s);
  top->addWidget(pill, 0, Qt::AlignTop);
  col->addLayout(top);
  col->addWidget(progressBar(value / 100.0, ink, 5, Kv::rim, content));
  // The line is left out when there is no numeric result count, so that a missing count is not
  // shown as "0 results".
  if (const auto results = numberAt(exam, "results"))
    col->addWidget(homeText(QString::number(wholeNumber(*results).value_or(0)) + u" results"_s, 11.5, 400, Kv::muted, content));
  auto *panel = new HomePanel(content, {}, parent);
  panel->setObjectName(u"examRow"_s);
  // Reads the pill's own text, so the spoken average matches the one on screen, dash included.
  panel->setAccessibleName(title + u", "_s + pill->label());
  return panel;
}

} // namespace kavrel::home
