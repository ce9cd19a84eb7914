#pragma once
// The plainest screen of each kind the records and forms engine describes: a table read from
// the engine's configuration (lists, consoles, reports, datasets) or a form of its fields.
// The full screens of each kind replace these as their areas arrive.
#include "features/common/loading_screen.h"
#include "features/shell/route_table.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace kavrel {

class KavrelApi;
class KvTable;

struct EngineTable {
  QStringList columns;
  QList<QStringList> rows;
  QString note; // a sentence under the table, or empty
};
using EngineFetch = std::function<QCoro::Task<EngineTable>(KavrelApi &)>;

struct EngineScreenArgs {
  QString name; // the screen's objectName
  QString title;
  QString subtitle;
  QString emptyText = u"Nothing here yet."_s;
  EngineFetch fetch;
};

class EngineTableScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit EngineTableScreen(EngineScreenArgs args, QWidget *parent = nullptr);
  KvTable *table() const { return table_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  EngineScreenArgs args_;
  QWidget *body_;
  KvTable *table_ = nullptr;
};

// Steps after the route table: the engine's tables, by exact (already canonical) href.
std::optional<ScreenBuilder> engineBuilderFor(const QString &roleKey, const QString &h, const QString &title);

} // namespace kavrel
