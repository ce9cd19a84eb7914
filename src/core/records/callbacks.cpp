/*
 * Ties the callback names used in the configuration tables to the code that answers them. The
 * registry fills itself on first use with bodies from the dataset row actions and four bodies
 * defined here, then notes the names a screen must supply; provide() adds or replaces bodies
 * later. A caller looks a body up by name and awaits the JSON it returns. The last two functions
 * walk the configuration tables and report names that nothing answers.
 */
#include "core/records/callbacks.h"

#include "core/api/kavrel_api.h"
#include "core/finance/expense_voucher.h"
#include "core/finance/finance_heads.h"
#include "core/records/dataset_config.h"
#include "core/records/doc_list_table.h"
#include "core/records/record_consoles.h"
#include "core/records/record_module.h"

namespace kavrel {

namespace {

// Anything but a map with a list under "rows" gives no rows instead of an exception. The second
// test is needed for {"rows": null}, as value() uses its default only for an absent key.
std::vector<Json> rowsOf(const Json &data) {
  const Json rows = data.is_object() ? data.value("rows", Json::array()) : Json::array();
  return rows.is_array() ? std::vector<Json>(rows.begin(), rows.end()) : std::vector<Json>{};
}

Json message(const QString &text) { return Json{{"message", ss(text)}}; }

QCoro::Task<Json> seedHeads(CallbackCall call) {
  co_return message(finance::seedMessage(co_await finance::seedDefaultHeads(call.api.client)));
}

QCoro::Task<Json> importHeads(CallbackCall call) {
  // Data that is not a map, or has no "text", becomes empty text and still goes to the import,
  // whose result words the answer.
  const QString text = call.data.is_object() ? textOf(call.data.value("text", Json(""))) : QString();
  co_return message(finance::importMessage(co_await finance::importFinanceHeads(call.api.client, text)));
}

QCoro::Task<Json> exportHeads(CallbackCall call) {
  const std::optional<finance::CsvSheet> sheet = finance::financeHeadsExport(rowsOf(call.data));
  // Without a sheet the answer holds "message" alone, so a caller can tell the two forms apart by
  // their members.
  if (!sheet) co_return message(u"Nothing to export"_s);
  Json rows = Json::array();
  for (const QStringList &r : sheet->rows) {
    // Rows are lists of text, not maps, so cells keep the sheet's order and repeated column names
    // lose nothing.
    Json line = Json::array();
    for (const QString &cell : r)
      line.push_back(ss(cell));
    rows.push_back(line);
  }
  Json header = Json::array();
  for (const QString &h : sheet->header)
    header.push_back(ss(h));
  co_return Json{{"fileName", ss(finance::kFinanceHeadsCsvName)}, {"header", header}, {"rows", rows}};
}

// The voucher's content; the print helpers lay it out on one page.
QCoro::Task<Json> expenseVoucherContent(CallbackCall call) {
  const finance::ExpenseVoucher v = finance::expenseVoucher(call.data);
  Json facts = Json::array();
  // Each fact is a two-item list rather than a map member, so the order holds and a label may
  // occur twice.
  for (const auto &[label, value] : v.facts)
    facts.push_back(Json::array({ss(label), ss(value)}));
  Json lines = Json::array();
  for (const finance::VoucherLine &l : v.lines)
    lines.push_back(Json{{"text", ss(l.text)}, {"size", l.size}, {"bold", l.bold}});
  co_return Json{{"fileName", ss(v.documentName)},
                 {"title", ss(v.title)},
                 {"subtitle", ss(v.subtitle)},
                 {"facts", facts},
                 {"lines", lines}};
}

// The captured `run` lives in the function object, not in the coroutine's frame, and a `run` with
// captures of its own may read them after a suspension. The function object must therefore outlive
// the call: do not replace a body through provide() while it is running.
CallbackBody fromRun(std::function<QCoro::Task<QString>(KavrelApi &, Json)> run) {
  return [run = std::move(run)](CallbackCall call) -> QCoro::Task<Json> {
    co_return message(co_await run(call.api, std::move(call.data)));
  };
}

// Names whose whole work is a screen, a dialog or printing: the screen layer provides them.
const char *const kScreenOwned[] = {
    // dataset screens, opens, tools, selection actions and create screens
    "_studentProfile", "_assignScreen", "_pingScreen", "_joinMeeting", "_editHomework", "_openSubmissions",
    "_openPayslips", "viewCertificate", "revokeCertificate", "_printOne", "_printSelected", "_quickAdd",
    "_importStudents", "_printIds", "verifyCertificate", "certificateSummary", "bulkIssueCertificates",
    "createCertificateTemplate", "uploadCertificateLetterhead", "_admissionScreen", "platformStudentCreate",
    "platformStaffCreate", "_studentDetail", "_studentEdit", "_staffDetail", "_staffEdit",
    // record-module editors, tools and row actions
    "openStoreOrderEditor", "viewRecordImage", "openFinanceBudgets", "downloadEmailTemplate", "composeNotice",
    "printNoticeRecord", "editAndPrintNotice", "printPublishedNotice",
    // document-list tools and item actions
    "feeLateFee", "feeDiscount", "feePreview", "feeImport", "feeExport", "previewCertificateTemplate",
    "downloadCertificateSample", "previewNotificationTemplate"};

} // namespace

CallbackRegistry &CallbackRegistry::instance() {
  static CallbackRegistry registry;
  return registry;
}

// Order decides who gets a name. Among row actions the first one with a `run` keeps it, as later
// ones are skipped; the four fixed names are inserted afterwards without that test, so they
// replace a row action's body of the same name. Screen names go to a separate list and leave the
// bodies as they are.
CallbackRegistry::CallbackRegistry() {
  for (const DatasetConfig &d : datasetCatalogue())
    for (const DatasetRowAction &a : d.rowActions)
      if (a.run && !bodies_.contains(a.callback)) bodies_.insert(a.callback, fromRun(a.run));
  bodies_.insert(u"_seed"_s, seedHeads);
  bodies_.insert(u"_import"_s, importHeads);
  bodies_.insert(u"_export"_s, exportHeads);
  bodies_.insert(u"expenseVoucherPdf"_s, expenseVoucherContent);
  for (const char *name : kScreenOwned)
    expectScreen(QString::fromUtf8(name));
}

// A second call for the same name replaces the body. A name declared as a screen stays declared,
// but screensWithoutBody() no longer lists it.
void CallbackRegistry::provide(const QString &name, CallbackBody body) {
  bodies_.insert(name, std::move(body));
}

void CallbackRegistry::expectScreen(const QString &name) {
  if (!screens_.contains(name)) screens_ << name;
}

// Null when the name has no body, even if a screen is declared for it. The pointer leads into
// bodies_, so it must not be kept past a provide().
const CallbackBody *CallbackRegistry::find(const QString &name) const {
  auto it = bodies_.constFind(name);
  return it == bodies_.constEnd() ? nullptr : &*it;
}

// Already true for a declared screen name before it has a body, so a true answer does not mean
// that find() returns one.
bool CallbackRegistry::resolves(const QString &name) const {
  return bodies_.contains(name) || screens_.contains(name);
}

bool CallbackRegistry::isScreenOwned(const QString &name) const { return screens_.contains(name); }

// The declared names still waiting for provide(); empty once each has a body.
QStringList CallbackRegistry::screensWithoutBody() const {
  QStringList out;
  for (const QString &name : screens_)
    if (!bodies_.contains(name)) out << name;
  return out;
}

// Gives one entry for each use, not for each name: a callback used by two tables appears twice,
// with the key or href of each. A new kind of table must be walked here too, or
// unresolvedCallbacks() does not check its names.
std::vector<CallbackUse> namedCallbacks() {
  std::vector<CallbackUse> out;
  for (const DatasetConfig &d : datasetCatalogue()) {
    for (const DatasetRowAction &a : d.rowActions) {
      // Kinds other than Run and Screen count as Open, so a kind added later would land there too.
      const CallbackKind kind = a.kind == DatasetRowAction::Kind::Run      ? CallbackKind::Run
                                : a.kind == DatasetRowAction::Kind::Screen ? CallbackKind::Screen
                                                                           : CallbackKind::Open;
      out.push_back({a.callback, kind, d.key});
    }
    for (const ToolAction &t : d.tools)
      out.push_back({t.callback, CallbackKind::Tool, d.key});
    for (const SelectionAction &s : d.selectionActions)
      out.push_back({s.callback, CallbackKind::Selection, d.key});
    if (!d.createScreen.isEmpty()) out.push_back({d.createScreen, CallbackKind::CreateScreen, d.key});
  }
  // Used for plain modules and for console tabs that hold a module; the names are recorded under
  // the module's own href, not the console's.
  const auto modules = [&out](const RecordModuleConfig &m) {
    for (const RecordTool &t : m.tools)
      out.push_back({t.callback, CallbackKind::Tool, m.href});
    for (const RecordRowAction &a : m.rowActions)
      out.push_back({a.callback, CallbackKind::RowAction, m.href});
    if (!m.editor.isEmpty()) out.push_back({m.editor, CallbackKind::Editor, m.href});
  };
  // The tables only supply the hrefs: the names come from what recordModuleFor() returns for each,
  // and an href it has nothing for is left out. Listing addresses keeps the tables from being
  // copied.
  for (const auto *table : {&kRecordModules(), &kManagedRecordModules()})
    for (const RecordModuleConfig &m : *table)
      if (const auto shown = recordModuleFor(m.href)) modules(*shown);
  for (const auto &[href, console] : recordConsoles())
    for (const ConsoleTab &t : console.tabs)
      if (t.module) modules(*t.module);
  for (const auto &[href, console] : docListConsoles()) {
    for (const DocTool &t : console.tools)
      out.push_back({t.run, CallbackKind::DocTool, href});
    for (const DocListTab &tab : console.tabs)
      for (const DocItemAction &a : tab.itemActions)
        out.push_back({a.run, CallbackKind::DocItem, href});
  }
  return out;
}

// For example, "_pingScreen" is declared as a screen. Used by a Screen action, it counts as
// answered before a body is provided; used by a Run action, it is reported until then, as find()
// gives null. For a table with the key "x" the line reads "x: _pingScreen".
QStringList unresolvedCallbacks(const CallbackRegistry &registry) {
  QStringList out;
  for (const CallbackUse &use : namedCallbacks()) {
    // A run action is the core's own work: a declared screen does not answer it.
    const bool answered =
        use.kind == CallbackKind::Run ? registry.find(use.name) != nullptr : registry.resolves(use.name);
    if (!answered) out << use.table + u": "_s + use.name;
  }
  return out;
}

} // namespace kavrel
