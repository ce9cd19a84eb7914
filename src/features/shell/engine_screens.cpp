/*
 * Shows an engine table as a screen in two steps that meet in one Json value: fetch() runs the
 * caller's read and packs the result, and present() unpacks it into a fresh table. The constructor
 * builds the frame that stays (app bar, subtitle, body and its column layout), so present()
 * replaces only the table and the note. The keys tableJson() writes must stay the ones present()
 * reads, since a missing key shows there as empty.
 */
#include "features/shell/engine_screens.h"

#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/json.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_table.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

namespace {
Json tableJson(const EngineTable &t) {
  Json rows = Json::array();
  for (const QStringList &r : t.rows) {
    Json row = Json::array();
    for (const QString &c : r) row.push_back(c.toStdString());
    rows.push_back(std::move(row));
  }
  Json columns = Json::array();
  for (const QString &c : t.columns) columns.push_back(c.toStdString());
  return {{"columns", columns}, {"rows", rows}, {"note", t.note.toStdString()}};
}

QLabel *plainLabel(const QString &text, const QString &name) {
  auto *l = new QLabel(text);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}
} // namespace

EngineTableScreen::EngineTableScreen(EngineScreenArgs args, QWidget *parent)
    : LoadingScreen(parent), args_(std::move(args)) {
  setObjectName(args_.name);
  setHeader(new KvAppBar({.title = args_.title, .actions = {refreshButton()}}, this));
  body_ = new QWidget;
  auto *column = new QVBoxLayout(body_);
  column->setContentsMargins(16, 12, 16, 16);
  // a short table sits under its subtitle, not in the middle of the page
  column->setAlignment(Qt::AlignTop);
  if (!args_.subtitle.isEmpty()) column->addWidget(plainLabel(args_.subtitle, u"engineSubtitle"_s));
  setContent(body_);
}

QCoro::Task<Json> EngineTableScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  // A copy held by the coroutine itself, as is `api`: the read can be suspended midway and must
  // not depend on `args_` by then.
  EngineFetch read = args_.fetch;
  KavrelApi api(scope->session->client);
  co_return tableJson(co_await read(api));
}

void EngineTableScreen::present(const Json &data) {
  auto *column = static_cast<QVBoxLayout *>(body_->layout());
  if (table_) {
    // deleteLater() acts only once control is back in the event loop, so the old table leaves the
    // layout now.
    column->removeWidget(table_);
    table_->deleteLater();
  }
  QStringList columns;
  for (const Json &c : data.value("columns", Json::array())) columns << textOf(c);
  QList<QStringList> rows;
  for (const Json &r : data.value("rows", Json::array())) {
    QStringList row;
    for (const Json &c : r) row << textOf(c);
    rows << row;
  }
  table_ = new KvTable(columns, rows, args_.emptyText);
  table_->setObjectName(u"engineTable"_s);
  column->addWidget(table_, 1);
  // The old note is looked up before the new one is added: both carry the same name, and a later
  // search could find the wrong one.
  if (QLabel *old = body_->findChild<QLabel *>(u"engineNote"_s)) old->deleteLater();
  const QString note = textOf(data.value("note", Json("")));
  if (!note.isEmpty()) column->addWidget(plainLabel(note, u"engineNote"_s));
}

} // namespace kavrel
