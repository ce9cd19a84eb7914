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

// The full screens of two of the engine's kinds, given by the areas that build them once they
// are loaded: a certificate page's issue screen for its type key, and a report category's
// analytics page ("/analytics/" and the category) with the module's title. Until then a
// certificate page lists what was issued and an analytics page has no screen.
using CertificatePageFactory = std::function<QWidget *(const QString &kind)>;
using AnalyticsPageFactory = std::function<QWidget *(const QString &category, const QString &title)>;
CertificatePageFactory &certificatePageFactory();
AnalyticsPageFactory &analyticsPageFactory();

// Steps after the route table: the engine's tables, by exact (already canonical) href.
std::optional<ScreenBuilder> engineBuilderFor(const QString &roleKey, const QString &h, const QString &title);

} // namespace kavrel
