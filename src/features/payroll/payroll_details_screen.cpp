/*
 * Lists employees with their statutory numbers and bank account, and edits one of them in a form.
 * The list keeps the rows as read in rows_ and redraws from them on each change of the search,
 * without asking the server. Opening a row pushes the form and waits for it to close; a flag
 * shared between the two tells the list whether to read again. The form works on copies of the
 * row's statutory and bank objects and sends both back whole. Its tick boxes decide which numbers
 * are required, in the captions as well as in the checks.
 */
#include "features/payroll/payroll_details_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/values/name_rules.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/common/length_limit.h"
#include "features/payroll/form_page.h"
#include "features/payroll/payroll_hr_common.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

// Reads a value for display or for a field: strings are trimmed and numbers formatted, while a
// missing key, a JSON null, a boolean or an object gives an empty text. The word "null" sent as a
// string is also taken as empty, so it never appears in a field.
QString text(const Json &o, const char *key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  if (it == o.end()) return {};
  QString t;
  if (it->is_string()) t = QString::fromStdString(it->get<std::string>()).trimmed();
  else if (it->is_number()) t = numText(*it);
  return t == u"null" ? QString() : t;
}

// Returns a copy, and an empty object when the key is missing or holds something else, so callers
// can look up keys in the result without testing it first.
Json objectOf(const Json &o, const char *key) {
  if (!o.is_object()) return Json::object();
  auto it = o.find(key);
  return it != o.end() && it->is_object() ? *it : Json::object();
}

QString dashed(const QString &t) { return t.isEmpty() ? u"—"_s : t; }

// Letters turned to capitals as they are typed, the cursor kept where it was.
void upperAsTyped(QLineEdit *e) {
  // textEdited is emitted for the user's edits but not for setText(), so the handler does not set
  // itself off. setText() moves the cursor to the end, hence the position saved before it.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
    const int at = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(at);
  });
}

// Digits at most `n`: what is typed stays, and the form refuses anything else with a sentence.
QLineEdit *digitsOnly(QLineEdit *e, int n, const QString &label) {
  limitLength(e, n, label);
  e->setInputMethodHints(Qt::ImhDigitsOnly);
  return e;
}

// Blank becomes null, so that emptying a field clears the stored value; other text is sent
// trimmed.
Json orNone(const QString &t) { return t.trimmed().isEmpty() ? Json() : Json(t.trimmed().toStdString()); }

} // namespace

// Both the account number and the IFSC are needed; with one of them alone the employee still
// counts as having no bank account.
bool hasBank(const Json &row) {
  const Json bank = objectOf(row, "bank");
  return !text(bank, "account_no").isEmpty() && !text(bank, "ifsc").isEmpty();
}

// Name, number and designation are joined with spaces and searched as one lower-case text, so a
// search can run across the join: "e12 cl" finds number E12 with designation Clerk. A blank search
// keeps every row, and the order stays as it was read.
std::vector<Json> matchingRows(const std::vector<Json> &rows, const QString &search) {
  const QString q = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &r : rows)
    if (q.isEmpty() ||
        (text(r, "name") + u' ' + text(r, "employee_no") + u' ' + text(r, "designation")).toLower().contains(q))
      out.push_back(r);
  return out;
}

PayrollDetailsScreen::PayrollDetailsScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"payrollDetailsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Bank & Pay Details"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Try again"_s);
  // The band holds the note and the search field apart from the list, so draw() can clear the list
  // on each keystroke without destroying the field being typed in.
  auto *band = new QWidget;
  auto *top = new QVBoxLayout(band);
  top->setContentsMargins(16, 8, 16, 4);
  top->setSpacing(10);
  top->addWidget(plainLine(u"UAN, ESIC, PAN, tax regime and bank account for each employee."_s, band, Kv::muted, 12.5));
  auto *search = new QLineEdit(band);
  search->setObjectName(u"detailsSearch"_s);
  search->setPlaceholderText(u"Search employees"_s);
  search->setAccessibleName(u"Search employees"_s);
  search->addAction(kvIcon(KvIcon::search, Kv::muted, 18), QLineEdit::LeadingPosition);
  connect(search, &QLineEdit::textChanged, this, &PayrollDetailsScreen::setSearch);
  top->addWidget(search);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 4, 16, 24);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(listPageContent(this, band, page, 880));
}

QCoro::Task<Json> PayrollDetailsScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return Json::array();
  ApiClient &api = freshRead() ? client->fresh() : *client;
  const QString path = u"/api/erp/hr/payroll/details"_s;
  try {
    Json reply = co_await api.get(path);
    co_return Json(ApiClient::items(reply));
  } catch (...) {
    // Whatever was thrown is turned into a sentence here and passed on as an ApiError carrying it,
    // so the base screen receives the finished text.
    throw ApiError(0, errorText(std::current_exception()));
  }
}

void PayrollDetailsScreen::present(const Json &data) {
  rows_ = ApiClient::items(data);
  draw();
}

void PayrollDetailsScreen::setSearch(const QString &t) {
  search_ = t;
  // The text is kept in any state but drawn only over a finished read. While loading or after a
  // failure draw() would replace that state with content; the next present() applies the search
  // instead.
  if (state() == State::filled || state() == State::empty) draw();
}

// Rebuilds the list from rows_ and search_, and is the one place that does so. Having no employees
// at all is the screen's empty state; a search that finds none is only a note under the heading,
// so the screen still counts as filled.
void PayrollDetailsScreen::draw() {
  clearLayout(list_);
  if (rows_.empty()) {
    showEmpty({.text = u"No employees yet."_s, .icon = KvIcon::users});
    return;
  }
  showContent();
  // Counted over all rows and not just those found, so the heading stays the same during a search:
  // 12 rows with 3 lacking an account read "12 employees · 3 without a bank account".
  qsizetype noBank = 0;
  for (const Json &r : rows_)
    if (!hasBank(r)) ++noBank;
  QString heading = QString::number(rows_.size()) + u" employees"_s;
  if (noBank > 0) heading += u" · "_s + QString::number(noBank) + u" without a bank account"_s;
  auto *head = plainLine(heading, nullptr, Kv::ink, 14, 700);
  head->setObjectName(u"detailsHeading"_s);
  head->setContentsMargins(0, 0, 0, 10);
  list_->addWidget(head);
  const std::vector<Json> shown = matchingRows(rows_, search_);
  if (shown.empty()) {
    list_->addWidget(new Note(u"No employee matches."_s, KvIcon::search));
    return;
  }
  QPointer<PayrollDetailsScreen> self(this);
  for (const Json &row : shown) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    const QString name = text(row, "name");
    who->addWidget(plainLine(name, w, Kv::ink, 14.5, 700));
    who->addWidget(plainLine(text(row, "employee_no") + u" · "_s + text(row, "designation"), w, Kv::muted, 12.5));
    top->addLayout(who, 1);
    auto *edit = textButton(u"Edit"_s, w);
    edit->setObjectName(u"editDetails"_s);
    edit->setAccessibleName(u"Edit "_s + name);
    // The button and the card around it both hold a copy of the row, because `shown` is gone once
    // this method returns.
    connect(edit, &QPushButton::clicked, this, [self, row] {
      if (self) self->openRow(row);
    });
    top->addWidget(edit, 0, Qt::AlignTop);
    col->addLayout(top);

    const Json st = objectOf(row, "statutory");
    QString salary;
    bool none = false;
    // An assigned structure wins over the basic figure, so an employee with a structure and a
    // basic of 0 is not marked. Only "None yet" is drawn in the warning colour.
    if (row.value("has_structure", Json()) == Json(true)) salary = u"Structure assigned"_s;
    else if (toNum(row.value("basic", Json())) == 0) salary = u"None yet"_s, none = true;
    else salary = u"Basic "_s + rupees(row.value("basic", Json()));
    auto *facts1 = new QHBoxLayout;
    facts1->addWidget(fact(u"Salary"_s, salary, none ? Kv::warnText : Kv::ink), 1);
    facts1->addWidget(fact(u"UAN"_s, dashed(text(st, "uan"))), 1);
    col->addLayout(facts1);
    auto *facts2 = new QHBoxLayout;
    const QString regime = text(st, "regime");
    facts2->addWidget(fact(u"ESIC"_s, dashed(text(st, "esic_no"))), 1);
    facts2->addWidget(fact(u"PAN · regime"_s, dashed(text(st, "pan")) + u" · "_s +
                                                      (regime.isEmpty() ? u"school default"_s : regime + u" regime"_s)),
                      1);
    col->addLayout(facts2);
    auto *bankLine = new QHBoxLayout;
    bankLine->setSpacing(6);
    auto *mark = new QLabel(w);
    const Json bank = objectOf(row, "bank");
    if (hasBank(row)) {
      // Drawn for the screen's pixel ratio, so that the icon stays sharp on dense displays.
      mark->setPixmap(kvPixmap(KvIcon::checkCircle, Kv::okText, 16, devicePixelRatioF()));
      const QString acct = text(bank, "account_no");
      bankLine->addWidget(mark);
      // Shows only the last four digits: 123456789012 becomes "••••9012".
      bankLine->addWidget(plainLine(u"••••"_s + (acct.size() <= 4 ? acct : acct.right(4)) + u" · "_s + text(bank, "ifsc"),
                                    w, Kv::secondary, 12.5),
                          1);
    } else {
      mark->setPixmap(kvPixmap(KvIcon::warning, Kv::warnText, 16, devicePixelRatioF()));
      bankLine->addWidget(mark);
      bankLine->addWidget(plainLine(u"Bank account missing"_s, w, Kv::warnText, 12.5), 1);
    }
    col->addLayout(bankLine);
    auto *tile = new TapFrame(w, [self, row] {
      if (self) self->openRow(row);
    });
    tile->setObjectName(u"detailsCard"_s);
    tile->setAccessibleName(name);
    list_->addWidget(tile);
  }
}

// The row is taken by value, since the coroutine sleeps while the form is open and a reference
// could outlive what it points to.
QCoro::Task<void> PayrollDetailsScreen::openRow(Json row) {
  QPointer<PayrollDetailsScreen> self(this);
  // Shared ownership lets the flag be read after the form is gone, when asking the form itself
  // would no longer be possible.
  auto saved = std::make_shared<bool>(false);
  QWidget *form = new PayrollDetailsForm(row, saved);
  co_await pushPageAndWait(this, form);
  // The screen is tested first, because it may have been destroyed during the wait. Closing the
  // form without saving leaves the flag false, and the list stays as it was.
  if (!self || !*saved) co_return;
  showSnack(this, u"Saved"_s);
  co_await reload();
}

// These members are the form's working state. Ticks and the tax regime write to them at once,
// while the text fields are read only on saving, in problem() and body().
PayrollDetailsForm::PayrollDetailsForm(Json row, std::shared_ptr<bool> saved, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), saved_(std::move(saved)) {
  setObjectName(u"payrollDetailsForm"_s);
  statutory_ = objectOf(row_, "statutory");
  bank_ = objectOf(row_, "bank");
  regime_ = text(statutory_, "regime");
  const QString name = text(row_, "name");
  QVBoxLayout *col = framedPage(this, name.isEmpty() ? u"Payroll details"_s : name, 560, 8, 0);
  // The column returned by framedPage() lies on the scrolled page, which becomes the parent of the
  // widgets made below.
  QWidget *page = col->parentWidget();
  auto *sub = plainLine(text(row_, "employee_no") + u" · "_s + text(row_, "designation"), page, Kv::muted, 12.5);
  sub->setContentsMargins(0, 0, 0, 10);
  col->addWidget(sub);

  // one labelled field: caption above, optional help line below, 12 of space after
  const auto field = [](QVBoxLayout *into, QLabel **caption, const QString &label, QLineEdit *edit,
                        QLabel **help, const QString &helpText) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(4);
    QLabel *c = starredCaption(label, box);
    l->addWidget(c);
    edit->setParent(box);
    edit->setAccessibleName(label);
    l->addWidget(edit);
    QLabel *h = plainLine(helpText, box, Kv::muted, 11.5);
    h->setVisible(!helpText.isEmpty());
    l->addWidget(h);
    if (caption) *caption = c;
    if (help) *help = h;
    into->addWidget(box);
    return box;
  };
  const auto edit = [](const QString &initial, const QString &object) {
    auto *e = new QLineEdit(initial);
    e->setObjectName(object);
    return e;
  };

  auto *stat = new QWidget;
  auto *sc = new QVBoxLayout(stat);
  sc->setContentsMargins(0, 0, 0, 0);
  sc->setSpacing(0);
  uan_ = digitsOnly(edit(text(statutory_, "uan"), u"uan"_s), 12, u"UAN"_s);
  field(sc, &uanLabel_, u"UAN (12 digits)"_s, uan_, &uanHelp_, u"Required when PF applies"_s);
  esic_ = digitsOnly(edit(text(statutory_, "esic_no"), u"esic"_s), 17, u"ESIC IP number"_s);
  field(sc, &esicLabel_, u"ESIC IP number"_s, esic_, &esicHelp_, {});
  pan_ = edit(text(statutory_, "pan"), u"pan"_s);
  limitLength(pan_, 10);
  pan_->setPlaceholderText(u"ABCDE1234F"_s);
  upperAsTyped(pan_);
  field(sc, nullptr, u"PAN *"_s, pan_, nullptr, u"Required for every employee"_s);
  const QStringList options{u"School default"_s, u"New regime"_s, u"Old regime"_s};
  QPointer<PayrollDetailsForm> self(this);
  auto *choice = new KvChoice({.label = u"Tax regime"_s,
                               .value = regime_ == u"new"   ? options[1]
                                        : regime_ == u"old" ? options[2]
                                                            : options[0],
                               .options = options,
                               .onChanged =
                                   [self](QString picked) {
                                     if (!self) return;
                                     self->regime_ = picked == u"New regime"   ? u"new"_s
                                                     : picked == u"Old regime" ? u"old"_s
                                                                               : QString();
                                     // The declared amounts are shown only under the old regime.
                                     // Hiding them does not empty the fields: problem() and body()
                                     // read them whichever regime is picked.
                                     self->declared_->setVisible(self->regime_ == u"old");
                                   }},
                              stat);
  choice->setObjectName(u"taxRegime"_s);
  choice->setContentsMargins(0, 0, 0, 12);
  sc->addWidget(choice);
  declared_ = new QWidget(stat);
  auto *dc = new QVBoxLayout(declared_);
  dc->setContentsMargins(0, 0, 0, 0);
  c80_ = edit(numText(statutory_.value("declared_80c", Json())), u"declared80c"_s);
  c80_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field(dc, nullptr, u"80C investments, other than PF (₹ a year)"_s, c80_, nullptr, {});
  other_ = edit(numText(statutory_.value("declared_other", Json())), u"declaredOther"_s);
  other_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field(dc, nullptr, u"Other deductions (₹ a year)"_s, other_, nullptr, u"80D, HRA exemption, home loan interest…"_s);
  declared_->setVisible(regime_ == u"old");
  sc->addWidget(declared_);
  sc->addWidget(plainLine(u"Applies to this employee (when switched on in Payroll Rules)"_s, stat, Kv::secondary, 12.5));
  auto *ticks = new QHBoxLayout;
  const struct {
    const char *key, *label;
  } flags[] = {{"pf", "PF"}, {"esi", "ESI"}, {"pt", "Professional tax"}, {"tds", "TDS"}};
  // One loop makes all four boxes, and the key serves both as the end of the object name
  // ("applies_pf") and as the key written into statutory_.
  for (const auto &f : flags) {
    auto *box = new QCheckBox(QString::fromLatin1(f.label), stat);
    box->setObjectName(u"applies_"_s + QString::fromLatin1(f.key));
    // Ticked before the signal is connected, so filling in the box does not write to statutory_. A
    // key the server left out stays out of the body unless the user toggles it.
    box->setChecked(applies(f.key));
    const std::string key = f.key;
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
      // Written straight into the copy that applies() reads, and before relabel(), which would
      // otherwise draw the stars from the old state.
      statutory_[key] = on;
      relabel();
    });
    ticks->addWidget(box);
  }
  ticks->addStretch(1);
  sc->addLayout(ticks);
  col->addWidget(new KvCard(stat, u"Statutory"_s));

  auto *bankBox = new QWidget;
  auto *bc = new QVBoxLayout(bankBox);
  bc->setContentsMargins(0, 0, 0, 0);
  holder_ = edit(text(bank_, "holder"), u"holder"_s);
  // Only a hint: if the holder is left blank, null is sent and not the employee's name.
  holder_->setPlaceholderText(name);
  field(bc, nullptr, u"Account holder"_s, holder_, nullptr, {});
  bankName_ = edit(text(bank_, "bank_name"), u"bankName"_s);
  field(bc, nullptr, u"Bank"_s, bankName_, nullptr, {});
  acct_ = digitsOnly(edit(text(bank_, "account_no"), u"accountNo"_s), 20, u"Account number"_s);
  field(bc, nullptr, u"Account number"_s, acct_, nullptr, {});
  ifsc_ = edit(text(bank_, "ifsc"), u"ifsc"_s);
  limitLength(ifsc_, 11);
  ifsc_->setPlaceholderText(u"SBIN0001234"_s);
  upperAsTyped(ifsc_);
  field(bc, nullptr, u"IFSC"_s, ifsc_, nullptr, {});
  col->addWidget(new KvCard(bankBox, u"Salary bank account"_s));

  // Stays empty until showError() puts a note in it, so an error appears just above the Save
  // button.
  errorBox_ = new QVBoxLayout;
  errorBox_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(errorBox_);
  saveButton_ = new QPushButton(u"Save"_s, page);
  saveButton_->setObjectName(u"saveDetails"_s);
  saveButton_->setProperty("kind", u"filled"_s);
  saveButton_->setDefault(true);
  connect(saveButton_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  // Return in any of the text fields saves, and save() itself turns away a second call while one
  // is running.
  for (QLineEdit *e : {uan_, esic_, pan_, c80_, other_, holder_, bankName_, acct_, ifsc_})
    connect(e, &QLineEdit::returnPressed, this, [self] {
      if (self) self->save();
    });
  col->addWidget(saveButton_);
  col->addStretch(1);
  // Comes last, because it needs the captions, the help lines and the starting ticks to be in
  // place. It also gives the ESIC field its help text, which was left empty above.
  relabel();
}

// Only a stored false switches a scheme off. With an empty statutory object all four boxes start
// ticked; with "pf" stored as false, just PF is unticked and the UAN is not required.
bool PayrollDetailsForm::applies(const char *key) const {
  auto it = statutory_.find(key);
  return it == statutory_.end() || *it != Json(false);
}

// Brings the captions and help lines into step with the PF and ESI ticks; problem() asks the same
// applies(), so a star and a refusal agree. The UAN help stays visible and changes its wording,
// while the ESIC help disappears when ESI is unticked.
void PayrollDetailsForm::relabel() {
  const bool pf = applies("pf"), esi = applies("esi");
  // a caption's star is part of how it is drawn: the caption is made again
  const auto swap = [](QLabel *&caption, const QString &label) {
    QLabel *fresh = starredCaption(label);
    delete caption->parentWidget()->layout()->replaceWidget(caption, fresh); // the old caption's item is ours
    caption->deleteLater();
    caption = fresh;
  };
  swap(uanLabel_, pf ? u"UAN (12 digits) *"_s : u"UAN (12 digits)"_s);
  swap(esicLabel_, esi ? u"ESIC IP number *"_s : u"ESIC IP number"_s);
  uanHelp_->setText(pf ? u"Required when PF applies"_s : u"Required when PF applies; PF is unticked, so not needed"_s);
  esicHelp_->setText(u"Required while ESI is ticked"_s);
  esicHelp_->setVisible(esi);
}

// Returns the first problem found, or nothing when the form may be sent. Digits and length are
// checked before the required fields, so a badly typed number is refused even where the number is
// optional. Bank details may be left blank.
std::optional<QString> PayrollDetailsForm::problem() const {
  // numbers kept as typed: anything but digits, or too many, is said here, never dropped
  const std::pair<const QLineEdit *, QString> numbers[] = {
      {uan_, u"UAN"_s}, {esic_, u"ESIC IP number"_s}, {acct_, u"Account number"_s}};
  for (const auto &[e, label] : numbers) {
    if (auto bad = digitsProblem(e->text(), label)) return bad;
    if (auto tooLong = lengthProblem(e)) return tooLong;
  }
  if (applies("pf") && uan_->text().trimmed().isEmpty())
    return u"PF applies to this employee, so enter their 12-digit UAN (or untick PF)."_s;
  if (applies("esi") && esic_->text().trimmed().isEmpty())
    return u"ESI applies to this employee, so enter their ESIC IP number (or untick ESI)."_s;
  // Only an empty PAN is refused here. Its pattern is not tested, and save() keeps a sentence
  // about formats for a request that fails.
  if (pan_->text().trimmed().isEmpty())
    return u"Enter the employee's PAN: it is required for every employee (5 letters, 4 digits and a letter, like ABCDE1234F)."_s;
  // a declared amount that is no amount is said, not dropped
  const BoundedNumber c80 = readBounded(c80_->text(), u"80C investments"_s, optionalRule(amountRule()));
  if (!c80.ok()) return c80.problem;
  const BoundedNumber other = readBounded(other_->text(), u"Other deductions"_s, optionalRule(amountRule()));
  if (!other.ok()) return other.problem;
  return std::nullopt;
}

// Starts from the working copies, so keys the form does not show go back as they came and the
// ticks are already included. Call it only after problem() has found nothing: an amount that does
// not read has no value and would go out as null, the same as a blank one.
Json PayrollDetailsForm::body() const {
  Json st = statutory_;
  st["uan"] = orNone(uan_->text());
  st["esic_no"] = orNone(esic_->text());
  st["pan"] = orNone(pan_->text());
  // Null stands for the school default, as an empty regime_ does within the form.
  st["regime"] = regime_.isEmpty() ? Json() : Json(regime_.toStdString());
  const BoundedNumber c80 = readBounded(c80_->text(), u"80C investments"_s, optionalRule(amountRule()));
  const BoundedNumber other = readBounded(other_->text(), u"Other deductions"_s, optionalRule(amountRule()));
  st["declared_80c"] = c80.value ? c80.json() : Json();
  st["declared_other"] = other.value ? other.json() : Json();
  Json bank = bank_;
  bank["holder"] = orNone(holder_->text());
  bank["bank_name"] = orNone(bankName_->text());
  bank["account_no"] = orNone(acct_->text());
  bank["ifsc"] = orNone(ifsc_->text());
  Json out = Json::object();
  out["statutory"] = std::move(st);
  out["bank"] = std::move(bank);
  return out;
}

// Shows what error_ holds. The old note is always removed first, so calling this with no error
// clears the message and repeated failures do not pile up.
void PayrollDetailsForm::showError() {
  clearLayout(errorBox_);
  if (!error_) return;
  auto *note = new Callout(plainLine(*error_, nullptr, Kv::danger, 13), Kv::danger, Kv::dangerFill);
  note->setObjectName(u"detailsError"_s);
  errorBox_->addWidget(note);
}

QCoro::Task<void> PayrollDetailsForm::save() {
  ApiClient *client = sessionClientOf(this);
  if (saving_ || !client) co_return;
  // Assigning the result also drops the error of an earlier attempt, and showError() then takes
  // its note away before the request starts.
  error_ = problem();
  showError();
  if (error_) co_return;
  // The form can be closed during the request. From the wait onwards this pointer has to be tested
  // before any member is touched, inside the catch block as well.
  QPointer<PayrollDetailsForm> self(this);
  saving_ = true;
  saveButton_->setEnabled(false);
  saveButton_->setText(u"Saving…"_s);
  const QString path = u"/api/erp/hr/payroll/details/"_s + encodeComponent(text(row_, "staff_id"));
  // Built before the wait and kept in the coroutine, so later typing does not alter what is being
  // sent.
  Json payload = body();
  bool done = false;
  try {
    co_await once(this, *client).patch(path, payload);
    done = true;
  } catch (...) {
    if (self) error_ = errorText(std::current_exception(), u"Could not save; check the formats"_s);
  }
  // Tested before the button is restored, since the button goes with the form.
  if (!self) co_return;
  saving_ = false;
  saveButton_->setEnabled(true);
  saveButton_->setText(u"Save"_s);
  // The flag must be set before the page is popped: openRow() is waiting for the page to close and
  // reads the flag when it wakes. Popping first could let it see false and skip the reload.
  if (done) {
    *saved_ = true;
    popPageOf(this);
    co_return;
  }
  // Reached only after a failed request; the fields keep their text and the button works again, so
  // the user can retry.
  showError();
}

} // namespace kavrel::payroll_hr
