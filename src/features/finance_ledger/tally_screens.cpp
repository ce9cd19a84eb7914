/*
 * Builds two screens that carry accounts and vouchers between the books and Tally as XML. On
 * import, a picked file is decoded and checked, then run posts its text for a preview and again
 * with commit set, taking along the account types chosen in between. On export, prepare fetches
 * the XML texts for a period and save writes each one out on request. Both screens keep their
 * state in members and rebuild their cards in draw, so a handler changes the members first and
 * draws last. Network and file work runs in coroutines that test a QPointer after waiting, as the
 * screen may be gone by then.
 */
#include "features/finance_ledger/tally_screens.h"
#include "features/common/table_export.h"

#include "core/files/file_save.h"
#include "core/finance/tally_exchange.h"
#include "core/net/api_error.h"
#include "features/common/clamp_text.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/tap_frame.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/finance_ledger/finance_ledger_module.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

namespace kavrel::finance_ledger {

namespace {

QLabel *wrappedTally(const QString &text, Argb colour = Kv::ink, int weight = 400, double size = 14) {
  auto *l = ledgerLabel(text, colour, weight, size);
  l->setWordWrap(true);
  return l;
}

QVBoxLayout *column(QWidget *w, int spacing = 10) {
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return col;
}

QPushButton *button(const QString &text, const char *kind, const QString &name) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", QString::fromLatin1(kind));
  return b;
}

// A missing key, or a value of another kind, gives an empty object, so the result can be iterated
// without further checks.
Json objectAtTally(const Json &j, const char *key) {
  if (!j.is_object()) return Json::object();
  const auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : Json::object();
}

// A count that cannot be read as a whole number becomes 0, which the callers take as nothing to
// import or no problems.
qint64 whole(const Json &j, const char *key) { return wholeNumber(n(j, key)).value_or(0); }

// Elements of a list in their text form.
QStringList texts(const Json &j, const char *key) {
  // Starts empty and stays so for a missing key or a value that is not an array: a reply without
  // "needs_type" then asks for no types.
  QStringList out;
  if (!j.is_object()) return out;
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return out;
  for (const Json &e : *it) out << s(e);
  return out;
}

// Opens one of the ledger's own screens over this one.
void openLedgerScreen(QWidget *from, const QString &href) {
  // An href for which no screen is built gives null, and the tap then does nothing.
  if (QWidget *page = buildModuleScreen(u"principal"_s, href)) pushAndWait(from, page);
}

// Lays out the app bar and, below it, a page that takes the remaining height. The page goes back
// through the out pointer, which must be filled before the screen's first draw.
QVBoxLayout *screenFrame(QWidget *screen, const QString &title, LedgerPage **page) {
  auto *col = new QVBoxLayout(screen);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = title}, screen));
  *page = ledgerPage({});
  col->addWidget(*page, 1);
  return col;
}

} // namespace

// Chooses the encoding from the first bytes: FF FE is little-endian UTF-16, FE FF is big-endian,
// and anything else is read as UTF-8. So FF FE 3C 00 gives 0x3C | (0x00 << 8), the character "<",
// and FE FF 00 3C gives the same. The size test comes first, so an empty or one-byte file never
// has a missing byte read.
QString decodeXml(const QByteArray &bytes) {
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
  const qsizetype size = bytes.size();
  if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool little = b[0] == 0xFF;
    // The text starts uninitialised, so the loop must write exactly this many units. An odd byte
    // at the end is dropped by both: 7 bytes give (7 - 2) / 2 = 2 units, and the loop runs for i =
    // 2 and 4, then stops at 6 because 7 < 7 is false.
    QString out((size - 2) / 2, Qt::Uninitialized);
    char16_t *units = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 2, k = 0; i + 1 < size; i += 2, ++k)
      units[k] = little ? char16_t(b[i] | (b[i + 1] << 8)) : char16_t((b[i] << 8) | b[i + 1]);
    return out;
  }
  // the mark is kept by the decoder and removed here, once
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

// Joins the counts by voucher type into one line. Types with a count of zero are left out, and a
// type without a label is shown by its own key, so a new type from the server still appears.
QString byTypeLine(const Json &byType) {
  QStringList parts;
  if (!byType.is_object()) return {};
  for (auto it = byType.begin(); it != byType.end(); ++it) {
    if (n(it.value()) == 0) continue;
    const QString key = qs(it.key());
    const QString label = voucherTypeLabel(key);
    parts << s(it.value()) + u' ' + (label.isEmpty() ? key : label).toLower();
  }
  return parts.join(u", "_s);
}

// The sign carries the side: negative is a debit, positive a credit. So -2500 shows the money text
// of 2500 followed by "Dr", and exactly zero shows a dash with no side.
QString openingText(double opening) {
  if (opening == 0) return u"—"_s;
  return money(std::abs(opening)) + (opening < 0 ? u" Dr"_s : u" Cr"_s);
}

// Names the server wants a type for, less those already chosen. With "needs_type" of A and B and a
// choice stored for A, only B is returned. Only the presence of the key counts, not its value, so
// types must not hold empty entries.
QStringList untypedNames(const Json &preview, const Json &types) {
  QStringList out;
  for (const QString &name : texts(preview, "needs_type"))
    if (!types.is_object() || !types.contains(ss(name))) out << name;
  return out;
}

// Needs no request in progress, no account still waiting for a type, and something to bring in.
// Accounts alone are enough: 0 vouchers and 5 new accounts is allowed, 0 and 0 is not.
bool importAllowed(const Json &preview, const Json &types, bool busy) {
  if (busy || !untypedNames(preview, types).isEmpty()) return false;
  return whole(preview, "vouchers_to_import") > 0 || !rows(preview, "accounts_to_create").empty();
}

// Reads the same two fields as the preview does, but from the reply to the committed import.
QString importedText(const Json &done) {
  return u"Imported "_s + countText(whole(done, "vouchers_to_import"), u"voucher"_s) + u" and "_s +
         countText(qint64(rows(done, "accounts_to_create").size()), u"account"_s) + u"."_s;
}

// The company is trimmed, so a name of spaces counts as blank. An unticked box is passed as a null
// value, not as "false".
QString tallyExportPath(const QString &from, const QString &to, const QString &company, bool includeImported) {
  return withQuery(u"/api/erp/ledger/export/tally"_s, {{u"from"_s, Json(ss(from))},
                                                      {u"to"_s, Json(ss(to))},
                                                      {u"company"_s, Json(ss(company.trimmed()))},
                                                      {u"include_tally"_s, includeImported ? Json("true") : Json()}});
}

// The voucher word is made plural here: 1 gives "1 voucher", while 0 and 2 give "vouchers". The
// dates and the total come from the reply, not from the form, so the text describes the export
// that was made.
QString exportSummary(const Json &r) {
  return s(r, "ledgers") + u" accounts and "_s + s(r, "vouchers") + u" voucher"_s + (n(r, "vouchers") == 1 ? QString() : u"s"_s) +
         u" from "_s + fmtDay(r.value("from", Json())) + u" to "_s + fmtDay(r.value("to", Json())) + u", worth "_s +
         money(n(r, "total")) + u" in debits."_s;
}

// A blank server name gives the fallback. A server name that really is "file" is kept and becomes
// "file.xml". The ending is compared without regard to case, so "books.XML" does not gain a second
// one.
QString tallyFileName(const QString &serverName, const QString &fallback) {
  QString name = serverName.trimmed().isEmpty() ? fallback : cleanFileName(serverName);
  // the cleaner names an empty result "file"
  if (name == u"file"_s && serverName.trimmed() != u"file"_s) name = fallback;
  if (!name.endsWith(u".xml"_s, Qt::CaseInsensitive)) name += u".xml"_s;
  return name;
}

// ---- import -------------------------------------------------------------------------------

TallyImportScreen::TallyImportScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"tallyImportScreen"_s);
  // Sets page_, which draw fills, so it has to run before the first draw.
  screenFrame(this, u"Import from Tally"_s, &page_);
  draw();
}

namespace {
// Shared by the two size checks: the picker's, passed on by pick, and the one in takeFile.
const QString kOver30 = u"The file is over 30 MB. Export a shorter period from Tally."_s;
}

// Ends in one of three ways: a failure or an oversized file goes to refuse, and a file that was
// read goes to takeFile. If the picker returns nothing, the file and preview already on screen
// stay as they were.
QCoro::Task<void> TallyImportScreen::pick() {
  QPointer<TallyImportScreen> self(this);
  // A local of the coroutine lives in its frame, so the list lasts through the wait even if the
  // picker holds only a reference to it.
  const QStringList extensions{u"xml"_s};
  // a file past the cap is measured by the picker, never read into memory
  auto call = pickFile(PickType::custom, extensions, maxTallyBytes);
  std::optional<PickedFile> picked;
  std::optional<QString> unreadable;
  try {
    picked = co_await std::move(call);
  } catch (const SaveError &e) {
    unreadable = e.message;
  } catch (const std::exception &e) {
    unreadable = QString::fromUtf8(e.what());
  }
  // The screen can be destroyed while the picker is open; past this line its members are used.
  if (!self) co_return;
  // The size of -1 makes chooseCard show the button as if no file had been picked, with the reason
  // below it. An oversized file has a name and a size, so these are shown along with the refusal.
  if (unreadable) self->refuse({}, -1, *unreadable);
  else if (picked && picked->skippedSize) self->refuse(picked->name, *picked->skippedSize, kOver30);
  else if (picked) self->takeFile(picked->name, picked->bytes);
}

// Drops everything that belonged to the earlier file. The empty xml_ also disables Preview and
// makes run return at once, so a refused file cannot be sent.
void TallyImportScreen::refuse(const QString &name, qint64 size, const QString &why) {
  fileName_ = name;
  fileSize_ = size;
  preview_.reset();
  done_.reset();
  types_ = Json::object();
  xml_.clear();
  error_ = why;
  draw();
}

// Clears all results of the previous file before looking at the new one, including the chosen
// types, which are keyed by that file's account names. xml_ is filled only when the text passes
// tally::check, so text in xml_ has been checked, and otherwise error_ tells why it is empty.
void TallyImportScreen::takeFile(const QString &name, const QByteArray &bytes) {
  fileName_ = name;
  fileSize_ = bytes.size();
  preview_.reset();
  done_.reset();
  error_.reset();
  types_ = Json::object();
  xml_.clear();
  // Measured on the raw bytes before any decoding; a file of exactly maxTallyBytes still passes.
  if (bytes.size() > maxTallyBytes) {
    error_ = kOver30;
  } else {
    QString text = decodeXml(bytes);
    // a file with declarations, absurd nesting or broken XML is not sent at all
    if (auto problem = tally::check(text)) error_ = *problem;
    else xml_ = std::move(text);
  }
  draw();
}

// Clearing a choice erases the key instead of storing an empty type, because untypedNames looks
// only at keys. The account then counts as untyped again and the redraw disables Import.
void TallyImportScreen::chooseType(const QString &name, const QString &type) {
  if (type.isEmpty()) types_.erase(ss(name));
  else types_[ss(name)] = ss(type);
  draw();
}

// The text and the chosen types are kept, so Preview can be pressed again and the earlier choices
// are still there.
void TallyImportScreen::cancelPreview() {
  preview_.reset();
  draw();
}

// Does both steps: commit false asks what would be imported, commit true imports it. The two
// bodies differ only in that flag and in types chosen since the preview. busy_ is set before the
// wait and stops a second tap from posting the file twice.
QCoro::Task<void> TallyImportScreen::run(bool commit) {
  if (busy_ || xml_.isEmpty()) co_return;
  QPointer<TallyImportScreen> self(this);
  busy_ = true;
  error_.reset();
  draw();
  Json body = Json::object();
  body["xml"] = ss(xml_);
  body["commit"] = commit;
  body["types"] = types_;
  // The outcome stays in locals until the wait is over, because the members may be written only
  // after self has been tested.
  std::optional<Json> reply;
  std::optional<QString> problem;
  try {
    ApiClient &client = once(this, ledgerClient(this));
    auto call = client.postSlow(u"/api/erp/ledger/import/tally"_s, std::move(body), std::chrono::seconds(180));
    Json got = co_await std::move(call);
    if (got.is_object()) reply = std::move(got);
    else problem = u"Could not read the file"_s;
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not read the file"_s;
  }
  if (!self) co_return;
  if (reply) {
    // The reply decides which card is shown, not the commit argument. Only a reply with
    // "committed" true becomes the result and removes the preview; any other object replaces the
    // preview.
    if (reply->value("committed", Json()) == true) {
      self->done_ = std::move(*reply);
      self->preview_.reset();
    } else {
      self->preview_ = std::move(*reply);
    }
  } else {
    // An earlier preview is left in place, so a failed import can be tried again with the same
    // types.
    self->error_ = problem;
  }
  self->busy_ = false;
  self->draw();
}

// The cards are built anew each time, so nothing may be kept only in their widgets. Choices live
// in types_, and the pickers are filled from it.
void TallyImportScreen::draw() {
  QList<QWidget *> elements{wrappedTally(u"Bring ledgers and vouchers from a Tally XML export into the books."_s, Kv::muted, 400, 12.5),
                            chooseCard()};
  if (preview_) elements << previewCard(*preview_);
  if (done_) elements << doneCard(*done_);
  page_->setElements(elements);
}

QWidget *TallyImportScreen::chooseCard() {
  auto *inner = new QWidget;
  auto *col = column(inner, 12);
  col->addWidget(wrappedTally(u"1. In Tally, go to Gateway of Tally, then Export (Alt+E).\n"
                         u"2. Export Masters (for ledgers and opening balances) and the Day Book (for vouchers), with the format set to XML.\n"
                         u"3. Choose each file here. Masters first, then the Day Book."_s,
                         Kv::secondary, 400, 13));
  // A negative size means no file is chosen, so an empty file of 0 bytes still counts as picked.
  // The size is rounded to the nearest KB: 1536 bytes is 1.5 and shows as 2 KB.
  const bool picked = fileSize_ >= 0;
  const QString sizeText = QString::number(qRound64(double(fileSize_) / 1024.0)) + u" KB"_s;
  auto *file = button(picked ? fileName_ + u"\n"_s + sizeText : u"Choose a Tally .xml file\nUp to 30 MB"_s, "outlined", u"tallyChooseFile"_s);
  file->setIcon(kvKeyIcon(u"upload"_s, kvColor(Kv::brand)));
  file->setMinimumHeight(64);
  file->setAccessibleName(picked ? u"Chosen file "_s + fileName_ + u", "_s + sizeText : u"Choose a Tally .xml file, up to 30 MB"_s);
  file->setEnabled(!busy_);
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without being
  // held.
  connect(file, &QPushButton::clicked, this, [this] { pick(); });
  col->addWidget(file);
  // "Reading…" appears only while no preview is on screen. Once there is one, the Import button
  // carries the busy wording instead.
  auto *preview = button(busy_ && !preview_ ? u"Reading…"_s : u"Preview"_s, "filled", u"tallyPreview"_s);
  preview->setEnabled(!xml_.isEmpty() && !busy_);
  connect(preview, &QPushButton::clicked, this, [this] { run(false); });
  col->addWidget(preview);
  auto *error = new ErrorLine(error_);
  error->setObjectName(u"tallyError"_s);
  col->addWidget(error);
  return new KvCard(inner, u"1. Choose the export"_s);
}

QWidget *TallyImportScreen::previewCard(const Json &p) {
  auto *inner = new QWidget;
  inner->setObjectName(u"tallyPreviewCard"_s);
  auto *col = column(inner, 12);
  const qint64 count = whole(p, "vouchers_to_import");
  // The contains test must come first, since p is const and its operator[] cannot add a missing
  // key. A missing or null start shows a dash in place of the whole period.
  const QString period = !p.contains("from") || p["from"].is_null()
                             ? u"—"_s
                             : fmtDay(p.value("from", Json())) + u" to "_s + fmtDay(p.value("to", Json()));
  const QString already = p.contains("already_imported") && !p["already_imported"].is_null() ? s(p, "already_imported") : u"0"_s;
  col->addWidget(new KpiRow({new KpiTile(u"Vouchers to import"_s, QString::number(count)),
                             new KpiTile(u"Total amount"_s, money(n(p, "total"))), new KpiTile(u"Period"_s, period),
                             new KpiTile(u"Already imported"_s, already)}));
  if (count > 0) {
    auto *types = wrappedTally(byTypeLine(objectAtTally(p, "by_type")), Kv::secondary, 500, 13);
    types->setObjectName(u"tallyByType"_s);
    col->addWidget(types);
  }
  const std::vector<Json> create = rows(p, "accounts_to_create");
  if (!create.empty()) {
    col->addWidget(wrappedTally(QString::number(create.size()) + u" new account"_s + (create.size() == 1 ? QString() : u"s"_s), Kv::ink, 700, 15));
    QPointer<TallyImportScreen> self(this);
    for (const Json &a : create) {
      auto *box = new QWidget;
      box->setObjectName(u"tallyNewAccount"_s);
      auto *acol = column(box, 3);
      auto *top = new QHBoxLayout;
      top->addWidget(wrappedTally(s(a, "name"), Kv::ink, 700, 14), 1);
      top->addWidget(ledgerLabel(openingText(n(a, "opening")), Kv::ink, 600, 13.5), 0, Qt::AlignTop);
      acol->addLayout(top);
      acol->addWidget(wrappedTally(u"Tally group: "_s + (s(a, "tally_group").isEmpty() ? u"—"_s : s(a, "tally_group")), Kv::muted, 400, 12));
      // Only a literal true shows the type as settled; a false or missing flag offers the picker.
      // Whether Import is blocked depends on "needs_type", not on this flag.
      if (a.value("guessed", Json()) == true) {
        const QString type = s(a, "acc_type");
        const QString label = accountTypeLabel(type);
        QString line = u"Type here: "_s + (label.isEmpty() ? type : label);
        if (a.value("is_cash_bank", Json()) == true) line += u" (cash / bank)"_s;
        acol->addWidget(wrappedTally(line, Kv::secondary, 500, 12.5));
      } else {
        std::vector<Choice> choices;
        for (const auto &t : accountTypes()) choices.push_back({QString::fromLatin1(t.key), t.label});
        const std::string key = ss(s(a, "name"));
        std::optional<QString> chosen;
        // Test before reading: types_ is not const here, so operator[] on a missing key would
        // insert a null, and untypedNames would then take the account as typed.
        if (types_.contains(key)) chosen = s(types_[key]);
        const QString name = s(a, "name");
        // chooseType redraws the page and so replaces this very picker while its callback is still
        // running. The queued call lets the callback return first. self is tested twice because
        // the screen can go away between the change and the queued call.
        auto *picker = new KvPicker({.label = u"Type here"_s, .value = chosen, .choices = choices, .onChanged = [self, name](QString id) {
                                       if (self)
                                         QMetaObject::invokeMethod(self, [self, name, id] { if (self) self->chooseType(name, id); },
                                                                   Qt::QueuedConnection);
                                     },
                                     .hint = u"Choose a type…"_s});
        picker->setObjectName(u"tallyTypePicker"_s);
        acol->addWidget(picker);
      }
      col->addWidget(box);
    }
  }
  // The heading uses the server's count and the lines come from its "problems" list, so the list
  // may be shorter than the count.
  const qint64 problems = whole(p, "problem_count");
  if (problems > 0) {
    auto *box = new QFrame;
    box->setObjectName(u"tallyProblems"_s);
    // The selector keeps the background and corners off the labels inside the box, and it must
    // match the object name set above.
    box->setStyleSheet(u"#tallyProblems { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::warnFill)));
    auto *pcol = new QVBoxLayout(box);
    pcol->setContentsMargins(12, 10, 12, 10);
    pcol->addWidget(wrappedTally(countText(problems, u"voucher"_s) + u" will be left out"_s, Kv::warnText, 700, 13.5));
    for (const QString &t : texts(p, "problems")) pcol->addWidget(wrappedTally(u"• "_s + t, Kv::warnText, 400, 12.5));
    col->addWidget(box);
  }
  // The same test as in importAllowed, so the user sees this line whenever missing types are
  // holding Import back.
  const QStringList untyped = untypedNames(p, types_);
  if (!untyped.isEmpty()) {
    auto *ask = wrappedTally(u"Choose a type for "_s + countText(untyped.size(), u"account"_s), Kv::danger, 600, 13);
    ask->setObjectName(u"tallyNeedsType"_s);
    col->addWidget(ask);
  }
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  auto *cancel = button(u"Cancel"_s, "outlined", u"tallyCancel"_s);
  cancel->setEnabled(!busy_);
  connect(cancel, &QPushButton::clicked, this, [this] { cancelPreview(); });
  auto *go = button(busy_ ? u"Importing…"_s : u"Import "_s + countText(count, u"voucher"_s), "filled", u"tallyImport"_s);
  // Worked out on every draw, which is how choosing the last missing type enables the button.
  go->setEnabled(importAllowed(p, types_, busy_));
  twoLineButton(go); // "Import 1,240 vouchers" breaks onto two lines beside Cancel on a phone
  connect(go, &QPushButton::clicked, this, [this] { run(true); });
  buttons->addWidget(cancel, 1);
  buttons->addWidget(go, 2);
  col->addLayout(buttons);
  return new KvCard(inner, u"2. Check what will be imported"_s);
}

QWidget *TallyImportScreen::doneCard(const Json &d) {
  auto *inner = new QWidget;
  inner->setObjectName(u"tallyDoneCard"_s);
  auto *col = column(inner, 12);
  auto *head = new QHBoxLayout;
  auto *icon = new QLabel;
  icon->setPixmap(kvPixmap(KvIcon::checkCircle, Kv::okText, 22));
  head->addWidget(icon, 0, Qt::AlignTop);
  auto *text = wrappedTally(importedText(d), Kv::okText, 700, 14);
  text->setObjectName(u"tallyDoneText"_s);
  head->addWidget(text, 1);
  col->addLayout(head);
  auto *buttons = new QHBoxLayout;
  auto *vouchers = button(u"See the vouchers"_s, "outlined", u"tallySeeVouchers"_s);
  connect(vouchers, &QPushButton::clicked, this, [this] { openLedgerScreen(this, u"/finance/vouchers"_s); });
  auto *trial = button(u"Trial Balance"_s, "outlined", u"tallyTrialBalance"_s);
  connect(trial, &QPushButton::clicked, this, [this] { openLedgerScreen(this, u"/finance/trial-balance"_s); });
  buttons->addWidget(vouchers, 1);
  buttons->addWidget(trial, 1);
  col->addLayout(buttons);
  return new KvCard(inner);
}

// ---- export -------------------------------------------------------------------------------

TallyExportScreen::TallyExportScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"tallyExportScreen"_s);
  from_ = fyStartIso();
  to_ = todayIso();
  screenFrame(this, u"Export to Tally"_s, &page_);
  // The field and the box are made once, before the first draw, which already uses them. Every
  // later draw moves these same two widgets into a new card.
  company_ = new QLineEdit(this);
  company_->setObjectName(u"tallyCompany"_s);
  limitLength(company_, 120);
  // the box's text wraps beside it, so a narrow window does not widen the page
  include_ = new QCheckBox(this);
  include_->setObjectName(u"tallyIncludeImported"_s);
  include_->setAccessibleName(u"Include entries that were imported from Tally"_s);
  draw();
}

void TallyExportScreen::setFrom(const QString &d) {
  from_ = d;
  draw();
}

void TallyExportScreen::setTo(const QString &d) {
  to_ = d;
  draw();
}

void TallyExportScreen::draw() {
  // the field and the box keep what was typed while the cards around them are rebuilt
  company_->setParent(this);
  include_->setParent(this);
  // Until formCard places them, visible widgets would lie loose over the screen. An explicit hide
  // also lasts through a change of parent, which is why formCard calls show on both.
  company_->hide();
  include_->hide();
  QList<QWidget *> elements{wrappedTally(u"Send the books to Tally: the accounts and the vouchers of a period, as Tally XML."_s, Kv::muted, 400, 12.5),
                            formCard()};
  // Changing the dates does not remove this card; its summary and files remain those of the period
  // they were prepared for.
  if (ready_) elements << readyCard(*ready_);
  page_->setElements(elements);
}

QWidget *TallyExportScreen::formCard() {
  auto *inner = new QWidget;
  auto *col = column(inner, 12);
  col->addWidget(queuedDateRange(this, from_, to_, [this](QString v) { setFrom(v); }, [this](QString v) { setTo(v); }));
  auto *companyBox = new QWidget;
  auto *ccol = column(companyBox, 4);
  ccol->addWidget(new FieldLabel(u"Company name in Tally"_s, company_));
  company_->show();
  auto *guide = wrappedTally(u"As it appears in Tally; blank imports into the company that is open"_s, Kv::muted, 400, 12);
  // Caps the hint at two lines of text plus 4 pixels: a line spacing of 16 gives 36.
  guide->setMaximumHeight(guide->fontMetrics().lineSpacing() * 2 + 4);
  ccol->addWidget(guide);
  col->addWidget(companyBox);
  auto *includeRow = new QHBoxLayout;
  includeRow->setSpacing(8);
  includeRow->addWidget(include_, 0, Qt::AlignTop);
  include_->show();
  // The wording is not part of the checkbox, so a tap on it has to toggle the box. It takes no
  // keyboard focus, which leaves the box itself as the one stop for both.
  auto *includeText = new TapFrame([this] { include_->toggle(); });
  includeText->setFocusPolicy(Qt::NoFocus);
  auto *textBox = new QVBoxLayout(includeText);
  textBox->setContentsMargins(0, 0, 0, 0);
  textBox->addWidget(wrappedTally(u"Include entries that were imported from Tally"_s, Kv::ink, 400, 14));
  includeRow->addWidget(includeText, 1);
  col->addLayout(includeRow);
  auto *prepare = button(busy_ ? u"Preparing…"_s : u"Prepare the files"_s, "filled", u"tallyPrepare"_s);
  prepare->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::white)));
  prepare->setEnabled(!busy_);
  // The local button has the same name as the method, so the call needs this-> to reach the
  // coroutine.
  connect(prepare, &QPushButton::clicked, this, [this] { this->prepare(); });
  col->addWidget(prepare);
  auto *error = new ErrorLine(error_);
  error->setObjectName(u"tallyExportError"_s);
  col->addWidget(error);
  return new KvCard(inner);
}

QWidget *TallyExportScreen::readyCard(const Json &r) {
  auto *inner = new QWidget;
  inner->setObjectName(u"tallyReadyCard"_s);
  auto *col = column(inner, 10);
  auto *summary = wrappedTally(exportSummary(r), Kv::ink, 500, 14);
  summary->setObjectName(u"tallyReadySummary"_s);
  col->addWidget(summary);
  // Copied out of the reply so that the click handlers own their texts: r refers to ready_, which
  // a later prepare replaces.
  const QString masters = s(r, "masters_file");
  const QString mastersXml = s(r, "masters_xml");
  auto *one = button(u"1. Masters ("_s + s(r, "ledgers") + u")"_s, "outlined", u"tallySaveMasters"_s);
  one->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
  connect(one, &QPushButton::clicked, this, [this, masters, mastersXml] { save(masters, mastersXml, u"tally-masters.xml"_s); });
  col->addWidget(one);
  const QString vouchers = s(r, "vouchers_file");
  const QString vouchersXml = s(r, "vouchers_xml");
  auto *two = button(u"2. Vouchers ("_s + s(r, "vouchers") + u")"_s, "outlined", u"tallySaveVouchers"_s);
  two->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::brand)));
  // With no vouchers in the period there is nothing to save here, while the masters can still be
  // saved.
  two->setEnabled(n(r, "vouchers") != 0);
  connect(two, &QPushButton::clicked, this, [this, vouchers, vouchersXml] { save(vouchers, vouchersXml, u"tally-vouchers.xml"_s); });
  col->addWidget(two);
  col->addWidget(wrappedTally(u"1. In Tally, open the company, then Gateway of Tally > Import Data > Masters, and choose the masters file.\n"
                         u"2. Then Import Data > Vouchers, and choose the vouchers file.\n"
                         u"3. Accounts already in Tally are matched by name; check the Day Book in Tally against the one here."_s,
                         Kv::secondary, 400, 13));
  // a link whose words wrap in a narrow window
  const QString linkText = u"Bringing Tally's books in instead? Import from Tally"_s;
  auto *link = new TapFrame([this] { pushAndWait(this, new TallyImportScreen); });
  link->setObjectName(u"tallyImportLink"_s);
  link->setAccessibleName(linkText);
  auto *linkBox = new QVBoxLayout(link);
  linkBox->setContentsMargins(0, 6, 0, 6);
  linkBox->addWidget(wrappedTally(linkText, Kv::brand, 600, 14));
  col->addWidget(link);
  return new KvCard(inner, u"Ready"_s);
}

// Fetches both files in one reply and keeps it in ready_, so the save buttons need no further
// request. A second tap while busy_ is set returns at once.
QCoro::Task<void> TallyExportScreen::prepare() {
  if (busy_) co_return;
  QPointer<TallyExportScreen> self(this);
  busy_ = true;
  error_.reset();
  draw();
  // Built before the wait, so edits to the form during the request do not affect the export being
  // prepared.
  const QString path = tallyExportPath(from_, to_, company_->text(), include_->isChecked());
  std::optional<Json> reply;
  std::optional<QString> problem;
  try {
    ApiClient &client = ledgerClient(this).fresh();
    auto call = client.get(path);
    Json got = co_await std::move(call);
    if (got.is_object()) reply = std::move(got);
    else problem = u"Could not prepare the export"_s;
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = u"Could not prepare the export"_s;
  }
  if (!self) co_return;
  // On failure an earlier export stays available, with the error shown in the form above it.
  if (reply) self->ready_ = std::move(*reply);
  else self->error_ = problem;
  self->busy_ = false;
  self->draw();
}

// The arguments are taken by value because the coroutine can outlive the button whose handler
// called it; references to that handler's captures would dangle after a redraw.
QCoro::Task<void> TallyExportScreen::save(QString serverName, QString text, QString fallback) {
  QPointer<TallyExportScreen> self(this);
  const QString name = tallyFileName(serverName, fallback);
  try {
    auto call = saveFile(name, text.toUtf8(), u"application/xml"_s);
    SavedFile saved = co_await std::move(call);
    // Only the messages depend on the screen: if it is closed during the save, the outcome is
    // simply not announced.
    if (self) tellSaved(self, saved);
  } catch (const SaveError &e) {
    if (self) say(self, e.message);
  } catch (...) {
    if (self) say(self, u"Could not save "_s + name);
  }
}

} // namespace kavrel::finance_ledger
