/*
 * Shows the taxed fee lines of a date range with totals, summaries by rate and by HSN/SAC code,
 * and a list of the lines. fetch joins the report and the GST settings into one value with the
 * keys "report" and "settings"; present takes it apart, keeps both halves in members and rebuilds
 * the page. The report is required and its failure is thrown, while failed settings become an
 * empty object. The export works from the stored report, and coming back from the fee settings
 * page loads everything again.
 */
#include "core/api/erp_api.h"
#include "core/values/clock.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/table_export.h"
#include "features/fee_administration/fee_reports.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// Serves both summaries: `rate` puts a percent sign after the key, so 18 reads "18%", and picks
// the object name. The first column has no heading because the card's title says what the key is.
QWidget *summary(const QString &title, const std::vector<Json> &groups, bool rate) {
  QList<QStringList> rows;
  for (const Json &g : groups)
    rows << QStringList{QString(fxText(g, "key") + (rate ? u"%"_s : QString())), fxText(g, "lines"), fxInr(g.value("taxable_value", Json())),
                        fxInr(g.value("cgst", Json())), fxInr(g.value("sgst", Json())), fxInr(g.value("total", Json()))};
  auto *t = new KvTable({QString(), u"Lines"_s, u"Taxable value"_s, u"CGST"_s, u"SGST"_s, u"Invoice value"_s}, rows);
  t->setObjectName(rate ? u"gstByRate"_s : u"gstByHsn"_s);
  return fxCard(t, title);
}

QWidget *line(const Json &l) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  // Empty and absent values become a dash, so the joined line below keeps its shape when a part is
  // missing.
  const auto orDash = [&](const char *k) { return fxText(l, k).isEmpty() ? u"—"_s : fxText(l, k); };
  col->addWidget(fxFigureRow({fxLabel(orDash("item"), Kv::ink, 700),
                              fxLabel(orDash("student") + u" · "_s + orDash("invoice_no") + u" · "_s + fxDay(l.value("date", Json())), Kv::secondary, 400, 12.5)},
                             fxInr(l.value("total", Json()))));
  auto *facts = new QWidget;
  auto *flow = new FlowLayout(facts);
  // A missing code stands out in the warning colour; a present one is as muted as the other facts.
  const QString hsn = fxText(l, "hsn_sac");
  flow->addWidget(hsn.isEmpty() ? fxLabel(u"HSN/SAC not set"_s, fxColours(FxTone::warning).text, 600, 12)
                                : fxLabel(u"HSN/SAC "_s + hsn, Kv::muted, 400, 12));
  // named texts: a braced list of builders would keep references to dead temporaries
  const QStringList texts{QString(fxText(l, "rate") + u"%"_s), QString(u"Taxable "_s + fxInr(l.value("taxable_value", Json()))),
                          QString(u"CGST "_s + fxInr(l.value("cgst", Json()))), QString(u"SGST "_s + fxInr(l.value("sgst", Json())))};
  for (const QString &t : texts) {
    auto *x = fxLabel(t, Kv::muted, 400, 12);
    // Unwrapped, so the flow layout moves a whole fact to the next row and does not break it in
    // the middle.
    x->setWordWrap(false);
    flow->addWidget(x);
  }
  col->addWidget(facts);
  return w;
}

// The "gst_settings" document; a failed read alone gives the empty document.
QCoro::Task<Json> gstSettings(ApiClient &c) {
  Json out = Json::object();
  try {
    ErpApi erp(c);
    auto call = erp.setting(u"gst_settings"_s);
    auto doc = co_await std::move(call);
    // Each step is checked before the next lookup: a document came, it is an object, and its
    // "value" is an object too.
    if (doc && doc->is_object() && doc->contains("value") && (*doc)["value"].is_object()) out = (*doc)["value"];
  } catch (...) {
  }
  co_return out;
}

} // namespace

QStringList gstHeader() {
  return {u"Invoice No"_s, u"Date"_s, u"Student"_s, u"Item"_s, u"HSN/SAC"_s, u"Rate %"_s, u"Taxable Value"_s, u"CGST"_s, u"SGST"_s, u"Invoice Value"_s};
}

// Key order follows the columns of gstHeader, so a change to one needs the same change to the
// other. Amounts and dates stay as the reply sent them, without the currency and day formats of
// the screen.
QList<QStringList> gstRows(const Json &reply) {
  QList<QStringList> out;
  for (const Json &l : fxList(reply.value("lines", Json()))) {
    QStringList row;
    for (const char *k : {"invoice_no", "date", "student", "item", "hsn_sac", "rate", "taxable_value", "cgst", "sgst", "total"}) row << fxText(l, k);
    out << row;
  }
  return out;
}

// Starts with the current month so far: opened on 14 August, the range runs from 1 to 14 August.
GstReportScreen::GstReportScreen(QWidget *parent)
    : FxRangeScreen(u"GST Report"_s, u"Export lines"_s, fxIso(QDate(Clock::today().year(), Clock::today().month(), 1)), fxToday(),
                    u"Invoices from"_s, parent) {
  setObjectName(u"gstReportScreen"_s);
  drawRange();
}

void GstReportScreen::addUnderBar(QVBoxLayout *col) {
  const QString gstin = fxText(settings_, "gstin");
  if (!gstin.isEmpty()) col->addWidget(fxLabel(u"GSTIN "_s + gstin, Kv::secondary, 600, 13));
}

void GstReportScreen::addSettingsBox(QVBoxLayout *col) {
  // An absent or null "enabled" counts as off and brings up the box.
  if (settings_.value("enabled", Json()) == true) return;
  auto *box = new QWidget;
  auto *bcol = new QVBoxLayout(box);
  bcol->setContentsMargins(0, 0, 0, 0);
  bcol->addWidget(new FxBanner(u"GST is not switched on for the school. Add the GSTIN in Fee Settings and mark taxable fee heads (with rate and HSN / SAC) in Fee Structure."_s,
                               FxTone::slate));
  auto *open = new QPushButton(u"Open Fee Settings"_s);
  open->setObjectName(u"gstOpenSettings"_s);
  open->setProperty("kind", u"text"_s);
  // The returned task is dropped here; a QCoro task runs on without its handle.
  connect(open, &QPushButton::clicked, this, [this] { openSettings(); });
  bcol->addWidget(open, 0, Qt::AlignLeft);
  col->addWidget(box);
}

QCoro::Task<Json> GstReportScreen::fetch() {
  ApiClient &base = fxClient(this);
  ApiClient &c = freshRead() ? base.fresh() : base;
  const QString path = u"/api/payments/gst-report?from="_s + encodeComponent(from_) + u"&to="_s + encodeComponent(to_);
  // QCoro tasks start when they are called, so the report and the settings are on their way
  // together, and the waits below only collect them.
  auto report = fxTryObject(c.get(path), u"Could not load the GST report"_s);
  auto settings = gstSettings(c);
  const FxOutcome r = co_await std::move(report);
  Json doc = co_await std::move(settings);
  // Checked after both waits, so the settings request is finished too before the failure is
  // thrown.
  if (!r.ok()) throw ApiError(0, r.error);
  Json out = Json::object();
  out["report"] = *r.reply;
  out["settings"] = std::move(doc);
  co_return out;
}

void GstReportScreen::present(const Json &data) {
  // Both lookups need their key to exist; fetch sets the two together.
  const Json &r = data["report"];
  // Stored ahead of drawRange, because addUnderBar takes the GSTIN from settings_.
  settings_ = data["settings"];
  reply_ = r;
  drawRange();
  const auto lines = fxList(r.value("lines", Json()));
  exportButton_->setVisible(!lines.empty());
  fxClear(box_);
  // in the scrolling column, so its sentence is never squeezed by the fixed range bar
  addSettingsBox(box_);
  // Comes after the settings box, so a period without taxed lines can still show why nothing is
  // taxed.
  if (lines.empty()) {
    box_->addWidget(fxCard(new Note(u"No taxed fee lines on invoices issued in this period."_s)));
    return;
  }
  const Json total = r.value("total", Json::object());
  box_->addWidget(new KpiRow({new KpiTile(u"Taxable value"_s, fxInr(total.value("taxable_value", Json()))),
                              new KpiTile(u"CGST"_s, fxInr(total.value("cgst", Json()))), new KpiTile(u"SGST"_s, fxInr(total.value("sgst", Json()))),
                              new KpiTile(u"Invoice value"_s, fxInr(total.value("total", Json())))}));
  // The banner depends on the report's own count, not on the lines drawn below.
  if (fxNum(r.value("missing_hsn", Json())) > 0)
    box_->addWidget(new FxBanner(fxText(r, "missing_hsn") + u" taxed line(s) have no HSN / SAC code; set it on the fee head in Fee Structure."_s,
                                 FxTone::warning, KvIcon::warning));
  box_->addWidget(summary(u"By rate"_s, fxList(r.value("by_rate", Json())), true));
  box_->addWidget(summary(u"By HSN / SAC"_s, fxList(r.value("by_hsn", Json())), false));
  auto *list = new QWidget;
  auto *col = new QVBoxLayout(list);
  col->setContentsMargins(0, 0, 0, 0);
  for (const Json &l : lines) col->addWidget(line(l));
  box_->addWidget(fxCard(list, QString::number(lines.size()) + u" taxed line"_s + (lines.size() == 1 ? QString() : u"s"_s)));
}

QCoro::Task<void> GstReportScreen::exportLines() {
  if (!reply_) co_return;
  // Copied because a reload may replace reply_ while the file is being saved.
  const Json r = *reply_;
  // Named by the report's own period, for example "gst-2025-04-01-to-2025-04-30.csv", whatever the
  // range fields show by now.
  const QString name = u"gst-"_s + fxText(r, "from") + u"-to-"_s + fxText(r, "to") + u".csv"_s;
  auto saving = exportCsv(this, name, gstHeader(), gstRows(r));
  co_await std::move(saving);
}

QCoro::Task<void> GstReportScreen::openSettings() {
  // The screen may be destroyed while the settings page is open; the pointer is then null and the
  // reload is skipped.
  QPointer<GstReportScreen> self(this);
  co_await fxPushAndWait(this, new FeeSettingsScreen);
  if (self) co_await reload();
}

} // namespace kavrel::fees_extra
