/*
 * Turns one student's portfolio JSON into a page on screen and into a printed document. Both go
 * through the same small readers and text rules, so a missing or null field ends as empty text, a
 * dash, 0 or an empty list. The screen fetches the JSON, present() keeps a copy and builds the
 * view from it, and the print button later prints that same copy. The reader argument decides
 * whether ratings are written out of 10 or out of 5 and whether the printout ends with the
 * document counts.
 */
#include "features/students/student_portfolio_screen.h"

#include "core/academic/json_read.h"
#include "core/api/shapes.h"
#include "core/net/api_client.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/profile_blocks.h"
#include "features/common/readable_scroll.h"
#include "features/print/pdf_blocks.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/students/student_progress.h"
#include "features/students/ui_bits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

QString text(const Json &o, const char *key) { return fieldText(o, key); }
// A key that holds null counts as missing. The tests run left to right, so o[key] is reached only
// for a key that exists; looking up a missing key in a const Json is undefined.
bool has(const Json &o, const char *key) { return o.is_object() && o.contains(key) && !o[key].is_null(); }

// Takes a JSON number as it is and reads anything else through its text, so 87.5 and the string
// "87.5" give the same value; null, or text that is no number, gives 0.
double numberOf(const Json &v) {
  if (v.is_number()) return v.get<double>();
  return readNumber(v.is_null() ? QString() : textOf(v)).value_or(0);
}
double numberAt(const Json &o, const char *key) { return has(o, key) ? numberOf(o[key]) : 0; }

QString day(const Json &o, const char *key) { return has(o, key) ? dayText(text(o, key)) : QString(); }

Json objectAt(const Json &p, const char *key) { return has(p, key) && p[key].is_object() ? p[key] : Json::object(); }

// Averages are stored out of 5, and doubling puts them on the scale of 10: 4.2 becomes 8.4.
QString ratingScore(const Json &r) { return fixedText(numberAt(r, "average") * 2, 1); }

// QString::number(double) keeps six significant digits, so a whole 1000000 would come out as
// 1e+06; the integer branch writes it in full. 92.0 gives 92 and 4.5 gives 4.5.
QString wholeOrText(double v) { return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v); }

// Late days count as present: 180 present and 5 late give 185.
QString presentOf(const Json &row) { return wholeOrText(numberAt(row, "present") + numberAt(row, "late")); }

// Takes ownership of content in both cases: it goes into the card, or is deleted when the section
// is empty and the muted line stands in its place. Callers must not use the pointer after an empty
// section.
QWidget *section(const QString &title, KvIcon icon, bool empty, const QString &emptyText, QWidget *content) {
  auto *w = new QWidget;
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  auto *head = new QHBoxLayout;
  auto *i = new QLabel;
  i->setPixmap(kvPixmap(icon, Kv::brand, 20));
  head->addWidget(i);
  head->addWidget(textLabel(title, 15, 700), 1);
  box->addLayout(head);
  if (empty) {
    delete content;
    box->addWidget(textLabel(emptyText, 13, 400, Kv::muted, true));
  } else {
    box->addWidget(content);
  }
  auto *card = new KvCard(w);
  card->setObjectName(u"portfolio-section"_s);
  card->setAccessibleName(title);
  return card;
}

// The layout is a QVBoxLayout, which callers rely on when they cast layout() back to add a nested
// layout.
QWidget *column(int spacing = 6) {
  auto *w = new QWidget;
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  return w;
}

QWidget *recordWidget(const Json &r, bool points) {
  QWidget *w = column(2);
  w->layout()->addWidget(textLabel(text(r, "title"), 14, 600, Kv::ink, true));
  const QString line = portfolioRecordLine(r, points);
  if (!line.isEmpty()) w->layout()->addWidget(textLabel(line, 12, 400, Kv::muted, true));
  return w;
}

} // namespace

// ---- shared text rules ------------------------------------------------------------------------

std::vector<Json> portfolioList(const Json &portfolio, const char *key) {
  // Entries that are not objects are dropped, so a position in the result can differ from the
  // position in the JSON. Code that passes a position on, as bestExam does, must count in this
  // filtered list.
  std::vector<Json> out;
  if (has(portfolio, key) && portfolio[key].is_array())
    for (const Json &j : portfolio[key])
      if (j.is_object()) out.push_back(j);
  return out;
}

// Works on its own copy, and exams is a reference into it, so assigning kept replaces the list in
// place. A portfolio without an exam array comes back unchanged. With three exams of which the
// second has published set to false, the first and third stay in their order.
Json publishedPortfolio(Json portfolio) {
  if (!portfolio.is_object() || !has(portfolio, "exams") || !portfolio["exams"].is_array()) return portfolio;
  Json &exams = portfolio["exams"];
  Json kept = Json::array();
  for (Json &exam : exams)
    if (!academic::isFalseAt(exam, "published")) kept.push_back(std::move(exam));
  exams = std::move(kept);
  return portfolio;
}

// Joins only the parts that exist: category Sports, 10 points and note Captain with no date give
// "Sports · 10 points · Captain". Points of 0 are left out like missing ones.
QString portfolioRecordLine(const Json &record, bool points) {
  QStringList parts;
  if (!text(record, "category").isEmpty()) parts << text(record, "category");
  if (const QString d = day(record, "date"); !d.isEmpty()) parts << d;
  if (points && numberAt(record, "points") != 0) parts << text(record, "points") + u" points"_s;
  if (!text(record, "note").isEmpty()) parts << text(record, "note");
  return parts.join(u" · "_s);
}

// Writes one entry per subject, such as "Maths 45/50", "Art —" where no mark is stored, or "Music
// absent".
QString portfolioSubjects(const Json &exam) {
  QStringList parts;
  if (has(exam, "subjects") && exam["subjects"].is_array())
    for (const Json &s : exam["subjects"]) {
      if (!s.is_object()) continue;
      QString mark;
      // Absence is tested before the marks, so a pupil flagged absent reads absent even when a
      // mark is stored. Only a JSON true counts; a text or a number in that field does not.
      if (s.contains("absent") && s["absent"].is_boolean() && s["absent"].get<bool>()) mark = u"absent"_s;
      else if (!has(s, "marks")) mark = u"—"_s;
      else mark = textOf(s["marks"]) + u'/' + (s.contains("max") ? textOf(s["max"]) : u"null"_s);
      parts << text(s, "subject") + u' ' + mark;
    }
  return parts.join(u" · "_s);
}

// Class 5 with section A and admission number 102 reads "5 - A · Adm. no. 102". The section shows
// only behind a class name, while the admission part is written even when its value is empty.
QString portfolioStudentLine(const Json &student) {
  QStringList parts;
  if (has(student, "class_name"))
    parts << text(student, "class_name") + (has(student, "section_name") ? u" - "_s + text(student, "section_name") : QString());
  parts << u"Adm. no. "_s + text(student, "admission_no");
  if (has(student, "date_of_birth")) parts << u"Born "_s + day(student, "date_of_birth");
  return parts.join(u" · "_s);
}

QString ratingLabel(const QString &category) {
  if (category == u"academics"_s) return u"Academics"_s;
  if (category == u"sports"_s) return u"Sports"_s;
  if (category == u"co_curricular"_s) return u"Co-curricular"_s;
  if (category == u"behaviour"_s) return u"Behaviour"_s;
  // A category without a label here is returned as it came, so a new one still shows under its
  // stored name.
  return category;
}

// Percentages of 80, 90 and 90 give an average of about 86.7 and bestExam 1: the strict comparison
// keeps the earlier exam on a tie. An exam without a percentage enters the sum as 0. With no
// exams, average and bestExam stay unset, which lets callers tell that from an average of 0.
PortfolioSummary portfolioSummary(const Json &portfolio) {
  PortfolioSummary s;
  const std::vector<Json> exams = portfolioList(portfolio, "exams");
  const std::vector<Json> attendance = portfolioList(portfolio, "attendance");
  double sum = 0;
  for (size_t i = 0; i < exams.size(); ++i) {
    const double pct = numberAt(exams[i], "percentage");
    sum += pct;
    if (!s.bestExam || pct > numberAt(exams[*s.bestExam], "percentage")) s.bestExam = i;
  }
  if (!exams.empty()) s.average = sum / double(exams.size());
  // No dates are compared: the last row of the list is taken as the latest session, so the order
  // of the list matters.
  if (!attendance.empty()) s.latestAttendance = attendance.back();
  return s;
}

// ---- the printed document ---------------------------------------------------------------------

QString portfolioDocumentTitle(const Json &portfolio) { return u"Portfolio "_s + text(objectAt(portfolio, "student"), "name"); }

// Elements are appended in reading order, so the order of these blocks is the order on paper. A
// section without entries keeps its heading and gets one line of text instead of rows.
PdfSection portfolioDocument(const Json &p, PortfolioReader reader) {
  const bool family = reader == PortfolioReader::family;
  const Json student = objectAt(p, "student");
  const Json documents = objectAt(p, "documents");
  PdfSection out;
  const auto para = [&](const QString &t) { out.push_back(pdfText(t, false, 9.5)); };
  const auto heading = [&](const QString &t) { out.push_back(pdfText(t, true)); };
  out.push_back(pdfTitle(text(student, "name") + u" · Student Portfolio"_s, portfolioStudentLine(student)));

  heading(u"Exams"_s);
  const std::vector<Json> exams = portfolioList(p, "exams");
  if (exams.empty()) para(u"No exam results yet."_s);
  else {
    std::vector<std::vector<PdfValue>> rows;
    for (const Json &e : exams)
      rows.push_back({text(e, "name"), text(e, "percentage"), text(e, "grade"),
                      has(e, "rank") ? text(e, "rank") + u" of "_s + text(e, "of") : QString(), portfolioSubjects(e)});
    out.push_back(pdfTable({u"Exam"_s, u"%"_s, u"Grade"_s, u"Rank"_s, u"Subjects"_s}, rows, {1}));
  }

  heading(u"Attendance"_s);
  const std::vector<Json> attendance = portfolioList(p, "attendance");
  if (attendance.empty()) para(u"No attendance recorded yet."_s);
  else {
    std::vector<std::vector<PdfValue>> rows;
    for (const Json &a : attendance)
      rows.push_back({text(a, "session"), text(a, "days"), presentOf(a), text(a, "absent"), text(a, "percent")});
    out.push_back(pdfTable({u"Session"_s, u"Days"_s, u"Present"_s, u"Absent"_s, u"%"_s}, rows, {1, 2, 3, 4}));
  }

  heading(u"Achievements"_s);
  const std::vector<Json> achievements = portfolioList(p, "achievements");
  if (achievements.empty()) para(u"No achievements recorded yet."_s);
  for (const Json &a : achievements) para(text(a, "title") + u" — "_s + portfolioRecordLine(a, true));

  heading(u"Activities"_s);
  const std::vector<Json> activities = portfolioList(p, "activities");
  if (activities.empty()) para(u"No activities recorded yet."_s);
  for (const Json &a : activities) para(text(a, "title") + u" — "_s + portfolioRecordLine(a, false));

  heading(u"Teachers' ratings"_s);
  const std::vector<Json> ratings = portfolioList(p, "ratings");
  if (ratings.empty()) para(u"No ratings yet."_s);
  // With a stored average of 4.5 a family reads 4.5 / 5, while the office reads the doubled value
  // out of 10. Value and scale are chosen together here and again in the view's rating tiles, so a
  // change to one place needs the other.
  for (const Json &r : ratings)
    para(ratingLabel(text(r, "category")) + u": "_s +
         (family ? wholeOrText(numberAt(r, "average")) + u" / 5 from "_s : ratingScore(r) + u" / 10 from "_s) +
         text(r, "count"));

  heading(u"Class history"_s);
  const std::vector<Json> history = portfolioList(p, "history");
  if (history.empty()) para(u"No enrollment history recorded."_s);
  for (const Json &h : history)
    para((has(h, "session") ? text(h, "session") : u"—"_s) + u": "_s + (has(h, "class_name") ? text(h, "class_name") : u"—"_s) +
         (has(h, "section_name") ? u" - "_s + text(h, "section_name") : QString()) + u" ("_s + text(h, "status") + u')');

  // Missing counts are read as 0, so a portfolio without a documents object prints "0 of 0
  // documents verified".
  if (!family)
    para(wholeOrText(numberAt(documents, "verified")) + u" of "_s + wholeOrText(numberAt(documents, "on_file")) + u" documents verified"_s);
  return out;
}

// The portfolio is taken by value, so the coroutine owns its data and a reload of the screen
// during printing does not change it. The client may be null, as when the screen has no session.
QCoro::Task<void> printStudentPortfolio(QWidget *screen, ApiClient *client, Json portfolio, PortfolioReader reader) {
  std::vector<PdfSection> pages;
  pages.push_back(portfolioDocument(portfolio, reader));
  const QString title = portfolioDocumentTitle(portfolio);
  co_await printPages(screen, client, title, std::move(pages));
}

// ---- the view ---------------------------------------------------------------------------------

QWidget *studentPortfolioView(const Json &p, PortfolioReader reader) {
  const bool family = reader == PortfolioReader::family;
  const Json student = objectAt(p, "student");
  const PortfolioSummary summary = portfolioSummary(p);
  const std::vector<Json> exams = portfolioList(p, "exams");
  const std::vector<Json> attendance = portfolioList(p, "attendance");
  const std::vector<Json> achievements = portfolioList(p, "achievements");
  const std::vector<Json> activities = portfolioList(p, "activities");
  const std::vector<Json> ratings = portfolioList(p, "ratings");
  const std::vector<Json> history = portfolioList(p, "history");

  QWidget *view = column(0);
  view->setObjectName(u"portfolioView"_s);
  // header: who, and four figures
  QWidget *head = column(10);
  auto *who = new QHBoxLayout;
  who->setSpacing(12);
  who->addWidget(new ProfileTile(text(student, "name"), text(student, "photo"), 64), 0, Qt::AlignTop);
  auto *names = new QVBoxLayout;
  names->addWidget(textLabel(text(student, "name"), 20, 700, Kv::ink, true));
  names->addWidget(textLabel(portfolioStudentLine(student), 13, 400, Kv::muted, true));
  names->addStretch();
  who->addLayout(names, 1);
  static_cast<QVBoxLayout *>(head->layout())->addLayout(who);
  // A dash, not 0%, stands where there is nothing to average; 0% would read as a real result.
  const QString average = summary.average ? fixedText(*summary.average, 1) + u'%' : u"—"_s;
  const QString att = summary.latestAttendance ? text(*summary.latestAttendance, "percent") + u'%' : u"—"_s;
  auto *kpis = new KpiRow({new KpiTile(u"Exams"_s, QString::number(exams.size())), new KpiTile(u"Average"_s, average),
                           new KpiTile(u"Attendance"_s, att), new KpiTile(u"Achievements"_s, QString::number(achievements.size()))});
  kpis->setObjectName(u"portfolioFigures"_s);
  head->layout()->addWidget(kpis);
  view->layout()->addWidget(new KvCard(head));

  QWidget *examBox = column(8);
  for (size_t i = 0; i < exams.size(); ++i) {
    const Json &e = exams[i];
    auto *box = new QWidget;
    box->setObjectName(u"portfolioExam"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    // The #portfolioExam selector keeps the fill and the rounded corners on this box; a rule
    // without it would also apply to the labels inside.
    box->setStyleSheet(u"#portfolioExam { background: #F5F8FF; border-radius: 10px; }"_s);
    auto *b = new QVBoxLayout(box);
    b->setContentsMargins(10, 8, 10, 8);
    auto *title = new QHBoxLayout;
    title->addWidget(textLabel(text(e, "name"), 14, 700, Kv::ink, true), 1);
    // An unset bestExam never equals i, and a single exam gets no chip because there is nothing to
    // compare it with.
    if (summary.bestExam == i && exams.size() > 1) title->addWidget(new KvChip(u"Best"_s, KvTone::ok));
    b->addLayout(title);
    QStringList parts{text(e, "percentage") + u'%'};
    if (has(e, "grade")) parts << text(e, "grade");
    if (has(e, "rank") && numberAt(e, "rank") != 0) parts << u"rank "_s + text(e, "rank") + u" of "_s + text(e, "of");
    b->addWidget(textLabel(parts.join(u" · "_s), 13, 400, Kv::secondary, true));
    b->addWidget(textLabel(portfolioSubjects(e), 11, 400, Kv::muted, true));
    examBox->layout()->addWidget(box);
  }
  view->layout()->addWidget(section(u"Exams"_s, KvIcon::graduationCap, exams.empty(), u"No exam results yet."_s, examBox));

  QList<QStringList> rows;
  for (const Json &a : attendance) rows << QStringList{text(a, "session"), text(a, "days"), presentOf(a), text(a, "absent"), text(a, "percent")};
  view->layout()->addWidget(section(u"Attendance"_s, KvIcon::checkCircle, attendance.empty(), u"No attendance recorded yet."_s,
                                    new KvTable({u"Session"_s, u"Days"_s, u"Present"_s, u"Absent"_s, u"%"_s}, rows)));

  QWidget *achBox = column(8);
  for (const Json &a : achievements) achBox->layout()->addWidget(recordWidget(a, true));
  view->layout()->addWidget(section(u"Achievements"_s, KvIcon::award, achievements.empty(), u"No achievements recorded yet."_s, achBox));
  QWidget *actBox = column(8);
  for (const Json &a : activities) actBox->layout()->addWidget(recordWidget(a, false));
  view->layout()->addWidget(section(u"Activities"_s, KvIcon::sparkles, activities.empty(), u"No activities recorded yet."_s, actBox));

  auto *ratingBox = new QWidget;
  auto *flow = new FlowLayout(ratingBox, 8);
  for (const Json &r : ratings) {
    QWidget *tile = column(2);
    tile->setFixedWidth(150);
    tile->layout()->addWidget(textLabel(ratingLabel(text(r, "category")), 12, 400, Kv::muted));
    auto *score = new QHBoxLayout;
    score->setSpacing(4);
    score->addWidget(textLabel(family ? wholeOrText(numberAt(r, "average")) : ratingScore(r), 20, 700));
    score->addWidget(textLabel((family ? u"/ 5 from "_s : u"/ 10 from "_s) + text(r, "count"), 11, 400, Kv::muted), 1,
                     Qt::AlignBottom);
    static_cast<QVBoxLayout *>(tile->layout())->addLayout(score);
    flow->addWidget(tile);
  }
  view->layout()->addWidget(section(u"Teachers' ratings"_s, KvIcon::award, ratings.empty(), u"No ratings yet."_s, ratingBox));

  QWidget *histBox = column(6);
  for (const Json &h : history) {
    auto *line = new QHBoxLayout;
    line->addWidget(textLabel((has(h, "session") ? text(h, "session") : u"—"_s) + u": "_s +
                                  (has(h, "class_name") ? text(h, "class_name") : u"—"_s) +
                                  (has(h, "section_name") ? u" - "_s + text(h, "section_name") : QString()),
                              14, 600, Kv::ink, true),
                    1);
    line->addWidget(textLabel(capFirst(text(h, "status")), 12, 400, Kv::muted));
    static_cast<QVBoxLayout *>(histBox->layout())->addLayout(line);
  }
  if (!history.empty() || family) {
    const Json docs = objectAt(p, "documents");
    auto *foot = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(kvPixmap(KvIcon::checkCircle, Kv::muted, 16));
    foot->addWidget(icon);
    QLabel *footer = textLabel(wholeOrText(numberAt(docs, "verified")) + u" of "_s + wholeOrText(numberAt(docs, "on_file")) +
                                   u" documents verified"_s,
                               12, 400, Kv::muted);
    footer->setObjectName(u"portfolioDocuments"_s);
    foot->addWidget(footer, 1);
    static_cast<QVBoxLayout *>(histBox->layout())->addLayout(foot);
  }
  view->layout()->addWidget(section(u"Class history"_s, KvIcon::layers, history.empty(), u"No enrollment history recorded."_s, histBox));
  return view;
}

// ---- the screen -------------------------------------------------------------------------------

StudentPortfolioScreen::StudentPortfolioScreen(QString studentId, QWidget *parent)
    : LoadingScreen(parent), studentId_(std::move(studentId)) {
  setObjectName(u"studentPortfolioScreen"_s);
  // The session is looked up at the click, not when the button is made, so the one then in scope
  // is used. Without a loaded portfolio the click does nothing.
  auto *print = new PrintButton(u"Print / save as PDF"_s, [this] {
    AppScope *scope = AppScope::of(this);
    if (portfolio_) printStudentPortfolio(this, scope && scope->session ? &scope->session->client : nullptr, *portfolio_);
  });
  print->setObjectName(u"portfolioPrint"_s);
  print->hide();
  print_ = print;
  setHeader(new KvAppBar({.title = u"Portfolio"_s, .actions = {refreshButton(), print}}, this));
  refreshButton()->show();
  page_ = new QWidget;
  auto *box = new QVBoxLayout(page_);
  box->setContentsMargins(16, 12, 16, 24);
  setContent(readableScroll(page_, 960));
  // When a reload fails after an earlier success, the earlier portfolio is still held, so the
  // button stays.
  connect(this, &LoadingScreen::failed, this, [this] { print_->setVisible(portfolio_.has_value()); });
}

QString StudentPortfolioScreen::failureText(const QString &message) const { return message; }

QCoro::Task<Json> StudentPortfolioScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? scope->session->client.fresh() : scope->session->client;
  Json reply;
  try {
    reply = co_await c.get(u"/api/erp/students/"_s + shapes::idPart(studentId_) + u"/portfolio"_s);
  } catch (const ApiError &e) {
    // An ApiError keeps its own message, which failureText() passes on unchanged; anything else
    // becomes one general sentence.
    throw ApiError(e);
  } catch (...) {
    throw std::runtime_error("Couldn't load the portfolio.");
  }
  // A list or null could not be read as a portfolio and would show as an empty record, so it is
  // treated as a failure.
  if (!reply.is_object()) throw std::runtime_error("Couldn't load the portfolio.");
  co_return reply;
}

void StudentPortfolioScreen::present(const Json &data) {
  // The copy is stored before the button is shown, so a click finds something to print, and it is
  // the same data the view below is built from.
  portfolio_ = data;
  print_->show();
  clearBox(page_->layout());
  page_->layout()->addWidget(studentPortfolioView(data));
  static_cast<QVBoxLayout *>(page_->layout())->addStretch(1);
}

} // namespace kavrel::students
