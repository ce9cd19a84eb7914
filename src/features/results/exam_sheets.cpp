/*
 * Loads an exam's admit card or result as JSON and shows it in a bottom sheet. The two open
 * functions at the end take the session from the calling widget and the id from the exam object,
 * then hand ExamSheet a loader and a body function. The sheet runs the loader once, on its first
 * show, and replaces the progress bar with the built body or a note with the error. The bodies are
 * assembled from small functions that turn JSON fields into text, and the printed hall ticket is
 * made from the same JSON as the card on screen.
 */
#include "features/results/exam_sheets.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/print/pdf_print.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using academic::member;
using academic::textAt;
using attendance::plainLabel;

namespace {

// An empty string still counts as present, so callers that must not show one also test the text,
// as hallTicketDoc does for the section.
bool present(const Json &row, const char *key) { return !member(row, key).is_null() && row.contains(key); }

QFrame *divider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  return line;
}

QVBoxLayout *column(QWidget *w) {
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  return col;
}

// Returns a reference, not a copy, so the row must outlive the loop over it. The entries are not
// checked here, which is why the loops skip those that are not objects.
const Json &objectList(const Json &row, const char *key) { return academic::listOr(member(row, key)); }

} // namespace

// A null gives an empty text, not a dash. The cut goes by length alone, so "9:30" with its four
// characters stays whole.
QString examClock(const Json &value) {
  if (value.is_null()) return {};
  const QString t = textOf(value);
  return t.size() < 5 ? t : t.left(5);
}

QString examNumber(const Json &value) {
  // Reading through the text form lets a mark sent as a string take the same path as one sent as a
  // number.
  const std::optional<double> n = value.is_null() ? std::nullopt : readNumber(textOf(value));
  if (!n || !std::isfinite(*n)) return u"—"_s;
  // The bound keeps the cast to qint64 in range and stays below 2^53, up to which a double holds
  // whole numbers exactly. So 42.0 gives "42", while 42.5 goes on to the one-decimal form.
  if (*n == std::floor(*n) && std::abs(*n) < 9e15) return QString::number(qint64(*n));
  return fixedText(*n, 1);
}

// ---- the sheet ------------------------------------------------------------------------

ExamSheet::ExamSheet(QWidget *parent, QString title, Loader loader, Body body)
    : BottomSheet(parent, 0.85), loader_(std::move(loader)), body_(std::move(body)) {
  setObjectName(u"examSheet"_s);
  setAccessibleName(title);
  // The `this->` is needed: the constructor's parameter `body` hides the inherited body(), and it
  // has already been moved from here.
  auto *outer = new QVBoxLayout(this->body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(20, 14, 20, 20);
  col->setSpacing(8);
  QLabel *heading = plainLabel(title, 16, 800, Kv::ink, page);
  heading->setObjectName(u"sheetTitle"_s);
  col->addWidget(heading);
  bar_ = new QProgressBar(page);
  // An empty range makes Qt draw a busy indicator, as no progress figure is known.
  bar_->setRange(0, 0);
  bar_->setMaximumHeight(3);
  bar_->setTextVisible(false);
  bar_->setAccessibleName(u"Loading"_s);
  bar_->hide();
  col->addWidget(bar_);
  // Stays empty until load() fills it, which holds the content's place between the bar and the
  // stretch.
  slot_ = new QVBoxLayout;
  col->addLayout(slot_);
  col->addStretch(1);
  auto *scroll = new QScrollArea(this->body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(page);
  outer->addWidget(scroll);
  setMinimumHeight(240);
}

void ExamSheet::showEvent(QShowEvent *e) {
  BottomSheet::showEvent(e);
  // A widget can get several show events, for example after its window was minimised. The flag
  // keeps the load to one run, so a failed load is not repeated by showing the sheet again.
  if (started_) return;
  started_ = true;
  load();
}

QCoro::Task<void> ExamSheet::load() {
  QPointer self(this);
  loading_ = true;
  bar_->show();
  // The outcome is kept in locals because the sheet may be deleted while the loader is awaited. No
  // member may be touched after the co_await until `self` has been checked.
  std::optional<Json> got;
  QString problem;
  try {
    Json reply = co_await loader_();
    got = std::move(reply);
  } catch (...) {
    problem = attendance::errorText(std::current_exception(), QString());
    // The empty fallback passed above marks an error that errorText has no words for. The
    // exception is then thrown again, just to reach its what() text.
    if (problem.isEmpty()) {
      try {
        std::rethrow_exception(std::current_exception());
      } catch (const std::exception &ex) {
        problem = QString::fromUtf8(ex.what());
      } catch (...) {
      }
    }
  }
  if (!self) co_return;
  loading_ = false;
  bar_->hide();
  // The JSON lives only as long as this coroutine, so a body that needs it later, such as in a
  // click handler, has to keep its own copy.
  if (got) content_ = body_(*got, this);
  else content_ = new Note(problem, KvIcon::cloudOff);
  // setParent() hides a widget, so the show() below is needed for the content to appear.
  content_->setParent(bar_->parentWidget());
  slot_->addWidget(content_);
  content_->show();
  // grow to the loaded content, within 85% of the window, still sitting on its bottom edge
  if (const QWidget *host = parentWidget()) {
    const QRect area = host->geometry();
    QLayout *pageLayout = bar_->parentWidget()->layout();
    // Without this the size hint could still be the one from before the content was added, as Qt
    // otherwise redoes the layout later from the event loop.
    pageLayout->invalidate();
    pageLayout->activate();
    // In a host 800 high, a page hint of 500 gives min(524, 680) = 524, and the sheet's top moves
    // to 276 below the host's top. A hint of 900 is held at 680 and scrolls. The sheet only grows
    // here; shorter content leaves its height alone.
    const int want = std::min(pageLayout->sizeHint().height() + 24, int(area.height() * 0.85));
    if (want > height()) {
      resize(width(), want);
      move(x(), area.y() + area.height() - want);
    }
  }
}

// ---- admit card -----------------------------------------------------------------------

QStringList admitFacts(const Json &t) {
  QStringList out;
  // A fact without a value is dropped together with its label, unlike on the printed ticket, where
  // most of them get a dash.
  const auto add = [&](const QString &label, const QString &value) {
    if (!value.isEmpty()) out << label + u": "_s + value;
  };
  add(u"Hall ticket no"_s, textAt(t, "hall_ticket_no"));
  add(u"Student"_s, textAt(t, "student_name"));
  // Joining only the filled parts avoids a stray separator: "8" and "B" give "8 - B", "8" alone
  // gives "8".
  QStringList cls;
  for (const char *k : {"class_name", "section"})
    if (const QString v = textAt(t, k); !v.isEmpty()) cls << v;
  add(u"Class"_s, cls.join(u" - "_s));
  add(u"Roll no"_s, textAt(t, "roll_no"));
  add(u"Admission no"_s, textAt(t, "admission_no"));
  add(u"Guardian"_s, textAt(t, "guardian_name"));
  add(u"Centre"_s, textAt(t, "exam_center"));
  return out;
}

QString admitPaperLine(const Json &p) {
  QStringList parts;
  if (const QString d = textAt(p, "paper_date"); !d.isEmpty()) parts << d;
  if (present(p, "reporting_time")) parts << u"report "_s + examClock(member(p, "reporting_time"));
  // The time range is the one part added without a test. With reporting at 09:00:00, a paper from
  // 09:30:00 to 12:30:00 and room "4", the line ends "report 09:00 · 09:30–12:30 · 4".
  parts << examClock(member(p, "start_time")) + u"–"_s + examClock(member(p, "end_time"));
  if (const QString r = textAt(p, "room"); !r.isEmpty()) parts << r;
  return parts.join(u" · "_s);
}

QWidget *admitCardBody(const Json &t) {
  auto *w = new QWidget;
  w->setObjectName(u"admitCard"_s);
  QVBoxLayout *col = column(w);
  QLabel *exam = plainLabel(textAt(t, "exam"), 15, 700, Kv::ink, w);
  exam->setObjectName(u"admitExam"_s);
  col->addWidget(exam);
  for (const QString &fact : admitFacts(t)) {
    QLabel *l = plainLabel(fact, 13, 400, Kv::secondary, w);
    l->setObjectName(u"admitFact"_s);
    col->addWidget(l);
  }
  col->addWidget(divider(w));
  for (const Json &p : objectList(t, "papers")) {
    if (!p.is_object()) continue;
    auto *row = new QWidget(w);
    row->setObjectName(u"admitPaper"_s);
    QVBoxLayout *rc = column(row);
    rc->setSpacing(1);
    rc->addWidget(plainLabel(textAt(p, "subject"), 13.5, 600, Kv::ink, row));
    QLabel *line = plainLabel(admitPaperLine(p), 12, 400, Kv::muted, row);
    line->setObjectName(u"admitPaperLine"_s);
    rc->addWidget(line);
    col->addWidget(row);
  }
  if (const QString ins = textAt(t, "instructions"); !ins.isEmpty()) {
    QLabel *l = plainLabel(ins, 12.5, 400, Kv::secondary, w);
    l->setObjectName(u"admitInstructions"_s);
    col->addWidget(l);
  }
  return w;
}

QString hallTicketJob(const Json &t) { return u"Hall Ticket · "_s + textAt(t, "exam"); }

// Gathers the ticket as plain text before any PDF block exists, so its wording can be checked
// without laying out a page.
HallTicketDoc hallTicketDoc(const Json &t) {
  HallTicketDoc doc;
  doc.title = u"HALL TICKET · "_s + textAt(t, "exam");
  // The type comes as a key with underscores, so "unit_test" prints as "unit test".
  doc.subtitle = textAt(t, "exam_type").replace(u'_', u' ');
  // The dash depends on the key being missing or null; an empty string is printed as it is.
  const auto dash = [&](const char *k) {
    const QString v = textAt(t, k);
    return present(t, k) ? v : u"—"_s;
  };
  QStringList cls;
  if (const QString c = textAt(t, "class_name"); !c.isEmpty()) cls << c;
  if (present(t, "section") && !textAt(t, "section").isEmpty()) cls << u"Section "_s + textAt(t, "section");
  doc.facts = {{u"Student"_s, textAt(t, "student_name")},
               {u"Hall ticket no"_s, dash("hall_ticket_no")},
               {u"Roll no"_s, dash("roll_no")},
               {u"Admission no"_s, dash("admission_no")},
               {u"Class"_s, cls.join(u" · "_s)},
               {u"Centre"_s, dash("exam_center")}};
  for (const Json &p : objectList(t, "papers")) {
    if (!p.is_object()) continue;
    // Each row must have exactly these five cells in this order, because hallTicketPage reads them
    // by index under its fixed column headings.
    doc.rows.push_back({textAt(p, "subject"), present(p, "paper_date") ? textAt(p, "paper_date") : u"—"_s,
                        examClock(member(p, "start_time")) + u" – "_s + examClock(member(p, "end_time")),
                        present(p, "room") ? textAt(p, "room") : u"—"_s, examNumber(member(p, "max_marks"))});
  }
  doc.instructions = textAt(t, "instructions");
  return doc;
}

PdfSection hallTicketPage(const Json &t) {
  const HallTicketDoc doc = hallTicketDoc(t);
  PdfSection page{pdfTitle(doc.title, doc.subtitle), pdfFacts(doc.facts, 2)};
  std::vector<std::vector<PdfValue>> rows;
  // Indexes 0 to 4 are read without a size check, relying on the rows hallTicketDoc builds. A new
  // column has to be added there, here and in the headings.
  for (const QStringList &r : doc.rows) rows.push_back({r[0], r[1], r[2], r[3], r[4]});
  page.push_back(pdfTable({u"Subject"_s, u"Date"_s, u"Time"_s, u"Room"_s, u"Max"_s}, rows, {4}));
  if (!doc.instructions.isEmpty()) {
    page.push_back(pdfText(u"Instructions"_s, true));
    page.push_back(pdfText(doc.instructions));
  }
  return page;
}

// ---- result sheet ---------------------------------------------------------------------

bool resultUnpublished(const Json &r) {
  // Only an explicit false decides here. A result without the flag is judged by its subjects, so
  // the empty object resultOf returns for "no result" also counts as unpublished.
  if (academic::isFalseAt(r, "published")) return true;
  const Json &subjects = member(r, "subjects");
  return !subjects.is_array() || subjects.empty();
}

QString resultSubtitle(const Json &s) {
  // Absence is tested first, since an absent student may have no mark and would otherwise read as
  // "Not marked yet".
  if (academic::isTrueAt(s, "is_absent")) return u"Absent"_s;
  if (member(s, "marks_obtained").is_null()) return u"Not marked yet"_s;
  QString out = u"Pass mark "_s + examNumber(member(s, "pass_marks"));
  if (present(s, "remarks")) out += u" · "_s + textAt(s, "remarks");
  return out;
}

// A missing mark still shows the maximum, as in "— / 100". A mark of 42.5 out of 100 with grade A
// gives "42.5 / 100  A".
QString resultMarks(const Json &s) {
  QString out = examNumber(member(s, "marks_obtained")) + u" / "_s + examNumber(member(s, "max_marks"));
  if (present(s, "grade_letter")) out += u"  "_s + textAt(s, "grade_letter");
  return out;
}

// Percentage and rank are left out when null. 412 of 500 with 82.4 percent and rank 3 gives "412 /
// 500  ·  82.4%  ·  Rank 3".
QString resultTotal(const Json &r) {
  QString out = examNumber(member(r, "total_marks")) + u" / "_s + examNumber(member(r, "total_max"));
  if (present(r, "percentage")) out += u"  ·  "_s + examNumber(member(r, "percentage")) + u"%"_s;
  if (present(r, "rank")) out += u"  ·  Rank "_s + textAt(r, "rank");
  return out;
}

std::optional<QString> resultAwaiting(const Json &r) {
  const Json &a = member(r, "awaiting_papers");
  // The type is tested before get<double>(), which fails on anything but a number. A count sent as
  // the string "2" therefore yields no line.
  if (!a.is_number() || !(a.get<double>() > 0)) return std::nullopt;
  return textOf(a) + u" paper(s) still to be marked."_s;
}

QWidget *examResultBody(const Json &r) {
  if (resultUnpublished(r)) {
    auto *note = new Note(u"Results for this exam have not been published yet."_s);
    note->setObjectName(u"resultUnpublished"_s);
    return note;
  }
  auto *w = new QWidget;
  w->setObjectName(u"resultSheet"_s);
  QVBoxLayout *col = column(w);
  // Builds one row for a subject or the total. `name` becomes the row's object name and also picks
  // the heavier title weight for the total, so renaming "resultTotal" changes its look.
  const auto line = [&](const QString &title, const QString &sub, const QString &right, const QString &name) {
    auto *row = new QWidget(w);
    row->setObjectName(name);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *left = new QVBoxLayout;
    left->setSpacing(1);
    left->addWidget(plainLabel(title, 13.5, name == u"resultTotal" ? 700 : 600, Kv::ink, row));
    if (!sub.isEmpty()) left->addWidget(plainLabel(sub, 12, 400, Kv::muted, row));
    h->addLayout(left, 1);
    QLabel *figure = plainLabel(right, 13.5, 700, Kv::ink, row);
    figure->setObjectName(u"resultFigure"_s);
    figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(figure);
    col->addWidget(row);
  };
  for (const Json &s : objectList(r, "subjects")) {
    if (!s.is_object()) continue;
    line(textAt(s, "subject"), resultSubtitle(s), resultMarks(s), u"resultSubject"_s);
  }
  col->addWidget(divider(w));
  line(u"Total"_s, {}, resultTotal(r), u"resultTotal"_s);
  if (const auto awaiting = resultAwaiting(r)) {
    QLabel *l = plainLabel(*awaiting, 11.5, 400, Kv::muted, w);
    l->setObjectName(u"resultAwaiting"_s);
    col->addWidget(l);
  }
  return w;
}

// ---- opening --------------------------------------------------------------------------

namespace {

// Plain coroutines with their arguments by value: the sheet may go while a read is out.
QCoro::Task<Json> hallTicketOf(QPointer<Session> s, QString examId) {
  // Thrown inside the coroutine, this surfaces at the co_await in ExamSheet::load(), which shows
  // it like a failed request.
  if (!s) throw ApiError(0, u"You are signed out."_s);
  co_return co_await s->api.erp.myHallTicket(examId);
}

QCoro::Task<Json> resultOf(QPointer<Session> s, QString examId, std::optional<QString> childId) {
  if (!s) throw ApiError(0, u"You are signed out."_s);
  // With a child id the result is read for that child; without one it is the signed-in user's own.
  if (childId) co_return co_await s->api.erp.childExamResult(*childId, examId);
  std::optional<Json> mine = co_await s->api.erp.myExamResult(examId);
  // Having no result is not an error: the empty object makes examResultBody show the not-published
  // note instead of a failure.
  if (!mine || mine->is_null()) co_return Json::object();
  co_return *mine;
}

} // namespace

ExamSheet *openAdmitCard(QWidget *from, const Json &exam) {
  QPointer<Session> s(attendance::sessionOf(from));
  const QString id = textAt(exam, "id");
  auto *sheet = new ExamSheet(
      from, u"Admit card"_s,
      [s, id] { return hallTicketOf(s, id); },
      [s](const Json &ticket, ExamSheet *sheet) -> QWidget * {
        auto *w = new QWidget;
        QVBoxLayout *col = column(w);
        col->setSpacing(12);
        col->addWidget(admitCardBody(ticket));
        auto *print = new QPushButton(kvKeyIcon(u"receipt"_s, kvColor(Kv::white)), u"Print hall ticket"_s, w);
        print->setObjectName(u"printHallTicket"_s);
        print->setProperty("kind", u"filled"_s);
        QPointer<ExamSheet> near(sheet);
        // The ticket is copied into the handler because the JSON passed to the body is gone by the
        // time of a click. Sheet and session are held as guarded pointers, since either may be
        // deleted first.
        QObject::connect(print, &QPushButton::clicked, w, [near, s, ticket] {
          if (!near) return;
          printPages(near, s ? &s->client : nullptr, hallTicketJob(ticket), {hallTicketPage(ticket)});
        });
        col->addWidget(print);
        return w;
      });
  // Closing the sheet deletes it, even in the middle of a load; the guard in load() covers that
  // case.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  return sheet;
}

ExamSheet *openExamResults(QWidget *from, const Json &exam, std::optional<QString> childId) {
  QPointer<Session> s(attendance::sessionOf(from));
  const QString id = textAt(exam, "id");
  auto *sheet = new ExamSheet(
      from, u"Results · "_s + textAt(exam, "name"),
      [s, id, childId] { return resultOf(s, id, childId); },
      [](const Json &result, ExamSheet *) { return examResultBody(result); });
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  return sheet;
}

} // namespace kavrel::results
