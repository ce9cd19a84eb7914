/*
 * Shows one exam's analysis as cards on screen and as tables in a landscape PDF. Choosing an exam
 * clears the held object and starts the inherited load; presentObject() then calls redraw(), which
 * rebuilds the whole body from state_.object. print() reads the same object through
 * analysisTables(). The small formatters above the class feed both outputs, so a change to one of
 * them can show in both. The marks and percentages come from the reply; bar lengths, colours and
 * running places are worked out here.
 */
#include "features/results/performance_analysis_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/report_card_texts.h"
#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/readable_scroll.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/results/results_kit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;
using attendance::fmtNum;
using attendance::fmtPct;
using attendance::plainLabel;

namespace {

constexpr Argb kGreen = opaque(0x047857), kDark = opaque(0x0B1220), kRed = opaque(0xE11D48);

// Copies out the entries that are objects and drops the rest, so callers can read members of each
// one without checking its type. With no object loaded the list is empty.
std::vector<Json> listOf(const std::optional<Json> &a, const char *key) {
  std::vector<Json> out;
  if (!a) return out;
  for (const Json &e : academic::listOr(member(*a, key)))
    if (e.is_object()) out.push_back(e);
  return out;
}

QString pctText(const Json &row, const char *key) { return fmtPct(optAt(row, key)); }

// The printed form of the failed subjects, joined with commas; the card on screen words the same
// list through belowPassText().
QString failedIn(const Json &row) { return academic::failedInOf(row).join(u", "_s); }

QString topperText(const Json &s) { return textAt(s, "topper") + u" "_s + fmtNum(optAt(s, "topper_pct")) + u"%"_s; }

// Paints a full-width track and then the filled part over its left end. The share is expected to
// lie between 0 and 1, which bandShare() ensures; it is not clamped again here.
class Bar : public QWidget {
public:
  Bar(double share, Argb color, QWidget *parent) : QWidget(parent), share_(share), color_(color) {
    setMinimumHeight(10);
    setMinimumWidth(40);
    setObjectName(u"bandBar"_s);
    // The dynamic property lets the share be read through QObject, since this class is local to
    // the file.
    setProperty("share", share);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres a strip 10 high: in a widget 30 high the top is 30 / 2 - 5 = 10, so it covers 10 to
    // 20. The minimum height of 10 keeps it from being cut off.
    const QRectF r(0, height() / 2.0 - 5, width(), 10);
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(Kv::neutralFill));
    p.drawRoundedRect(r, 5, 5);
    // A band with no students shows the bare track. Otherwise a share of 0.25 on a track 200 wide
    // fills 50.
    if (share_ > 0) {
      p.setBrush(kvColor(color_));
      p.drawRoundedRect(QRectF(r.x(), r.y(), r.width() * share_, r.height()), 5, 5);
    }
  }

private:
  double share_;
  Argb color_;
};

QWidget *cardOf(const QString &title, QWidget *inner, const QString &name, QWidget *parent) {
  auto *card = new KvCard(inner, title, {14, 14, 14, 14}, parent);
  card->setObjectName(name);
  return card;
}

// Returns the label it was given, so it can wrap a plainLabel() call inside addWidget(). With
// wrapping off the figure stays on one line and the stretching neighbour gives way instead.
QLabel *right(QLabel *l) {
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setWordWrap(false);
  return l;
}

} // namespace

// The bounds are inclusive and tested from the top: 75 is green, 74.9 dark, 50 dark and 49.9 red.
// Only a JSON number is judged, so a percentage sent as a string comes out dark.
Argb scoreColor(const Json &value) {
  if (!value.is_number()) return kDark;
  const double v = value.get<double>();
  if (v >= 75) return kGreen;
  if (v >= 50) return kDark;
  return kRed;
}

QString gradeCounts(const Json &subject) {
  const Json &g = member(subject, "grades");
  if (!g.is_object() || g.empty()) return u"—"_s;
  std::vector<std::pair<QString, QString>> entries;
  for (auto it = g.begin(); it != g.end(); ++it) entries.emplace_back(QString::fromStdString(it.key()), textOf(it.value()));
  // Sorted by grade name so the text does not depend on the order of the object's keys. The
  // comparison is plain string order: B, A+ and A come out as A, A+, B.
  std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  QStringList parts;
  for (const auto &[grade, count] : entries) parts << grade + u": "_s + count;
  return parts.join(u" · "_s);
}

QString analysisSummary(const Json &a) {
  return textAt(a, "exam_name") + u" · "_s + textAt(a, "class_name") + u" · "_s + textAt(a, "with_result") + u" of "_s +
         textAt(a, "students") + u" students with a result"_s;
}

double bandShare(const Json &band, const Json &distribution) {
  // Starting at 1 keeps the division below defined when there are no bands or every count is zero.
  double most = 1;
  for (const Json &b : academic::listOr(distribution))
    if (auto n = readNumber(member(b, "count"))) most = std::max(most, *n);
  // With counts 4, 10 and 5 the shares are 0.4, 1 and 0.5. A count that cannot be read is taken as
  // 0, and the clamp holds a negative one at 0.
  return std::clamp(readNumber(member(band, "count")).value_or(0) / most, 0.0, 1.0);
}

// Gives five tables in a fixed order: bands, sections, subjects, top, need help. A table is added
// even when it has no rows, so its headings are still handed to the printer and the positions in
// the result do not shift.
std::vector<AnalysisTable> analysisTables(const Json &a) {
  const std::optional<Json> an = a;
  std::vector<AnalysisTable> out;
  // The last list holds the zero-based numeric columns, which print() passes to pdfTable(); here
  // column 1 is Students.
  AnalysisTable bands{{u"Band"_s, u"Students"_s}, {}, {1}};
  for (const Json &b : listOf(an, "distribution")) bands.rows.push_back({textAt(b, "band"), textAt(b, "count")});
  out.push_back(bands);
  AnalysisTable sections{{u"Section"_s, u"Students"_s, u"Average"_s, u"Passed"_s, u"Topper"_s}, {}, {1, 2, 3}};
  for (const Json &s : listOf(an, "sections"))
    sections.rows.push_back({textAt(s, "section"), textAt(s, "students"), pctText(s, "average_pct"), pctText(s, "pass_pct"), topperText(s)});
  out.push_back(sections);
  // Columns 1 to 7 run from "Out of" to "Passed"; "Subject" at 0 and "Grades" at 8 stay text.
  // Adding or moving a column means renumbering this list and changing the row cells in the same
  // order.
  AnalysisTable subjects{{u"Subject"_s, u"Out of"_s, u"Sat"_s, u"Absent"_s, u"Average"_s, u"Highest"_s, u"Lowest"_s, u"Passed"_s, u"Grades"_s},
                         {},
                         {1, 2, 3, 4, 5, 6, 7}};
  for (const Json &s : listOf(an, "subjects"))
    subjects.rows.push_back({textAt(s, "subject"), fmtNum(optAt(s, "max")), textAt(s, "appeared"), textAt(s, "absent"),
                             fmtNum(optAt(s, "average")) + u" ("_s + pctText(s, "average_pct") + u")"_s, fmtNum(optAt(s, "highest")),
                             fmtNum(optAt(s, "lowest")), pctText(s, "pass_pct"), gradeCounts(s)});
  out.push_back(subjects);
  AnalysisTable top{{u"#"_s, u"Top five"_s, u"Section"_s, u"%"_s, u"Grade"_s}, {}, {}};
  // The place is the position in the reply's list, counted from 1, so two students with equal
  // percentages still get different numbers.
  int n = 0;
  for (const Json &t : listOf(an, "top"))
    top.rows.push_back({QString::number(++n), textAt(t, "name"), textAt(t, "section"), fmtNum(optAt(t, "percentage")), textAt(t, "grade")});
  out.push_back(top);
  AnalysisTable help{{u"Need help"_s, u"Section"_s, u"%"_s, u"Below the pass mark in"_s}, {}, {}};
  for (const Json &h : listOf(an, "need_help"))
    help.rows.push_back({textAt(h, "name"), textAt(h, "section"), fmtNum(optAt(h, "percentage")), failedIn(h)});
  out.push_back(help);
  return out;
}

// The path stops at "exam_id=" because fetch() appends the encoded id of the chosen exam to it.
PerformanceAnalysisScreen::PerformanceAnalysisScreen(QWidget *parent)
    : ExamObjectScreen(u"/api/erp/exams/analysis?exam_id="_s, u"Could not load the analysis."_s, parent) {
  setObjectName(u"performanceAnalysisScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  print_ = new PrintButton(u"Print / PDF"_s, [this] { print(); }, this);
  print_->setObjectName(u"analysisPrint"_s);
  column->addWidget(new KvAppBar({.title = u"Performance Analysis"_s, .actions = {print_, refreshButton()}}, this));
  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);
  page->addWidget(plainLabel(u"How a class did in an exam: subjects, sections, the spread of marks, and who needs help."_s, 13, 400,
                             Kv::muted, content));
  auto *form = new QWidget(content);
  auto *fc = new QVBoxLayout(form);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->setSpacing(8);
  auto *picker = new attendance::ExamPickerField(
      std::nullopt, [this](QString id, std::optional<Json>) { chooseExam(id); }, true, form);
  picker->setObjectName(u"examPicker"_s);
  fc->addWidget(picker);
  summary_ = plainLabel(QString(), 12.5, 500, Kv::secondary, form);
  summary_->setObjectName(u"analysisSummary"_s);
  fc->addWidget(summary_);
  page->addWidget(new KvCard(form, {}, {14, 14, 14, 14}, content));
  // Creates panel_ and bodySlot_, so it has to come before the redraw() at the end and before any
  // load.
  addPanel(page, content, u"Loading the analysis…"_s);
  column->addWidget(readableScroll(content, 960), 1);
  // Puts the first, empty body in place and hides the print button and summary until an analysis
  // arrives. It uses print_, summary_ and bodySlot_, so it must stay after all three are set.
  redraw();
}

// The id is stored before load(), because fetch() builds its request from it and takeExamObject()
// compares replies with it. An empty id is ignored and leaves the current analysis alone; choosing
// the same exam again loads it anew.
void PerformanceAnalysisScreen::chooseExam(const QString &id) {
  if (id.isEmpty()) return;
  state_.examId = id;
  // Dropped at once so that print() does nothing until the new exam's reply is in, rather than
  // printing the previous exam.
  state_.object.reset();
  load();
}

QCoro::Task<void> PerformanceAnalysisScreen::print() {
  if (!state_.object) co_return;
  Session *session = attendance::sessionOf(this);
  // This refers into state_.object, which chooseExam() can reset while the coroutine is suspended.
  // Everything taken from it is therefore gathered into the page before the co_await, and it must
  // not be used after that.
  const Json &a = *state_.object;
  PdfSection page{pdfTitle(u"Performance Analysis"_s, analysisSummary(a)),
                  pdfFacts({{u"Class average"_s, pctText(a, "average_pct")},
                            {u"Passed"_s, pctText(a, "pass_pct")},
                            {u"Highest"_s, pctText(a, "highest_pct")},
                            {u"Lowest"_s, pctText(a, "lowest_pct")}},
                           2)};
  bool first = true;
  for (const AnalysisTable &t : analysisTables(a)) {
    // Puts an empty text between tables but not before the first, so five tables get four spacers.
    if (!first) page.push_back(pdfText(QString()));
    first = false;
    std::vector<PdfValue> headers(t.headers.begin(), t.headers.end());
    std::vector<std::vector<PdfValue>> rows;
    for (const QStringList &r : t.rows) rows.emplace_back(r.begin(), r.end());
    page.push_back(pdfTable(headers, rows, std::set<int>(t.numeric.begin(), t.numeric.end())));
  }
  std::vector<PdfSection> pages{std::move(page)};
  const PrintOptions wide{.landscape = true};
  // Without a session a null client is passed on, and the print call is still made.
  co_await printPages(this, session ? &session->client : nullptr, u"Performance Analysis"_s, std::move(pages), wide);
}

void PerformanceAnalysisScreen::redraw() {
  // Deletion waits for the event loop, so a handler still running in one of the old body's widgets
  // is not cut short. body_ points to the new widget straight away.
  if (body_) body_->deleteLater();
  body_ = new QWidget;
  body_->setObjectName(u"analysisBody"_s);
  auto *col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  bodySlot_->addWidget(body_);
  print_->setVisible(state_.object.has_value());
  summary_->setVisible(state_.object.has_value());
  // summary_ is declared as a QWidget, so this cast relies on the constructor having stored a
  // QLabel in it.
  if (state_.object) setPlainText(static_cast<QLabel *>(summary_), analysisSummary(*state_.object));
  if (!state_.examId) return;
  // Without an analysis the body stays empty but exists, so body() still has a widget to return.
  if (!state_.object) return;
  const Json &a = *state_.object;
  QList<QWidget *> tiles;
  // One key gives both the text and the colour of a tile: pctText() formats the value while
  // scoreColor() judges the raw one.
  for (const auto &[label, key] : {std::pair{u"Class average"_s, "average_pct"}, std::pair{u"Passed"_s, "pass_pct"},
                                   std::pair{u"Highest"_s, "highest_pct"}, std::pair{u"Lowest"_s, "lowest_pct"}})
    tiles << new attendance::StatBox(label, pctText(a, key), scoreColor(member(a, key)));
  col->addWidget(new attendance::StatTiles(tiles, body_));

  {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(6);
    // Each bar is measured against this whole list, so the band with the most students fills its
    // track.
    const Json &dist = member(a, "distribution");
    for (const Json &b : listOf(state_.object, "distribution")) {
      auto *row = new QHBoxLayout;
      QLabel *band = plainLabel(textAt(b, "band"), 12.5, 500, Kv::secondary, inner);
      band->setFixedWidth(90);
      row->addWidget(band);
      // The warning colour depends on the exact band text "Below 33"; a band worded in another way
      // gets the brand colour.
      row->addWidget(new Bar(bandShare(b, dist), textAt(b, "band") == u"Below 33" ? Kv::danger : Kv::brand, inner), 1);
      QLabel *count = right(plainLabel(textAt(b, "count"), 12.5, 700, Kv::ink, inner));
      count->setMinimumWidth(28);
      row->addWidget(count);
      ic->addLayout(row);
    }
    col->addWidget(cardOf(u"Spread of percentages"_s, inner, u"spreadCard"_s, body_));
  }
  {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(10);
    const std::vector<Json> sections = listOf(state_.object, "sections");
    if (sections.empty()) ic->addWidget(plainLabel(u"No results yet."_s, 13, 400, Kv::muted, inner));
    for (const Json &s : sections) {
      auto *row = new QHBoxLayout;
      auto *left = new QVBoxLayout;
      left->setSpacing(1);
      left->addWidget(plainLabel(textAt(s, "section"), 13.5, 700, Kv::ink, inner));
      left->addWidget(plainLabel(textAt(s, "students") + u" students · passed "_s + pctText(s, "pass_pct"), 12, 400, Kv::muted, inner));
      left->addWidget(plainLabel(u"Topper: "_s + topperText(s), 12, 400, Kv::muted, inner));
      row->addLayout(left, 1);
      row->addWidget(right(plainLabel(pctText(s, "average_pct"), 16, 800, scoreColor(member(s, "average_pct")), inner)));
      ic->addLayout(row);
    }
    col->addWidget(cardOf(u"Sections"_s, inner, u"sectionsCard"_s, body_));
  }
  {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(10);
    for (const Json &s : listOf(state_.object, "subjects")) {
      auto *tile = new QWidget(inner);
      tile->setObjectName(u"subjectTile"_s);
      auto *tc = new QVBoxLayout(tile);
      tc->setContentsMargins(0, 0, 0, 0);
      tc->setSpacing(2);
      auto *first = new QHBoxLayout;
      first->addWidget(plainLabel(textAt(s, "subject") + u" / "_s + fmtNum(optAt(s, "max")), 13.5, 700, Kv::ink, tile), 1);
      // The marks are coloured by the percentage, not by the marks themselves: an average of 30
      // out of 40 is 75% and shows green, where 30 judged alone would be red.
      first->addWidget(right(plainLabel(fmtNum(optAt(s, "average")) + u" "_s, 13.5, 700, scoreColor(member(s, "average_pct")), tile)));
      first->addWidget(right(plainLabel(u"("_s + pctText(s, "average_pct") + u")"_s, 12, 400, Kv::muted, tile)));
      tc->addLayout(first);
      tc->addWidget(plainLabel(u"Sat "_s + textAt(s, "appeared") + u" · Absent "_s + textAt(s, "absent") + u" · Highest "_s +
                                   fmtNum(optAt(s, "highest")) + u" · Lowest "_s + fmtNum(optAt(s, "lowest")),
                               12, 400, Kv::muted, tile));
      // Split into three labels because the pass rate has its own weight and colour. Spacing is 0
      // since the gaps are part of the texts, and the grades take the remaining width.
      auto *third = new QHBoxLayout;
      third->setSpacing(0);
      QLabel *passed = plainLabel(u"Passed "_s, 12, 400, Kv::muted, tile);
      passed->setWordWrap(false);
      third->addWidget(passed);
      QLabel *pass = plainLabel(pctText(s, "pass_pct"), 12, 700, scoreColor(member(s, "pass_pct")), tile);
      pass->setWordWrap(false);
      third->addWidget(pass);
      QLabel *grades = plainLabel(u" · Grades "_s + gradeCounts(s), 12, 400, Kv::muted, tile);
      grades->setObjectName(u"gradeCounts"_s);
      third->addWidget(grades, 1);
      tc->addLayout(third);
      ic->addWidget(tile);
    }
    col->addWidget(cardOf(u"Subjects"_s, inner, u"subjectsCard"_s, body_));
  }
  {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(6);
    // Counted the same way as in the printed table, so the places agree on screen and paper.
    int n = 0;
    for (const Json &t : listOf(state_.object, "top")) {
      auto *row = new QHBoxLayout;
      QLabel *pos = plainLabel(QString::number(++n), 13, 700, Kv::muted, inner);
      pos->setFixedWidth(22);
      row->addWidget(pos);
      auto *name = new QHBoxLayout;
      name->setSpacing(0);
      QLabel *who = plainLabel(textAt(t, "name"), 13, 700, Kv::ink, inner);
      // The name keeps to one line; the section beside it takes the stretch.
      who->setWordWrap(false);
      name->addWidget(who);
      name->addWidget(plainLabel(u"  "_s + textAt(t, "section"), 12, 400, Kv::muted, inner), 1);
      row->addLayout(name, 1);
      row->addWidget(right(plainLabel(fmtNum(optAt(t, "percentage")) + u"% "_s + textAt(t, "grade"), 13, 700, Kv::ink, inner)));
      ic->addLayout(row);
    }
    col->addWidget(cardOf(u"Top five"_s, inner, u"topCard"_s, body_));
  }
  {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(8);
    const std::vector<Json> help = listOf(state_.object, "need_help");
    if (help.empty()) ic->addWidget(plainLabel(u"Everyone passed every subject."_s, 13, 400, Kv::muted, inner));
    for (const Json &h : help) {
      auto *row = new QHBoxLayout;
      auto *left = new QVBoxLayout;
      left->setSpacing(1);
      left->addWidget(plainLabel(textAt(h, "name") + u"  "_s + textAt(h, "section"), 13, 700, Kv::ink, inner));
      QLabel *why = plainLabel(academic::belowPassText(academic::failedInOf(h)), 12, 500, Kv::danger, inner);
      why->setObjectName(u"needHelpWhy"_s);
      left->addWidget(why);
      row->addLayout(left, 1);
      // Always the danger colour, not scoreColor(): a student with 76% overall who is on this list
      // would otherwise show green.
      row->addWidget(right(plainLabel(fmtNum(optAt(h, "percentage")) + u"%"_s, 13, 700, Kv::danger, inner)));
      ic->addLayout(row);
    }
    col->addWidget(cardOf(u"Need help"_s, inner, u"needHelpCard"_s, body_));
  }
}

} // namespace kavrel::results
