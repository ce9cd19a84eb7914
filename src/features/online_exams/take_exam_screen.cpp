/*
 * Lists a student's online papers and opens one for sitting. fetch() hands the server's rows over
 * as one JSON array; present() keeps them in rows_ and rebuilds the column from them. Both the
 * drawing and open() read a row through paperRowView(), so the chip a row shows and the test for
 * opening it rest on the same reading. When a paper reports that it was handed in, the list
 * reloads.
 */
#include "features/online_exams/take_exam_screen.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/exams/exams_kit.h"
#include "features/teacher/desk_kit.h"

#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::online_exams {

using academic::member;
using academic::textAt;
using academic::textOr;

// The exam may sit under an "exam" key beside the attempt, or the row may be the exam itself; both
// shapes end up in v.paper. An attempt that is missing or is no object leaves v.attempt empty,
// which is tested before each read through it.
PaperRowView paperRowView(const Json &row) {
  PaperRowView v;
  const Json &exam = member(row, "exam");
  v.paper = exam.is_object() ? exam : row;
  if (const Json &a = member(row, "attempt"); a.is_object()) v.attempt = a;
  v.submitted = v.attempt && textAt(*v.attempt, "status") == u"submitted";
  v.live = textAt(v.paper, "status").toLower() == u"live";
  std::optional<QDateTime> when;
  if (const QString at = textAt(v.paper, "scheduled_at"); !at.isEmpty())
    if (auto t = parseIsoDateTime(at)) when = t->toLocalTime();
  const std::optional<double> pass = readNumber(textAt(v.paper, "pass_marks"));
  // A submitted attempt without a readable score counts as 0 here. Reaching the pass mark is
  // enough: 14 against pass marks of 14 passes.
  const double score = v.attempt ? readNumber(member(*v.attempt, "score")).value_or(0) : 0;
  const bool passed = v.submitted && pass && score >= *pass;

  v.title = textAt(v.paper, "title", u"Untitled"_s);
  // A quiz of 20 marks, 15 questions and 30 minutes with no date reads "Quiz · 20 marks · 15
  // questions · 30 min"; a readable date takes the place of the question count.
  QString kind = textAt(v.paper, "exam_type") == u"quiz" ? u"Quiz"_s : u"Exam"_s;
  if (!member(v.paper, "total_marks").is_null()) kind += u" · "_s + textAt(v.paper, "total_marks") + u" marks"_s;
  QStringList parts{kind};
  if (when) {
    parts << shortDayName(when->date().dayOfWeek()) + u' ' + dayMonth(when->date(), false) + u" · "_s +
                 clockText(when->time());
  } else {
    parts << textAt(v.paper, "num_questions", u"0"_s) + u" questions"_s;
  }
  parts << textAt(v.paper, "duration_mins", u"0"_s) + u" min"_s;
  v.subtitle = parts.join(u" · "_s);

  // The order of the tests settles the state: a submitted attempt shows its score even while the
  // paper is live, and a completed paper is missed only when nothing was submitted. A score of 18
  // out of 40 with pass marks of 14 gives "18/40 · Passed"; without pass marks it is "18/40" in
  // the ok tone.
  if (v.submitted) {
    v.chip = textAt(*v.attempt, "score", u"0"_s) + u'/' + textAt(*v.attempt, "max_score", u"0"_s);
    if (pass) v.chip += passed ? u" · Passed"_s : u" · Failed"_s;
    v.tone = !pass || passed ? KvTone::ok : KvTone::danger;
  } else if (v.live) {
    v.chip = v.attempt ? u"Resume"_s : u"Start"_s;
    v.tone = KvTone::ok;
  } else if (textAt(v.paper, "status").toLower() == u"completed") {
    v.chip = u"Missed"_s;
    v.tone = KvTone::neutral;
  } else {
    v.chip = u"Scheduled"_s;
    v.tone = KvTone::brand;
  }

  v.sit.examId = textAt(v.paper, "id");
  v.sit.title = textAt(v.paper, "title", u"Paper"_s);
  bool whole = false;
  // Only a whole number is taken: "45" sets the duration, while "45.5" or an empty text leaves it
  // as SitPaperArgs had it.
  const qint64 minutes = textAt(v.paper, "duration_mins").toLongLong(&whole);
  if (whole) v.sit.durationMins = minutes;
  // Kept as parsed, without the change to local time made for the subtitle.
  if (const QString at = textAt(v.paper, "scheduled_at"); !at.isEmpty()) v.sit.scheduledAt = parseIsoDateTime(at);
  v.sit.passMarks = pass;
  return v;
}

TakeExamScreen::TakeExamScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"takeExamScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Online exams"_s, .actions = {refreshButton()}}, this));
  setContent(teacher::deskScroll(column_, 880));
}

QCoro::Task<Json> TakeExamScreen::fetch() {
  KavrelApi *api = exams::examsApi(this);
  // Without an API the result is an empty list, so present() draws its "no papers" row.
  if (!api) co_return Json::array();
  ErpApi erp(freshRead() ? api->erp.client().fresh() : api->erp.client());
  const auto rows = co_await erp.myOnlineExams();
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

void TakeExamScreen::present(const Json &data) {
  rows_.clear();
  for (const Json &r : academic::listOr(data)) rows_.push_back(r);
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  if (rows_.empty()) {
    auto *none = new PlatformRow({.title = u"No online papers right now"_s, .subtitle = u"Your teachers schedule them here"_s,
                                  .leading = new PlatformIconBox(KvIcon::award, 44)},
                                 host);
    none->setObjectName(u"noPapers"_s);
    column_->addWidget(none);
  }
  QPointer self(this);
  for (const Json &r : rows_) {
    const PaperRowView v = paperRowView(r);
    // Stays empty for a row that cannot be opened. The lambda holds its own copy of the row,
    // because rows_ is refilled on each present().
    std::function<void()> tap;
    if (v.live && !v.submitted) tap = [self, r] {
      if (self) self->open(r);
    };
    auto *row = new PlatformRow({.title = v.title, .subtitle = v.subtitle, .trailing = new KvChip(v.chip, v.tone, host),
                                 .onTap = tap, .leading = new PlatformIconBox(KvIcon::award, 44)},
                                host);
    row->setObjectName(u"paperRow"_s);
    row->setAccessibleName(v.title + u", "_s + v.chip);
    column_->addWidget(row);
  }
  column_->addStretch(1);
}

SitPaperScreen *TakeExamScreen::open(const Json &row) {
  const PaperRowView v = paperRowView(row);
  // Tested again because open() is public and may be given a row that was drawn without a tap.
  if (!v.live || v.submitted) return nullptr;
  auto *page = new SitPaperScreen(v.sit);
  QPointer self(this);
  connect(page, &SitPaperScreen::handedIn, this, [self] {
    if (self) self->reload();
  });
  exams::openExamPage(this, page);
  return page;
}

} // namespace kavrel::online_exams
