/*
 * Turns pasted comma-separated lines into fee head objects and supplies five tools that work on
 * the fee structure document. The late fee, discount and import tools ask the user first, then
 * build a DocChange, a function from document to document, and hand it to the apply callback with
 * a message. The preview and the export read the copy of the document they were given and write
 * nothing back. Dialogs are held by guarded pointers across waits, because they may be destroyed
 * while open.
 */
#include "features/fees/fee_structure_tools.h"

#include "core/files/csv.h"
#include "core/finance/money_text.h"
#include "core/records/doc_list_callbacks.h"
#include "core/values/rupee_text.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/paste_dialog.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/fees/billing_rules.h"
#include "features/fees/fee_widgets.h"
#include "features/records/doc_list_screen.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

#include <cmath>

namespace kavrel::fees {

namespace {

// Gives 0 for a head without a usable id. Text ids are read too, so "12" counts as 12, and the 0
// can't raise a maximum that starts at 0.
qint64 idOf(const Json &head) {
  if (!head.is_object() || !head.contains("id")) return 0;
  const Json &id = head.at("id");
  if (id.is_number()) return readWhole(id).value_or(0);
  bool ok = false;
  const qint64 n = textOf(id).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

// The match is exact and case-sensitive: "Quarterly" is kept, while "quarterly" or an empty cell
// becomes the fallback without a problem being reported.
QString oneOf(const QString &cell, std::initializer_list<const char16_t *> allowed, const QString &otherwise) {
  for (const char16_t *a : allowed)
    if (cell == QStringView(a)) return cell;
  return otherwise;
}

} // namespace

// Finds the largest existing id, then builds one head for each row with a name and an acceptable
// amount. With existing ids 3 and 7 the first new head gets 8. A refused amount adds a sentence to
// problems; a row without a name is skipped silently.
FeeHeadImport parseFeeHeadsCsv(const QString &text, const std::vector<Json> &existing) {
  FeeHeadImport out;
  qint64 counter = 0;
  for (const Json &h : existing) counter = std::max(counter, idOf(h));
  // quoted cells keep their commas, so "2,500" is one amount
  const QList<QStringList> rows = parseCsv(text);
  int line = 0;
  for (const QStringList &raw : rows) {
    ++line;
    QStringList cells;
    // Short rows are padded with empty cells and extra cells are ignored, so the fixed indexes
    // below stay in range.
    for (int i = 0; i < 6; ++i) cells << (i < raw.size() ? csvTrimmed(raw[i]) : QString());
    const QString &name = cells[0];
    if (name.isEmpty()) continue;
    QString amountText = cells[2];
    if (amountText.endsWith(u"/-"_s)) amountText.chop(2); // "₹1200/-"
    double amount = 0;
    if (!amountText.trimmed().isEmpty()) {
      const ParsedAmount parsed = parseAmount(amountText, u"Amount"_s);
      if (parsed.amount) {
        amount = *parsed.amount;
      } else if (QString(amountText).remove(u'₹').remove(u',').trimmed().toDouble() == 0 &&
                 parsed.error->endsWith(u" must be greater than zero"_s)) {
        amount = 0;
      } else {
        out.problems << u"Line "_s + QString::number(line) + u" (" + name + u"): "_s + *parsed.error + u"."_s;
        continue;
      }
    }
    const QString freq = oneOf(cells[3], {u"Monthly", u"Quarterly", u"Annually", u"One-time"}, u"Monthly"_s);
    Json head = Json::object();
    head["id"] = ++counter;
    head["name"] = ss(name);
    head["category"] = ss(oneOf(cells[1], {u"Academic", u"Facility", u"Optional"}, u"Academic"_s));
    // Whole amounts are stored as JSON integers and others as decimals: 2500.0 becomes 2500, 99.5
    // stays 99.5.
    head["amount"] = std::floor(amount) == amount ? Json(qint64(amount)) : Json(amount);
    head["freq"] = ss(freq);
    head["applies"] = ss(cells[4].isEmpty() ? u"All Classes"_s : cells[4]);
    // The first letter decides: "Optional" or "opt" makes the head optional, while an empty cell
    // or another first letter leaves it mandatory.
    head["mandatory"] = !(cells[5].startsWith(u'o') || cells[5].startsWith(u'O'));
    head["dueIn"] = freq == u"One-time" ? "At event" : "5th of every month";
    head["active"] = true;
    out.heads.push_back(std::move(head));
  }
  return out;
}

} // namespace kavrel::fees

namespace kavrel::fees {

namespace {

// A missing key, a null value and a document that is no object all read as empty text.
QString textAt(const Json &doc, const char *key) {
  if (!doc.is_object() || !doc.contains(key) || doc.at(key).is_null()) return {};
  return textOf(doc.at(key));
}

// Entries that are no objects are dropped, so callers may look up keys on the results without
// checking the type again.
std::vector<Json> headsOf(const Json &doc) {
  std::vector<Json> out;
  if (doc.is_object() && doc.contains("heads") && doc.at("heads").is_array())
    for (const Json &h : doc.at("heads"))
      if (h.is_object()) out.push_back(h);
  return out;
}

// Maps head name to percentage. The text "10" is read like the number 10, and a value that can't
// be read becomes 0, which the preview shows as no discount.
QHash<QString, double> discountsOf(const Json &doc) {
  QHash<QString, double> out;
  const Json d = doc.is_object() ? doc.value("discounts", Json()) : Json();
  if (d.is_object())
    for (auto it = d.begin(); it != d.end(); ++it) {
      bool ok = false;
      const QString t = textOf(*it).trimmed();
      qint64 whole = t.toLongLong(&ok);
      out.insert(qs(it.key()), ok ? double(whole) : readNumber(t).value_or(0));
    }
  return out;
}

// The key is both the object name of the input in the dialog and the key of its text in the
// answer, so it has to be unique within a form.
struct FormField {
  QString key, label, initial;
};

// Built outside the coroutine: g++ 12 mishandles lambdas inside coroutines.
QDialog *buildForm(QWidget *context, const QString &title, const QList<FormField> &fields, const QStringList &heads,
                   const QString &submit) {
  // With a context the dialog belongs to its window and goes with it; without one, the deleteLater
  // in askForm is what frees it.
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"feeToolForm"_s);
  dialog->setWindowTitle(title);
  auto *box = new QVBoxLayout(dialog);
  auto *heading = new QLabel(title, dialog);
  heading->setFont(kvFont(17, 700));
  box->addWidget(heading);
  if (!heads.isEmpty()) {
    auto *label = new QLabel(u"Fee Head"_s, dialog);
    QComboBox *pick = choiceBox(u"head"_s, u"Fee Head"_s, dialog);
    pick->addItems(heads);
    label->setBuddy(pick);
    box->addWidget(label);
    box->addWidget(pick);
  }
  for (const FormField &f : fields) {
    auto *label = new QLabel(f.label, dialog);
    auto *edit = new QLineEdit(f.initial, dialog);
    edit->setObjectName(f.key);
    edit->setAccessibleName(f.label);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    label->setBuddy(edit);
    box->addWidget(label);
    box->addWidget(edit);
  }
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"formCancel"_s);
  cancel->setProperty("kind", u"text"_s);
  auto *ok = new QPushButton(submit, dialog);
  ok->setObjectName(u"formSubmit"_s);
  ok->setProperty("kind", u"filled"_s);
  ok->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  return dialog;
}

// The texts of the form, `head` first when there is a head choice; nothing when cancelled.
QCoro::Task<std::optional<QHash<QString, QString>>> askForm(QWidget *context, QString title, QList<FormField> fields,
                                                            QStringList heads, QString submit) {
  // The pointer turns null if the parent window deletes the dialog during the wait, hence the
  // checks of dialog afterwards.
  QPointer<QDialog> dialog = buildForm(context, title, fields, heads, submit);
  const int result = co_await openAndWait(dialog);
  std::optional<QHash<QString, QString>> out;
  if (dialog && result == QDialog::Accepted) {
    out.emplace();
    // The "head" key is set only when a head was chosen, which feeDiscount tests with contains.
    if (auto *pick = dialog->findChild<QComboBox *>(u"head"_s); pick && pick->currentIndex() >= 0)
      out->insert(u"head"_s, pick->currentText());
    for (const FormField &f : fields) out->insert(f.key, dialog->findChild<QLineEdit *>(f.key)->text().trimmed());
  }
  if (dialog) dialog->deleteLater();
  co_return out;
}

// The changes are made outside the coroutines: g++ 12 mishandles lambdas inside them.
DocChange lateFeeChange(QString amount, QString grace) {
  // Replaces lateFee as a whole and leaves the rest of the document alone. It works on the
  // document passed in, not on the copy the tool was opened with.
  return [amount, grace](const Json &d) {
    Json out = d.is_object() ? d : Json::object();
    out["lateFee"] = Json{{"amount", ss(amount)}, {"grace", ss(grace)}};
    return out;
  };
}

DocChange discountChange(QString head, qint64 pct) {
  return [head, pct](const Json &d) {
    Json out = d.is_object() ? d : Json::object();
    Json discounts = out.value("discounts", Json::object());
    // value falls back to an object only when the key is absent; a stored null or list comes back
    // as it is and is replaced here before indexing by name.
    if (!discounts.is_object()) discounts = Json::object();
    discounts[ss(head)] = pct;
    out["discounts"] = discounts;
    return out;
  };
}

DocChange importChange(QString typed) {
  return [typed](const Json &d) {
    Json out = d.is_object() ? d : Json::object();
    std::vector<Json> heads = headsOf(out);
    // The text is parsed again here, against the heads of the document being changed, so that the
    // new ids follow the largest id in it.
    const FeeHeadImport more = parseFeeHeadsCsv(typed, heads);
    // Imported heads are appended and not merged, so importing a name that is already there gives
    // two heads.
    Json list = Json::array();
    for (const Json &h : heads) list.push_back(h);
    for (const Json &h : more.heads) list.push_back(h);
    out["heads"] = list;
    return out;
  };
}

QList<FormField> lateFeeFields(const Json &doc) {
  const Json late = doc.is_object() && doc.value("lateFee", Json()).is_object() ? doc.at("lateFee") : Json::object();
  return {{u"amount"_s, u"Late Fee (₹)"_s, textAt(late, "amount")}, {u"grace"_s, u"Grace Period (days)"_s, textAt(late, "grace")}};
}

QCoro::Task<void> feeLateFee(QWidget *context, Json doc, records::DocToolApply apply) {
  const QList<FormField> fields = lateFeeFields(doc);
  const auto got = co_await askForm(context, u"Set Late Fee"_s, fields, {}, u"Save"_s);
  // Cancelling and an empty amount both end here without a write. An empty grace period is
  // accepted, and the preview leaves it out of its sentence.
  if (!got || got->value(u"amount"_s).isEmpty()) co_return;
  const QString amount = got->value(u"amount"_s), grace = got->value(u"grace"_s);
  DocChange change = lateFeeChange(amount, grace);
  co_await apply(std::move(change), u"Late fee set to "_s + inrFigure(amount));
}

QCoro::Task<void> feeDiscount(QWidget *context, Json doc, records::DocToolApply apply) {
  QStringList names;
  for (const Json &h : headsOf(doc)) names << textAt(h, "name");
  if (names.isEmpty()) co_return;
  const QList<FormField> fields{FormField{u"pct"_s, u"Discount %"_s, QString()}};
  const auto got = co_await askForm(context, u"Configure Discount"_s, fields, names, u"Apply Discount"_s);
  if (!got || !got->contains(u"head"_s)) co_return;
  const QString head = got->value(u"head"_s);
  const double typed = readNumber(got->value(u"pct"_s)).value_or(0);
  // Unreadable or empty input counts as 0, and the rest is rounded and held within 0 to 100: 150
  // is stored as 100 and -3 as 0.
  const qint64 pct = std::clamp<qint64>(wholeNumber(roundHalfAway(typed)).value_or(0), 0, 100);
  DocChange change = discountChange(head, pct);
  co_await apply(std::move(change), QString::number(pct) + u"% discount set on "_s + head);
}

// Annually, One-time and unknown texts count as one payment a year.
double timesOf(const QString &freq) {
  if (freq == u"Monthly") return 12;
  if (freq == u"Quarterly") return 4;
  return 1;
}

// Heads stored as inactive get no row; optional ones get a row but stay out of the total. A
// missing active or mandatory key counts as true. The total uses full amounts, so a mandatory
// monthly head of 2500 adds 2500 × 12 = 30000, while the Annual column comes from feeHeadAnnual,
// which is given the discounts.
QDialog *buildPreview(QWidget *context, const Json &doc) {
  const QHash<QString, double> discounts = discountsOf(doc);
  QList<QStringList> cells;
  qint64 total = 0;
  for (const Json &h : headsOf(doc)) {
    if (h.value("active", Json()) == Json(false)) continue;
    const double amount = readNumber(textAt(h, "amount").trimmed()).value_or(0);
    if (h.value("mandatory", Json()) != Json(false))
      total += wholeNumber(roundHalfAway(amount * timesOf(textAt(h, "freq")))).value_or(0);
    const double discount = discounts.value(textAt(h, "name"), 0);
    cells << QStringList{textAt(h, "name"), textAt(h, "freq"), inrWhole(amount),
                         discount > 0 ? realText(discount).remove(QRegularExpression(u"\\.0$"_s)) + u"%"_s : u"—"_s,
                         inrWhole(double(feeHeadAnnual(h, discounts)))};
  }
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"feePreview"_s);
  dialog->setWindowTitle(u"Fee Summary Preview"_s);
  dialog->resize(520, 480);
  auto *box = new QVBoxLayout(dialog);
  auto *heading = new QLabel(u"Fee Summary Preview"_s, dialog);
  heading->setFont(kvFont(17, 700));
  box->addWidget(heading);
  auto *table = new KvTable({u"Fee Head"_s, u"Frequency"_s, u"Amount"_s, u"Discount"_s, u"Annual"_s}, cells,
                            u"No data available in table"_s, dialog);
  table->setObjectName(u"previewTable"_s);
  box->addWidget(table, 1);
  auto *sum = new QLabel(u"Annual / Student (active mandatory): "_s + inrWhole(double(total)), dialog);
  sum->setObjectName(u"previewTotal"_s);
  sum->setFont(kvFont(14, 700));
  box->addWidget(sum);
  // The const lookup with [] needs the key to be present, which the test before it has
  // established.
  const Json late = doc.is_object() && doc.value("lateFee", Json()).is_object() ? doc["lateFee"] : Json::object();
  if (const QString amount = textAt(late, "amount"); !amount.isEmpty()) {
    const QString grace = textAt(late, "grace");
    auto *line = new QLabel(u"Late fee configured: "_s + inrFigure(amount) +
                                (grace.isEmpty() ? QString() : u" after a "_s + grace + u"-day grace period"_s) + u"."_s,
                            dialog);
    line->setObjectName(u"previewLateFee"_s);
    // Amount and grace period are typed text, so rich-text detection is turned off to show them as
    // they were entered.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    setTextColor(line, Kv::muted);
    box->addWidget(line);
  }
  auto *close = new QPushButton(u"Close"_s, dialog);
  close->setObjectName(u"previewClose"_s);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  box->addWidget(close, 0, Qt::AlignRight);
  return dialog;
}

QCoro::Task<void> feePreview(QWidget *context, Json doc, records::DocToolApply) {
  QPointer<QDialog> dialog = buildPreview(context, doc);
  co_await openAndWait(dialog);
  if (dialog) dialog->deleteLater();
}

QCoro::Task<void> feeImport(QWidget *context, Json, records::DocToolApply apply) {
  QPointer<QWidget> self(context);
  PasteArgs ask{.name = u"importFeeHeads"_s,
                .title = u"Import Fee Heads"_s,
                .placeholder = u"One per line — Name, Category, Amount, Frequency, Applies To, Type\n"
                               "Tuition Fee, Academic, 2500, Monthly, All Classes, Mandatory"_s};
  const std::optional<QString> text = co_await askPastedText(context, ask);
  if (!text || !self) co_return;
  // A trial parse gives the counts and problems for the message before anything is changed. Its
  // ids are not used, so no existing heads are passed.
  const FeeHeadImport trial = parseFeeHeadsCsv(*text, {});
  if (trial.heads.empty()) {
    // every line refused: say why, write nothing
    if (!trial.problems.isEmpty()) showSnack(self, trial.problems.front());
    co_return;
  }
  const qsizetype n = qsizetype(trial.heads.size());
  QString message = u"Imported "_s + QString::number(n) + (n == 1 ? u" fee head"_s : u" fee heads"_s);
  if (!trial.problems.isEmpty())
    message += u"; "_s + QString::number(trial.problems.size()) + (trial.problems.size() == 1 ? u" line"_s : u" lines"_s) +
               u" left out. "_s + trial.problems.front();
  DocChange change = importChange(*text);
  co_await apply(std::move(change), message);
}

// Expects an object, which headsOf guarantees. A list goes into one cell in brackets, so 5 and 6
// become "[5, 6]"; null and a missing key give an empty cell.
QString cellOf(const Json &h, const char *key) {
  if (!h.contains(key) || h.at(key).is_null()) return {};
  const Json &v = h.at(key);
  if (v.is_array()) {
    QStringList items;
    for (const Json &i : v) items << textOf(i);
    return u"["_s + items.join(u", "_s) + u"]"_s;
  }
  return textOf(v);
}

QCoro::Task<void> feeExport(QWidget *context, Json doc, records::DocToolApply) {
  const std::vector<Json> heads = headsOf(doc);
  if (heads.empty()) {
    showSnack(context, u"Nothing to export"_s);
    co_return;
  }
  ExportRows rows;
  // Inactive and optional heads are exported too, marked as such. The cells must stay in the order
  // of the header built after the loop.
  for (const Json &h : heads)
    rows << QStringList{cellOf(h, "name"),
                        cellOf(h, "category"),
                        cellOf(h, "amount"),
                        cellOf(h, "freq"),
                        cellOf(h, "applies"),
                        h.value("mandatory", Json()) == Json(false) ? u"Optional"_s : u"Mandatory"_s,
                        cellOf(h, "dueIn"),
                        h.value("active", Json()) == Json(false) ? u"Inactive"_s : u"Active"_s};
  const QStringList header{u"Fee Head"_s, u"Category"_s, u"Amount"_s,  u"Frequency"_s,
                           u"Applies To"_s, u"Type"_s, u"Due In"_s, u"Status"_s};
  co_await exportCsv(context, u"fee-structure.csv"_s, header, rows);
}

} // namespace

// The tool functions are local to this source, so other code reaches them through the names given
// here.
void registerFeeStructureTools() {
  records::provideDocListTool(u"feeLateFee"_s, feeLateFee);
  records::provideDocListTool(u"feeDiscount"_s, feeDiscount);
  records::provideDocListTool(u"feePreview"_s, feePreview);
  records::provideDocListTool(u"feeImport"_s, feeImport);
  records::provideDocListTool(u"feeExport"_s, feeExport);
}

} // namespace kavrel::fees
