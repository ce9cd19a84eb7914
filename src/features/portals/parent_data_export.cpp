/*
 * Collects the guardian's account, school record, children and settings into rows of section,
 * field and value, then saves them as CSV or prints them as a table. exportParentData starts the
 * three reads together, lets each fail on its own, and passes the results through myDataRows, so
 * both formats show the same rows. The screen may close during any wait, so it is held by a
 * guarded pointer and checked again before use.
 */
#include "features/portals/parent_data_export.h"
#include "features/common/table_export.h"

#include "core/values/export_text.h"
#include "core/api/kavrel_api.h"
#include "core/academic/json_read.h"
#include "core/files/file_save.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/app_scope.h"
#include "features/common/platform_glue.h"
#include "features/common/snack.h"
#include "features/print/pdf_print.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
QString at(const std::optional<Json> &map, const char *key) {
  if (!map || !map->is_object()) return {};
  return academic::textAt(*map, key);
}

QString valueText(const Json &v) {
  if (v.is_null()) return {};
  return textOf(v);
}

} // namespace

// The six account and school record rows are present even when their source is missing, with empty
// values. Child and setting rows vary in number.
std::vector<MyDataRow> myDataRows(const std::optional<Json> &account, const std::vector<std::pair<QString, QString>> &children,
                                  const std::optional<Json> &guardian, const Json &settings) {
  std::vector<MyDataRow> rows{
      {u"Account"_s, u"Name"_s, at(account, "full_name")},
      {u"Account"_s, u"Sign-in email"_s, at(account, "email").toLower()},
      {u"School record"_s, u"Name"_s, QString(at(guardian, "first_name") + u' ' + at(guardian, "last_name")).trimmed()},
      {u"School record"_s, u"Email"_s, at(guardian, "email").toLower()},
      {u"School record"_s, u"Mobile"_s, at(guardian, "phone")},
      {u"School record"_s, u"Relationship"_s, at(guardian, "relation")},
  };
  // Each pair holds the line first and the name second, but the row shows the name as its field
  // and the line as its value.
  for (const auto &[line, name] : children) rows.push_back({u"Child"_s, name, line});
  if (settings.is_object())
    for (auto it = settings.begin(); it != settings.end(); ++it) rows.push_back({u"Setting"_s, qs(it.key()), valueText(it.value())});
  return rows;
}

QString myDataCsv(const std::vector<MyDataRow> &rows) {
  QStringList lines{u"Section,Field,Value"_s};
  for (const MyDataRow &r : rows) {
    lines << csvLine({r.value(0), r.value(1), r.value(2)});
  }
  // The leading byte order mark lets spreadsheet programs recognise the UTF-8 text that toUtf8()
  // later produces.
  return QChar(0xFEFF) + lines.join(u"\r\n"_s);
}

// Swaps each control character, such as a tab or line break, for one space, so "a\nb" becomes "a
// b" and the length stays the same.
QString printableValue(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c.category() == QChar::Other_Control) c = u' ';
  return out;
}

QString myDataFileName(const QString &date) { return cleanFileName(u"kavrel-my-data-"_s + date + u".csv"_s); }

QCoro::Task<void> exportParentData(QWidget *screen, bool spreadsheet, std::vector<ChildInfo> children) {
  QPointer<QWidget> self(screen);
  AppScope *app = screen ? AppScope::of(screen) : nullptr;
  if (!app || !app->session) co_return;
  // the snack bar goes to the window, which outlives the screen
  QPointer<QWidget> messenger(screen->window());
  ApiClient *client = &app->session->client;
  // Lives in the coroutine frame, so the API object outlasts the reads that are still waiting.
  auto api = std::make_shared<KavrelApi>(*client);
  try {
    auto meRead = client->get(u"/api/auth/me"_s);
    auto guardianRead = api->erp.myGuardianProfile();
    auto settingsRead = api->family.preference(u"parent-portal"_s);
    std::optional<Json> account, guardian;
    Json settings = Json::object();
    // Each read has its own try block, so a failure leaves only that part empty and the export
    // goes on.
    try {
      Json me = co_await std::move(meRead);
      if (me.is_object()) account = me;
    } catch (...) {
    }
    try {
      std::optional<Json> g = co_await std::move(guardianRead);
      if (g && g->is_object()) guardian = *g;
    } catch (...) {
    }
    try {
      Json stored = co_await std::move(settingsRead);
      if (stored.is_object()) settings = stored;
    } catch (...) {
    }
    std::vector<std::pair<QString, QString>> kids;
    for (const ChildInfo &c : children) kids.emplace_back(c.line(), c.name());
    const std::vector<MyDataRow> rows = myDataRows(account, kids, guardian, settings);
    // An ISO date and time starts with ten characters of date, as in "2025-03-07T09:15:00", so
    // left(10) drops the time.
    const QString date = Clock::now().toString(Qt::ISODate).left(10);
    if (spreadsheet) {
      const QString name = myDataFileName(date);
      const QByteArray bytes = myDataCsv(rows).toUtf8();
      const SavedFile saved = co_await saveFile(name, bytes, u"text/csv"_s);
      QWidget *near = self ? self.data() : messenger.data();
      if (near && saved.how == SavedAs::downloaded) tellSaved(near, saved, u"Your data was downloaded."_s);
      else if (near) showSnack(near, u"Your data is ready to save."_s);
    } else {
      // Printing needs the live screen, so a closed one ends the export here without a message.
      // The CSV branch has no such check and still saves.
      if (!self) co_return;
      std::vector<std::vector<PdfValue>> table;
      for (const MyDataRow &r : rows) {
        std::vector<PdfValue> cells;
        for (int i = 0; i < 3; ++i) cells.emplace_back(printableValue(r.value(i)));
        table.push_back(std::move(cells));
      }
      std::vector<PdfValue> headers{u"Section"_s, u"Field"_s, u"Value"_s};
      const QString title = u"My data, "_s + date;
      co_await printTable(self, client, std::move(headers), std::move(table), title);
    }
  } catch (const std::exception &e) {
    // Failed reads were absorbed above when awaited, so this mainly reports errors from building,
    // saving or printing. With both screen and window gone, nothing is shown.
    QWidget *near = self ? self.data() : messenger.data();
    if (near) showSnack(near, u"Could not prepare your data: "_s + QString::fromUtf8(e.what()));
  }
}

} // namespace kavrel::portals
