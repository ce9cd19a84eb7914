/*
 * Finds and runs the code behind a callback name on a record's data. runRecordCallback looks first
 * in one shared table of screen actions, which start with the four built in here and grow through
 * provideScreenAction, and then in CallbackRegistry, whose JSON reply it turns into a CSV export
 * or a short message. The actions are coroutines that may outlive the widget that started them, so
 * those that touch it after a wait hold it in a QPointer and test that first. Two lookups tell
 * callers beforehand whether a name is known.
 */
#include "features/records/record_actions.h"

#include "features/records/doc_list_screen.h"

#include "core/api/kavrel_api.h"
#include "core/files/file_save.h"
#include "core/finance/expense_voucher.h"
#include "core/records/callbacks.h"
#include "core/records/record_module_hooks.h"
#include "core/values/export_text.h"
#include "features/common/net_image.h"
#include "features/common/paste_dialog.h"
#include "features/common/platform_glue.h"
#include "features/common/plain_text.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/print/expense_voucher_pdf.h"
#include "features/print/pdf_print.h"
#include "features/records/record_values.h"
#include "features/records/store_order_sheet.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {


QCoro::Task<void> printVoucher(QWidget *context, KavrelApi &api, Json data) {
  const finance::ExpenseVoucher voucher = finance::expenseVoucher(data);
  std::vector<PdfSection> sections;
  sections.push_back(expenseVoucherSection(voucher));
  // the voucher number comes from the server; it names the printed file
  const QString title = cleanFileName(voucher.documentName);
  co_await printPages(context, &api.client, title, std::move(sections));
}

QCoro::Task<void> importHeads(QWidget *context, KavrelApi &api, Json data) {
  QPointer<QWidget> self(context);
  const QString title = u"Import Heads"_s;
  const QString hint = u"Type, Name, Code, Description\nIncome, Tuition Fee, TUI, Monthly tuition"_s;
  const PasteArgs ask{.name = u"pasteCsv"_s, .title = title, .placeholder = hint, .fixedFont = true};
  const std::optional<QString> text = co_await askPastedText(context, ask);
  // No text means nothing was entered to import, and a null self means the widget went away during
  // the wait; both end silently.
  if (!text || !self) co_return;
  // The body is fetched straight from the registry because this function holds the same name in
  // the screen table: going through runRecordCallback would land here again and ask for the text
  // once more.
  const CallbackBody *body = CallbackRegistry::instance().find(u"_import"_s);
  if (!body) co_return;
  CallbackCall call{api, Json{{"text", ss(*text)}}};
  const Json reply = co_await (*body)(std::move(call));
  if (self) showSnack(self, textOf(reply.value("message", Json(""))));
  (void)data;
}

QCoro::Task<void> downloadTemplate(QWidget *context, KavrelApi &, Json data) {
  const QString name = records::emailTemplateFileName(data.value("name", Json("")));
  const QByteArray html = records::emailTemplateHtml(data).toUtf8();
  QPointer<QWidget> self(context);
  const QString type = u"text/html"_s;
  const SavedFile saved = co_await saveFile(name, html, type);
  if (self) tellSaved(self, saved, u"Template downloaded ✓"_s);
}

// The row's photo: its `image`, a data URL or a web address, else the first data URL the row holds.
QString photoAddressOf(const Json &data) {
  // A blank `image` does not count: with "  " there and a decodable data URL in another field, the
  // other field is used. The scan below accepts data URLs only, so a web address outside `image`
  // is not picked up.
  if (const auto it = data.find("image"); it != data.end() && it->is_string())
    if (const QString image = textOf(*it).trimmed(); !image.isEmpty()) return image;
  for (const auto &[k, v] : data.items())
    if (v.is_string() && dataUrlBytes(v)) return textOf(v);
  return {};
}

QCoro::Task<void> viewImage(QWidget *context, KavrelApi &, Json data) {
  QPointer<QWidget> self(context);
  const QString address = photoAddressOf(data);
  if (address.isEmpty()) {
    showSnackFor(context, u"This album has no photo yet."_s, 4000);
    co_return;
  }
  QImage image;
  // Embedded bytes are decoded on the spot and other addresses are fetched. Undecodable bytes, an
  // empty url and a failed fetch all leave `image` null, which the single check below reports.
  if (const std::optional<QByteArray> bytes = dataUrlBytes(Json(ss(address)))) {
    image.loadFromData(*bytes);
  } else if (const QString url = imageUrlFor(address); !url.isEmpty() && !url.startsWith(u"data:"_s)) {
    if (std::optional<QImage> fetched = co_await fetchImage(QUrl(url), context)) image = std::move(*fetched);
  }
  if (!self) co_return;
  if (image.isNull()) {
    showSnack(context, u"Could not load this photo."_s);
    co_return;
  }
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"recordImage"_s);
  dialog->setWindowTitle(u"Photo"_s);
  auto *box = new QVBoxLayout(dialog);
  auto *picture = new QLabel(dialog);
  picture->setObjectName(u"recordPhoto"_s);
  // The picture is fitted to a 480 by 480 box in both directions: 1200x800 becomes 480x320, and
  // 100x50 is enlarged to 480x240.
  picture->setPixmap(QPixmap::fromImage(image).scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAccessibleName(u"Photo"_s);
  box->addWidget(picture);
  auto *close = new QPushButton(u"Close"_s, dialog);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  box->addWidget(close, 0, Qt::AlignRight);
  // The dialog is a child of the window, so closing the window during the wait may already have
  // deleted it; the guard prevents touching it then.
  QPointer<QDialog> guard(dialog);
  co_await openAndWait(dialog);
  if (guard) dialog->deleteLater();
}

// The table is a local static built on first call, so provideScreenAction can be called at any
// point of start-up without depending on initialisation order.
QHash<QString, ScreenAction> &screenActions() {
  static QHash<QString, ScreenAction> actions{{u"expenseVoucherPdf"_s, printVoucher},
                                                     {u"_import"_s, importHeads},
                                                     {u"downloadEmailTemplate"_s, downloadTemplate},
                                                     {u"viewRecordImage"_s, viewImage}};
  return actions;
}

// Anything but an array gives an empty list.
QStringList cellsOf(const Json &list) {
  QStringList out;
  if (list.is_array())
    for (const Json &c : list) out << textOf(c);
  return out;
}

} // namespace

// Inserting under a name already present replaces its action, built-in ones included.
void provideScreenAction(const QString &name, ScreenAction action) { screenActions().insert(name, std::move(action)); }

// The pointer leads into a constant table that lives as long as the program, so callers may keep
// it. An unknown name gives null.
const RecordEditor *recordEditor(const QString &name) {
  static const QHash<QString, RecordEditor> editors{{u"openStoreOrderEditor"_s, openStoreOrderEditor}};
  auto it = editors.constFind(name);
  return it == editors.constEnd() ? nullptr : &*it;
}

bool screenCallbackAnswered(const QString &name) {
  return screenActions().contains(name) || recordEditor(name) || docListToolProvided(name);
}

// Unlike screenCallbackAnswered, this counts registry bodies but not editors or document-list
// tools, since runRecordCallback does not start those.
bool recordCallbackRuns(const QString &name) {
  if (screenActions().contains(name)) return true;
  return CallbackRegistry::instance().find(name) != nullptr;
}

QCoro::Task<void> runRecordCallback(QWidget *context, KavrelApi &api, QString name, Json data) {
  if (auto it = screenActions().constFind(name); it != screenActions().constEnd()) {
    co_await (*it)(context, api, std::move(data));
    co_return;
  }
  const CallbackBody *body = CallbackRegistry::instance().find(name);
  if (!body) co_return;
  QPointer<QWidget> self(context);
  CallbackCall call{api, std::move(data)};
  const Json reply = co_await (*body)(std::move(call));
  // The body has finished by now, so a vanished widget loses only the display of its result.
  // Non-objects must stop here because value() below throws on them.
  if (!self || !reply.is_object()) co_return;
  // Both keys are needed for an export, and a `message` in such a reply is not shown. For example,
  // header ["Type","Name"] with rows [["Income","Tuition Fee"]] exports one row under two
  // headings; a missing header becomes an empty one.
  if (reply.contains("fileName") && reply.contains("rows")) {
    ExportRows rows;
    for (const Json &r : reply["rows"]) rows << cellsOf(r);
    const QString fileName = textOf(reply["fileName"]);
    const QStringList header = cellsOf(reply.value("header", Json::array()));
    co_await exportCsv(self, fileName, header, rows);
    co_return;
  }
  if (const Json m = reply.value("message", Json()); m.is_string()) showSnack(self, textOf(m));
}

} // namespace kavrel::records
