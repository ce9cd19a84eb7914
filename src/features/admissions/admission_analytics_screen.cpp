/*
 * Turns the admissions report of one period into a row of headline figures and a card for each
 * breakdown. fetch() reads the report for from_ and to_, and present() keeps it in report_, clears
 * the body and draws everything again. conversionTables() cuts the report into ConversionTable
 * values, and one such value feeds both the card and its CSV export, so the two share rows and
 * names. Missing or null figures become 0, a dash or an empty cell depending on the place, so an
 * incomplete report can still be drawn.
 */
#include "features/admissions/admission_analytics_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/records/options.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/clamp_text.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/table_export.h"
#include "features/common/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

namespace {

// Appends the sign to the figure as sent, with no scaling: 12 becomes "12%". A missing or null
// rate gives a dash, which keeps "unknown" apart from a real 0%.
QString pct(const Json &row, const char *key) {
  return row.is_object() && row.contains(key) && !row[key].is_null() ? textOf(row[key]) + u"%"_s : u"—"_s;
}
// Unlike a rate, a missing count reads as 0.
QString countText(const Json &row, const char *key) {
  return row.is_object() && row.contains(key) && !row[key].is_null() ? textOf(row[key]) : u"0"_s;
}
double num(const Json &row, const char *key) { return row.is_object() && row.contains(key) ? asNum(row[key]) : 0; }
// Entries that are not objects are dropped, so the ConversionTable methods can look up keys in a
// row without testing its type first.
std::vector<Json> rowsAt(const Json &report, const char *key) {
  std::vector<Json> out;
  if (report.is_object() && report.contains(key) && report[key].is_array())
    for (const Json &r : report[key])
      if (r.is_object()) out.push_back(r);
  return out;
}
// Zero counts as not recorded here: a campaign with cost 0 shows a dash, not a zero amount.
QString moneyOrDash(const Json &row, const char *key) { return num(row, key) > 0 ? money(num(row, key)) : u"—"_s; }

} // namespace

QString sourceLabel(const QString &key) { return admissionSourceLabel(key); }

// An unknown key is returned unchanged, so a new mode still appears under its raw name.
QString contactModeLabel(const QString &key) {
  static const std::pair<const char16_t *, const char16_t *> modes[] = {{u"call", u"Call"},   {u"whatsapp", u"WhatsApp"},
                                                                       {u"sms", u"SMS"},     {u"email", u"Email"},
                                                                       {u"any", u"Any"},     {u"not recorded", u"Not recorded"}};
  for (const auto &[k, label] : modes)
    if (key == QStringView(k)) return QString::fromUtf16(label);
  return key;
}

// label is optional; a table without one, such as the counsellor table, shows the key itself.
QString ConversionTable::name(const Json &row) const {
  const QString key = fieldText(row, "key");
  return label ? label(key) : key;
}

// Starts at 1, so the scale stays above zero when there are no rows or every count is 0. With
// counts 4, 10 and 7 it is 10, and each bar is drawn against that.
double ConversionTable::barMax() const {
  double most = 1;
  for (const Json &r : rows) most = std::max(most, num(r, "enquiries"));
  return most;
}

QString ConversionTable::facts(const Json &row) const {
  QStringList f{countText(row, "enquiries") + u" enquiries"_s, countText(row, "contacted") + u" contacted"_s,
                countText(row, "applied") + u" applied"_s, countText(row, "enrolled") + u" admitted"_s};
  // Lost is mentioned only when there is some, while the four counts before it appear even at 0.
  if (num(row, "lost") > 0) f << countText(row, "lost") + u" lost"_s;
  for (const auto &[title, text] : extra) f << title + u": "_s + text(row);
  return f.join(u" · "_s);
}

QString ConversionTable::exportName() const {
  static const QRegularExpression blanks(u"\\s+"_s);
  return u"admissions-by-"_s + title.toLower().replace(blanks, u"-"_s) + u".csv"_s;
}

// The column order must match exportRows(): name, five counts, the rate, then the extras. A column
// added in one place has to be added in the other.
QStringList ConversionTable::exportHeader() const {
  QStringList h{title, u"Enquiries"_s, u"Contacted"_s, u"Applied"_s, u"Admitted"_s, u"Lost"_s, u"Conversion %"_s};
  for (const auto &e : extra) h << e.first;
  return h;
}

QList<QStringList> ConversionTable::exportRows() const {
  QList<QStringList> out;
  for (const Json &r : rows) {
    QStringList line{name(r)};
    for (const char *key : {"enquiries", "contacted", "applied", "enrolled", "lost"}) line << countText(r, key);
    // The export leaves an unknown rate empty and writes a known one without a sign, because the
    // header already carries the %.
    line << (r.contains("conversion_rate") && !r["conversion_rate"].is_null() ? textOf(r["conversion_rate"]) : QString());
    for (const auto &e : extra) line << e.second(r);
    out << line;
  }
  return out;
}

// The order here is the order of the cards on the page. Just the campaign table has extra columns,
// and these reach both the facts line and the export.
std::vector<ConversionTable> conversionTables(const Json &report) {
  std::vector<ConversionTable> out;
  out.push_back({u"By source"_s, rowsAt(report, "by_source"), sourceLabel});
  out.push_back({u"By month"_s, rowsAt(report, "by_month"), monthShort});
  out.push_back({u"By counsellor"_s, rowsAt(report, "by_counsellor")});
  out.push_back({u"By campaign"_s,
                 rowsAt(report, "by_campaign"),
                 {},
                 {{u"Cost"_s, [](const Json &r) { return moneyOrDash(r, "cost"); }},
                  {u"Per admission"_s, [](const Json &r) { return moneyOrDash(r, "cost_per_admission"); }}}});
  out.push_back({u"By class"_s, rowsAt(report, "by_class")});
  out.push_back({u"By preferred contact"_s, rowsAt(report, "by_contact_mode"), contactModeLabel});
  return out;
}

AdmissionAnalyticsScreen::AdmissionAnalyticsScreen(QWidget *parent)
    : OfficePeriodScreen(u"admissionAnalyticsScreen"_s, u"Admission Reports"_s, parent) {
  redrawBar();
}

void AdmissionAnalyticsScreen::redrawBar() {
  startBar(u"How enquiries turn into admissions, by source, month, counsellor and campaign."_s);
  addPeriodBar(nullptr, u"Enquiries from"_s);
}

QCoro::Task<Json> AdmissionAnalyticsScreen::fetch() {
  // freshRead() comes from the base class and is passed on, so officeClient() can tell a refresh
  // from an ordinary read.
  ApiClient &client = officeClient(this, freshRead());
  const QString path = u"/api/erp/admission-analytics?from="_s + encodeComponent(from_) + u"&to="_s + encodeComponent(to_);
  const QString failed = u"Could not load the analytics."_s;
  Json reply = co_await officeRead(client, path, failed);
  co_return reply;
}

void AdmissionAnalyticsScreen::present(const Json &data) {
  report_ = data;
  clearLayout(body_);
  QWidget *host = body_->parentWidget();
  // A missing total becomes an empty object, and the tiles then show 0 or a dash through
  // countText() and pct().
  const Json total = data.contains("total") && data["total"].is_object() ? data["total"] : Json::object();
  const QString avg = data.contains("avg_days_to_admit") && !data["avg_days_to_admit"].is_null() ? textOf(data["avg_days_to_admit"]) : u"—"_s;
  body_->addWidget(new KpiRow({new KpiTile(u"Enquiries"_s, countText(total, "enquiries"), KvIcon::users),
                               new KpiTile(u"Contacted"_s, countText(total, "contacted") + u" ("_s + pct(total, "contact_rate") + u")"_s, KvIcon::mail),
                               new KpiTile(u"Applied"_s, countText(total, "applied"), KvIcon::document),
                               new KpiTile(u"Admitted"_s, countText(total, "enrolled"), KvIcon::graduationCap, Argb(0xFF16A34A)),
                               new KpiTile(u"Conversion"_s, pct(total, "conversion_rate"), KvIcon::checkCircle),
                               new KpiTile(u"Days to admit, on average"_s, avg, KvIcon::refresh)},
                              host));
  body_->addWidget(infoLine(u"Contacted: followed up past \"New\", or moved on. Applied: past the enquiry stage. Lost: marked not "
                            "interested before applying. The bar shows enquiries, with the admitted share in green."_s,
                            host));
  for (const ConversionTable &t : conversionTables(data)) body_->addWidget(table(t));
  body_->addStretch(1);
}

QWidget *AdmissionAnalyticsScreen::table(const ConversionTable &t) {
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto *head = new QHBoxLayout;
  head->addWidget(plainLine(t.title, body, Kv::ink, 15, 700), 1);
  if (!t.rows.empty()) {
    auto *exp = new QPushButton(u"Export"_s, body);
    exp->setObjectName(u"tableExport"_s);
    exp->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
    exp->setAccessibleName(u"Export "_s + t.title);
    // The table is captured by value, because t refers to an element of a temporary vector in
    // present() that is gone long before anyone clicks.
    connect(exp, &QPushButton::clicked, this, [this, t] { exportTable(t); });
    head->addWidget(exp);
  }
  col->addLayout(head);
  if (t.rows.empty()) {
    QLabel *none = plainLine(u"No enquiries in this period."_s, body, Kv::muted, 13);
    none->setAlignment(Qt::AlignCenter);
    col->addWidget(none);
  }
  // One maximum for the whole card, so bar lengths can be compared between its rows.
  const double most = t.barMax();
  for (const Json &r : t.rows) {
    auto *line = new QHBoxLayout;
    const QString full = t.name(r);
    // The name is cut to one line, so the full text is offered as a tooltip, passed through
    // plainToolTip() because it comes from the report.
    auto *name = new ClampText(full, 1, body);
    name->setFont(kvFont(13, 700));
    name->setToolTip(plainToolTip(full));
    line->addWidget(name, 1);
    line->addWidget(plainLine(pct(r, "conversion_rate"), body, Kv::ink, 13, 700));
    col->addLayout(line);
    col->addWidget(new ShareBar(num(r, "enquiries"), most, num(r, "enrolled"), std::nullopt, body));
    col->addWidget(plainLine(t.facts(r), body, Kv::muted, 11));
  }
  return new KvCard(body);
}

// The table is taken by value, so the coroutine has its own copy and a redraw during the export
// cannot pull the rows from under it.
QCoro::Task<void> AdmissionAnalyticsScreen::exportTable(ConversionTable t) {
  const QString name = t.exportName();
  const QStringList header = t.exportHeader();
  const QList<QStringList> rows = t.exportRows();
  co_await exportCsv(this, name, header, rows);
}

} // namespace kavrel::admissions_records
