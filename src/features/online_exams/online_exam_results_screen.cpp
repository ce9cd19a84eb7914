/*
 * Shows how the attempts at one paper went. fetch() reads them by the paper's id and returns one
 * JSON array, and present() turns that array into three count tiles and a table. The paper given
 * to the constructor supplies both the id and the header line, so the header needs no request of
 * its own.
 */
#include "features/online_exams/online_exam_results_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/online_exam_rules.h"
#include "core/api/kavrel_api.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/exams/exams_kit.h"
#include "features/teacher/desk_kit.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::online_exams {

using academic::textAt;

// Marks the paper lacks read as 0: a "Fractions quiz" out of 6 with no pass mark gives "Fractions
// quiz · pass mark 0/6".
QString resultsPaperLine(const Json &paper) {
  return textAt(paper, "title") + u" · pass mark "_s + textAt(paper, "pass_marks", u"0"_s) + u'/' + textAt(paper, "total_marks", u"0"_s);
}

OnlineExamResultsScreen::OnlineExamResultsScreen(Json paper, QWidget *parent) : LoadingScreen(parent), paper_(std::move(paper)) {
  setObjectName(u"onlineExamResultsScreen"_s);
  refreshButton()->show();
  auto *head = new QWidget(this);
  auto *col = new QVBoxLayout(head);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = u"Results"_s, .actions = {refreshButton()}}, head));
  // the paper's line stays above every state
  auto *line = teacher::deskText(resultsPaperLine(paper_), 13, 500, Kv::secondary, head);
  line->setObjectName(u"paperLine"_s);
  line->setWordWrap(true);
  line->setContentsMargins(16, 10, 16, 4);
  col->addWidget(line);
  setHeader(head);
  setContent(teacher::deskScroll(column_, 960));
}

QCoro::Task<Json> OnlineExamResultsScreen::fetch() {
  // Without an API the result is an empty array, which present() draws as the "No attempts yet."
  // note. A failed request is different: its exception is not caught here and leaves fetch().
  KavrelApi *api = exams::examsApi(this);
  if (!api) co_return Json::array();
  ErpApi erp(freshRead() ? api->erp.client().fresh() : api->erp.client());
  const auto rows = co_await erp.onlineExamResults(textAt(paper_, "id"));
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

void OnlineExamResultsScreen::present(const Json &data) {
  // Old attempts and old widgets both go first, so a second call after a refresh replaces the
  // results instead of adding to them.
  attempts_.clear();
  for (const Json &a : academic::listOr(data)) attempts_.push_back(a);
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  if (attempts_.empty()) {
    auto *note = new Note(u"No attempts yet."_s, KvIcon::document, host);
    note->setObjectName(u"noAttempts"_s);
    column_->addWidget(note);
    column_->addStretch(1);
    return;
  }
  // The tally takes a JSON array, so the vector is packed into one again. Tiles and table then
  // count from the same attempts_.
  Json list = Json::array();
  for (const Json &a : attempts_) list.push_back(a);
  const academic::OnlineResultTally t = academic::onlineResultTally(list);
  auto *kpis = new KpiRow({new KpiTile(u"Submitted"_s, QString::number(t.submitted), std::nullopt, Kv::brand),
                           new KpiTile(u"Passed"_s, QString::number(t.passed), std::nullopt, Kv::okText),
                           new KpiTile(u"Failed"_s, QString::number(t.failed), std::nullopt, Kv::danger)},
                          host);
  kpis->setObjectName(u"resultKpis"_s);
  column_->addWidget(kpis);
  QList<QStringList> rows;
  for (const Json &a : attempts_) rows << academic::onlineResultRow(a);
  auto *table = new KvTable(academic::onlineResultColumns(), rows, u"No attempts yet."_s, host);
  table->setObjectName(u"resultTable"_s);
  column_->addWidget(new KvCard(table, QString(), {8, 8, 8, 8}, host));
  column_->addStretch(1);
}

} // namespace kavrel::online_exams
