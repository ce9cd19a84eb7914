/*
 * Fetches the student's grade rows and released report card terms, then draws them as summary
 * figures, tiles, a report card picker and a list of result cards. read() fills grades_ and
 * terms_, and draw() works from those two alone, so it can run again without a request. The two
 * requests fail differently: without grades the load fails, while without report cards the screen
 * just shows no terms. Both fields are written only after the last await, once the load is known
 * to be current.
 */
#include "features/portals/student_results_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/report_card_texts.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/family_bits.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/portals/portal_panels.h"
#include "features/portals/results_blocks.h"
#include "features/shell/open_by_href.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

StudentResultsScreen::StudentResultsScreen(QWidget *parent) : FamilyPage(u"studentResults"_s, 880, u"My results"_s, parent) {
  body()->setLoadingText(u"Loading your results"_s);
}

QCoro::Task<void> StudentResultsScreen::read(bool fresh) {
  QPointer<StudentResultsScreen> self(this);
  // The ticket is taken before the first await, so the check further down can tell whether this
  // load is still the current one.
  const auto mine = ticket();
  auto api = apiFor(fresh);
  if (!api) fail(u"Could not load your results."_s);
  // Stays unset if the request throws, but is set and empty when the reply has no published rows.
  // That difference separates a failed load from a student with no results yet.
  std::optional<std::vector<Json>> published;
  try {
    const std::vector<Json> rows = co_await api->lms.myGrades();
    published.emplace();
    for (const Json &r : rows)
      if (!academic::isFalseAt(r, "published")) published->push_back(r);
  } catch (...) {
  }
  if (!self) co_return;
  QStringList terms;
  try {
    const std::vector<Json> cards = co_await api->erp.myReportCards();
    terms = academic::releasedTerms(Json(cards));
  } catch (...) {
  }
  // The screen may have been destroyed or the load replaced during the awaits, so no member is
  // touched before this check.
  if (!self || !current(mine)) co_return;
  terms_ = std::move(terms);
  if (!published) fail(u"Could not load your results."_s);
  grades_ = std::move(*published);
}

void StudentResultsScreen::draw() {
  auto *page = new QWidget;
  page->setObjectName(u"resultsPage"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);

  const std::vector<Json> latest = latestResultPerSubject(grades_);
  qint64 high = 0, low = 0;
  // A result without a percentage falls in neither count, because the defaults 0 and 100 miss both
  // limits. For 75, 50, 49 and one unknown, high is 1 and low is 1.
  for (const Json &r : latest) {
    const std::optional<double> p = resultPercent(r);
    if (p.value_or(0) >= 75) ++high;
    if (p.value_or(100) < 50) ++low;
  }
  // Takes all the published results, unlike the two counts above, which see just the latest per
  // subject.
  const std::optional<qint64> average = averagePercent(grades_);
  auto *summary = new PlatformStatStrip({{Kv::okText, u"Average"_s, average ? QString::number(*average) + u'%' : u"\u2014"_s},
                                         {Kv::brand, u"75% or more"_s, QString::number(high)},
                                         {Kv::muted, u"Below 50%"_s, QString::number(low)}});
  summary->setObjectName(u"resultsSummary"_s);
  col->addWidget(new KvCard(summary));

  const GradeStats stats = gradeStats(grades_);
  col->addWidget(new CountTiles({{u"Overall"_s, Json(ss(QString::number(stats.overall) + u'%')), KvIcon::award, Kv::brand},
                                 {u"Exams graded"_s, Json(stats.count), KvIcon::document, Kv::okText},
                                 {stats.best ? u"Best \u00B7 "_s + stats.best->label : u"Best subject"_s,
                                  Json(ss(stats.best ? QString::number(stats.best->pct) + u'%' : u"\u2014"_s)), KvIcon::graduationCap,
                                  Kv::warnText}}));

  {
    AppScope *app = AppScope::of(this);
    QString school = u"School"_s;
    if (app && app->session && app->session->membership()) school = app->session->membership()->schoolName;
    QPointer<StudentResultsScreen> self(this);
    // The callback can run after the screen is gone, so it holds a QPointer and looks the scope up
    // afresh. The throw reaches whoever awaits the task.
    col->addWidget(new FamilyReportCard(school, terms_, [self](QString term) -> QCoro::Task<academic::SectionReportCards> {
      AppScope *a = self ? AppScope::of(self) : nullptr;
      if (!a || !a->session) throw std::runtime_error("closed");
      co_return co_await a->session->api.erp.myReportCard(term);
    }));
  }
  col->addWidget(new PlatformSection(u"Exam results"_s, u"Exams"_s, [this] { openModuleByHref(this, u"/exams"_s); }));
  // This row matters when a report card is released but no marks are: the page is then still
  // shown.
  if (grades_.empty()) {
    col->addWidget(new PlatformRow(
        {.icon = KvIcon::award, .title = u"No results yet"_s, .subtitle = u"Marks show here once your teachers publish them"_s}));
  } else {
    for (QWidget *card : resultCards(grades_)) col->addWidget(card);
  }
  col->addStretch(1);
  // The empty state is set or cleared on each draw, so one left from an earlier load goes away
  // once results arrive.
  setPage(page, false);
  // with nothing published and no report card released there is nothing to draw the figures of
  if (grades_.empty() && terms_.isEmpty())
    setEmpty(EmptyState{.text = u"Marks show here once your teachers publish them"_s, .title = u"No results yet"_s, .icon = KvIcon::award});
  else setEmpty(std::nullopt);
}

} // namespace kavrel::portals
