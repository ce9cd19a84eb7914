/*
 * Shows the AISHE return for one survey year, lets the user edit the institution's identification,
 * and exports the figures as CSV. fetch() reads the return, and the list of years when none is
 * held yet; present() stores the reply, then rebuilds the whole page from it, with addBlocks()
 * adding the statistics cards. The stored reply is also what the export uses. Choosing a year or
 * saving leads back through reload(), so the form fields and the save button are replaced on every
 * present(), and the saving flag carries the button's state across that rebuild.
 */
#include "features/college/aishe_screen.h"

#include "core/finance/money_text.h"
#include "core/finance/money_values.h"
#include "core/net/api_client.h"
#include "core/values/bounded_number.h"
#include "features/college/form_text.h"
#include "features/college/naac_screen.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;
using college_core::attempt;
using college_core::ReadOutcome;
using college_core::valueOr;

namespace {

// The key does three jobs: it reads the stored value from the profile, names the value in the body
// sent back, and ends the field's object name.
struct IdField {
  const char *key;
  const char16_t *label;
  const char16_t *hint;
};
// The order here is the order on the form, in fields_ and in the typed list given to
// identificationBody(). Adding or removing an entry also means changing the loops that count to 9.
const IdField kIdFields[9] = {
    {"aishe_code", u"AISHE code", u"C-12345"},
    {"institution_type", u"Type", u"Affiliated college"},
    {"management", u"Management", u"Private unaided"},
    {"affiliating_university", u"Affiliating university", u""},
    {"established_year", u"Year established", u""},
    {"state", u"State", u""},
    {"district", u"District", u""},
    {"pin", u"PIN code", u""},
    {"address", u"Address", u""},
};
// Position of "established_year" in kIdFields, counted from 0. It selects the numeric field and
// the value that readEstablished() has to check, so it must follow that entry if the order
// changes.
constexpr int kEstablished = 4;

QString enrolmentLabel(const Json &r) { return str(at(r, "programme")) + u" · year "_s + str(at(r, "year_of_study")); }

QWidget *genderTable(const QString &first, const std::vector<std::pair<QString, Json>> &rows) {
  QList<QStringList> cells;
  for (const auto &[label, counts] : rows) cells.append(QStringList{label} + genderCells(counts));
  return new KvTable({first, u"Male"_s, u"Female"_s, u"Other"_s, u"Not recorded"_s, u"Total"_s}, cells);
}

// Pairs each row's label with the whole row, because the gender counts sit in the same object as
// the label.
std::vector<std::pair<QString, Json>> labelled(const Json &list, const char *key) {
  std::vector<std::pair<QString, Json>> out;
  for (const Json &r : rowsOf(list)) out.emplace_back(str(at(r, key)), r);
  return out;
}

} // namespace

// The total is added up here, not read from the reply. Counts of 12, 15, 0 and 1 give the cells
// 12, 15, 0, 1 and 28. Both the tables on the page and the export use these five cells, so their
// order must match the headings in genderTable() and aisheHeader().
QStringList genderCells(const Json &c) {
  const qint64 m = wholeOf(at(c, "male")), f = wholeOf(at(c, "female")), o = wholeOf(at(c, "other")), u = wholeOf(at(c, "unspecified"));
  return {QString::number(m), QString::number(f), QString::number(o), QString::number(u), QString::number(m + f + o + u)};
}

// An empty problem means the value may be sent. Blank input is valid and gives null, which clears
// the year; "1987" gives the number 1987. Callers must check the problem first, because a failed
// read also carries null.
EstablishedRead readEstablished(const QString &typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return {Json(), {}};
  const BoundedNumber n = readBounded(t, u"Year established"_s, countRule(9999, 1000));
  if (n.ok() && n.whole()) return {Json(*n.whole()), {}};
  // Text that is not a number and a number with decimals share one sentence with an example. Other
  // faults, such as a year out of range, show the reader's own message when it has one.
  if (n.fault == NumberFault::notNumber || n.fault == NumberFault::decimals)
    return {Json(), u"Type the year established as a number, such as 1987."_s};
  return {Json(), n.problem.value_or(u"Type the year established as a number, such as 1987."_s)};
}

// Takes the year already checked by readEstablished() and ignores the raw text at that position. A
// blank or whitespace-only field is sent as null instead of an empty string, and so is a position
// missing from a short list, since value() returns an empty string there.
Json identificationBody(const QStringList &typed, const Json &established) {
  Json body = Json::object();
  for (int i = 0; i < 9; ++i) {
    const QString t = typed.value(i);
    if (i == kEstablished) body[kIdFields[i].key] = established;
    else body[kIdFields[i].key] = t.trimmed().isEmpty() ? Json() : Json(ss(t));
  }
  return body;
}

QStringList aisheHeader() {
  return {u"Block"_s, u"Row"_s, u"Male"_s, u"Female"_s, u"Other"_s, u"Not recorded"_s, u"Total"_s};
}

// Flattens the blocks into rows of seven cells to fit aisheHeader(): block, label and the five
// from genderCells(). Infrastructure and money are not among the rows.
ExportRows aisheRows(const Json &reply) {
  ExportRows rows;
  const auto gendered = [&](const char *block, const QString &label, const Json &counts) {
    rows.append(QStringList{QString::fromLatin1(block), label} + genderCells(counts));
  };
  for (const Json &r : rowsOf(at(reply, "enrolment"))) gendered("Enrolment", enrolmentLabel(r), r);
  for (const Json &r : rowsOf(at(reply, "category"))) gendered("Social category", str(at(r, "category")), r);
  for (const Json &r : rowsOf(at(reply, "minority"))) gendered("Minority", str(at(r, "group")), r);
  for (const Json &r : rowsOf(at(reply, "teaching_staff"))) gendered("Teaching staff", str(at(r, "designation")), r);
  gendered("Non-teaching staff", u"All"_s, mapOf(at(reply, "non_teaching_staff")));
  // Foreign students come without a gender split, so the four count columns stay empty and the
  // number goes under Total.
  for (const Json &r : rowsOf(at(reply, "foreign")))
    rows.append({u"Foreign students"_s, str(at(r, "country")), {}, {}, {}, {}, str(at(r, "students"))});
  // The Female column holds the women who passed and Total holds all who passed. The figures
  // without a column go into the label, as in "BA: appeared 40, passed 35, 60%+ 20".
  for (const Json &r : rowsOf(at(reply, "results")))
    rows.append({u"Final-year results"_s,
                 str(at(r, "programme")) + u": appeared "_s + str(at(r, "appeared")) + u", passed "_s + str(at(r, "passed")) +
                     u", 60%+ "_s + str(at(r, "passed_60")),
                 {}, str(at(r, "female_passed")), {}, {}, str(at(r, "passed"))});
  return rows;
}

AisheScreen::AisheScreen(QWidget *parent) : CollegePage(u"AISHE"_s, parent) {
  setObjectName(u"aisheScreen"_s);
  setLoadingText(u"Loading the AISHE return"_s);
  choices()->addWidget(
      lede(u"All India Survey on Higher Education: what the college could file, block by block, with every figure the ERP can work out."_s));
  // The callback holds a QPointer, which turns null when the screen is destroyed, so a late call
  // does nothing.
  QPointer<AisheScreen> self(this);
  export_ = addExportAction(u"exportAishe"_s, u"Export"_s, [self] {
    if (self) self->exportReturn();
  });
  export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
}

QCoro::Task<Json> AisheScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  QString path = u"/api/erp/college/aishe"_s;
  if (!year_.isEmpty()) path += u"?year="_s + QString::fromLatin1(QUrl::toPercentEncoding(year_));
  // the years come from the NAAC reply, read beside the return only until some are held
  std::optional<QCoro::Task<ReadOutcome>> naac;
  // A QCoro task starts running when it is created, so this read and the one for the return are
  // under way together before either is awaited. Awaiting here would make the second wait for the
  // first.
  if (years_.isEmpty()) naac.emplace(attempt(*api, u"/api/erp/college/naac"_s));
  auto aishe = attempt(*api, path);
  ReadOutcome yearsRead;
  if (naac) yearsRead = co_await std::move(*naac);
  const ReadOutcome a = co_await std::move(aishe);
  Json out = Json::object();
  out["reply"] = mapOf(valueOr(a, u"Could not load the AISHE figures."_s));
  const Json naacReply = mapOf(yearsRead.value);
  const Json &ys = at(naacReply, "years");
  // A failed or malformed list of years becomes null and does not stop the page. present() then
  // keeps the years it has, or falls back to the year of the reply.
  out["years"] = !yearsRead.failure && ys.is_array() ? ys : Json();
  co_return out;
}

void AisheScreen::chooseYear(const QString &year) {
  // Choosing the current year again does not trigger another read. For a new one, year_ is set
  // before reload() because fetch() builds its query from it.
  if (year.isEmpty() || year == year_) return;
  year_ = year;
  reload();
}

void AisheScreen::present(const Json &data) {
  reply_ = mapOf(at(data, "reply"));
  // The reply decides the year shown. On the first load no year is asked for, so this is where the
  // picker and the next query get theirs.
  year_ = str(at(reply_, "year"));
  if (at(data, "years").is_array()) {
    years_.clear();
    for (const Json &y : at(data, "years")) years_.append(str(y));
  }
  if (years_.isEmpty()) years_.append(year_);
  export_->show();
  // The old form goes away here, along with any text typed but not saved. fields_ and save_ are
  // assigned again further down, so nothing in between may use them.
  clearLayout(body());
  showContent();
  QPointer<AisheScreen> self(this);
  const Json &r = reply_;

  // the disclaimer shows even when empty: the amber box with its warning sign stays
  Banner *warn = banner(str(at(r, "disclaimer")), tone::amber, nullptr, u"triangle-alert"_s);
  warn->setObjectName(u"aisheDisclaimer"_s);
  body()->addWidget(warn);

  QVBoxLayout *box = nullptr;
  QWidget *yearCard = card({}, &box);
  std::vector<Choice> choices;
  for (const QString &y : years_) choices.push_back({y, y});
  auto *picker = new KvPicker({.label = u"Survey year"_s,
                               .value = year_.isEmpty() ? std::nullopt : std::optional<QString>(year_),
                               .choices = choices,
                               .onChanged = [self](QString y) {
                                 if (self) self->chooseYear(y);
                               }});
  picker->setObjectName(u"aisheYear"_s);
  box->addWidget(picker);
  box->addWidget(leadLine(str(at(r, "blocks_available")), u" of "_s + str(at(r, "blocks_total")) + u" blocks ready to file · "_s +
                                                              str(at(r, "students_on_roll")) + u" students on roll"_s));
  body()->addWidget(yearCard);

  QWidget *ready = card(u"Readiness"_s, &box);
  for (const Json &b : rowsOf(at(r, "blocks"))) {
    const QString status = str(at(b, "status"));
    // These defaults serve a status that is none of the three below: a grey circle with an empty
    // accessible name. "partial", for example, becomes an amber clock read out as "Partial".
    QString icon = u"circle"_s, spoken;
    Argb colour = opaque(0x6B7690);
    if (status == u"available") icon = u"check-circle"_s, colour = opaque(0x047857), spoken = u"Available"_s;
    else if (status == u"partial") icon = u"clock"_s, colour = opaque(0xB45309), spoken = u"Partial"_s;
    else if (status == u"missing") icon = u"error"_s, colour = opaque(0xE11D48), spoken = u"Not held"_s;
    auto *line = new QHBoxLayout;
    auto *mark = new QLabel;
    mark->setObjectName(u"blockStatus"_s);
    mark->setPixmap(kvKeyPixmap(icon, kvColor(colour), 20, devicePixelRatioF()));
    mark->setAccessibleName(spoken);
    line->addWidget(mark, 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(plainLine(str(at(b, "label")), nullptr, Kv::ink, 13, 600));
    text->addWidget(faint(str(at(b, "note")), nullptr, 12.5));
    line->addLayout(text, 1);
    box->addLayout(line);
  }
  body()->addWidget(ready);

  QWidget *ident = card(u"Institution identification"_s, &box);
  const Json profile = mapOf(at(r, "profile"));
  for (int i = 0; i < 9; ++i) {
    fields_[i] = new FormText({.label = QString::fromUtf16(kIdFields[i].label),
                               .text = str(at(profile, kIdFields[i].key)),
                               .hint = QString::fromUtf16(kIdFields[i].hint),
                               .number = i == kEstablished});
    fields_[i]->field()->setObjectName(u"id_"_s + QString::fromLatin1(kIdFields[i].key));
    box->addWidget(fields_[i]);
  }
  // present() can run while save() is still waiting for its reload, so the new button takes its
  // text and enabled state from saving_.
  save_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::ink)), saving_ ? u"Saving…"_s : u"Save"_s);
  save_->setObjectName(u"saveIdentification"_s);
  save_->setProperty("kind", u"outlined"_s);
  save_->setAccessibleName(u"Save the identification"_s);
  save_->setEnabled(!saving_);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  // Enter goes through the button's click(), which does nothing while the button is disabled, so
  // it cannot start a second save. Fields without a line edit are left out.
  for (FormText *f : fields_)
    if (f->line()) connect(f->line(), &QLineEdit::returnPressed, save_, &QPushButton::click);
  box->addWidget(save_, 0, Qt::AlignRight);
  body()->addWidget(ident);
  addBlocks(r);
}

// Adds the statistics cards below the form in a fixed order. Enrolment, results, teaching staff
// and foreign students show a sentence when they have no rows; the category and minority tables
// are drawn even when empty.
void AisheScreen::addBlocks(const Json &r) {
  const QString year = str(at(r, "year"));
  const auto none = [](const QString &text) { return faint(text, nullptr, 13); };
  QVBoxLayout *box = nullptr;

  QWidget *c = card(u"Enrolment by programme and year of study"_s, &box);
  std::vector<std::pair<QString, Json>> enrolment;
  for (const Json &e : rowsOf(at(r, "enrolment"))) enrolment.emplace_back(enrolmentLabel(e), e);
  box->addWidget(enrolment.empty() ? none(u"Nobody is studying in a batch."_s) : genderTable(u"Programme · year"_s, enrolment));
  body()->addWidget(c);

  c = card(u"By social category"_s, &box);
  box->addWidget(genderTable(u"Category"_s, labelled(at(r, "category"), "category")));
  body()->addWidget(c);

  c = card(u"Minority students"_s, &box);
  box->addWidget(genderTable(u"Group"_s, labelled(at(r, "minority"), "group")));
  body()->addWidget(c);

  c = card(u"Final-year results"_s, &box);
  const std::vector<Json> results = rowsOf(at(r, "results"));
  if (results.empty()) {
    box->addWidget(none(u"No final-year results were published in "_s + year + u"."_s));
  } else {
    QList<QStringList> cells;
    // The last cell sets the women who passed against those who appeared, as in "18 of 20".
    for (const Json &x : results)
      cells.append({str(at(x, "programme")), str(at(x, "appeared")), str(at(x, "passed")), str(at(x, "passed_60")),
                    str(at(x, "female_passed")) + u" of "_s + str(at(x, "female_appeared"))});
    box->addWidget(new KvTable({u"Programme"_s, u"Appeared"_s, u"Passed"_s, u"60% or more"_s, u"Women passed"_s}, cells));
  }
  body()->addWidget(c);

  c = card(u"Teaching staff"_s, &box);
  const auto teaching = labelled(at(r, "teaching_staff"), "designation");
  box->addWidget(teaching.empty() ? none(u"No staff are assigned to teach a course yet."_s) : genderTable(u"Designation"_s, teaching));
  body()->addWidget(c);

  c = card(u"Non-teaching staff"_s, &box);
  box->addWidget(genderTable(u"Staff"_s, {{u"All non-teaching"_s, mapOf(at(r, "non_teaching_staff"))}}));
  body()->addWidget(c);

  // box is captured by reference and card() points it at the layout of the card just made. A kv()
  // call therefore adds to the latest card, and must come after the card() it belongs to.
  const auto kv = [&](const QString &label, const QString &value) {
    box->addWidget(new KeyValue(label, value));
  };
  c = card(u"Foreign students, by nationality"_s, &box);
  const std::vector<Json> foreign = rowsOf(at(r, "foreign"));
  if (foreign.empty()) box->addWidget(none(u"None recorded."_s));
  for (const Json &f : foreign) kv(str(at(f, "country")), str(at(f, "students")));
  body()->addWidget(c);

  c = card(u"Infrastructure"_s, &box);
  const Json infra = mapOf(at(r, "infrastructure"));
  kv(u"Hostel rooms"_s, str(at(infra, "hostel_rooms")));
  kv(u"Library titles"_s, str(at(infra, "library_titles")));
  kv(u"Library volumes"_s, str(at(infra, "library_volumes")));
  body()->addWidget(c);

  c = card(u"Money, "_s + year, &box);
  const Json money = mapOf(at(r, "finance"));
  const auto rupees = [&](const char *key) {
    const std::optional<double> n = numberOf(at(money, key));
    // A figure that is missing, not a number or refused by isMoneyAmount() is shown as an amount
    // of 0.
    return finance::inrRound(n && isMoneyAmount(*n) ? *n : 0);
  };
  kv(u"Fees billed"_s, rupees("fees_billed"));
  kv(u"Fees collected"_s, rupees("fees_collected"));
  kv(u"Capital works completed"_s, rupees("capital_works"));
  body()->addWidget(c);
}

// Does nothing while another save is running or before present() has built the form. The fields
// are read before the first co_await, so later typing does not change what is sent.
QCoro::Task<void> AisheScreen::save() {
  if (saving_ || !fields_[0]) co_return;
  QStringList typed;
  for (FormText *f : fields_) typed.append(f->text());
  const EstablishedRead year = readEstablished(typed.value(kEstablished));
  if (!year.problem.isEmpty()) {
    // a mistyped year would wipe the stored one: nothing is sent
    showSnack(this, year.problem);
    fields_[kEstablished]->field()->setFocus();
    co_return;
  }
  QPointer<AisheScreen> self(this);
  saving_ = true;
  save_->setEnabled(false);
  save_->setText(u"Saving…"_s);
  // These named locals live in the coroutine frame, so they last until the awaited write has
  // finished.
  const QString path = u"/api/erp/college/aishe/profile"_s;
  const Json body = identificationBody(typed, year.value);
  const QString fallback = u"Could not save"_s;
  const std::optional<Json> done = co_await sendWrite("PUT", path, body, fallback);
  // The screen may have been closed during the wait, so no member may be touched before this
  // check. The same holds after the reload below.
  if (!self) co_return;
  if (done) {
    showSnack(this, u"Identification saved"_s);
    // Reloading shows the values as stored. It happens only when the write returned a result;
    // otherwise the form stays as typed and can be sent again.
    co_await reload();
    if (!self) co_return;
  }
  // Cleared after the reload, not before it, so a button built by present() in the meantime is
  // still disabled. save_ now points at that newer button, and the lines below give it back its
  // normal state.
  saving_ = false;
  if (save_) {
    save_->setEnabled(true);
    save_->setText(u"Save"_s);
  }
}

QCoro::Task<void> AisheScreen::exportReturn() {
  QPointer<AisheScreen> self(this);
  // File name and rows come from one copy of the reply, so both belong to the same year. A year of
  // 2024 gives "aishe-2024.csv".
  const Json held = reply_;
  try {
    const QString name = u"aishe-"_s + str(at(held, "year")) + u".csv"_s;
    const QStringList header = aisheHeader();
    const ExportRows rows = aisheRows(held);
    co_await exportCsv(this, name, header, rows);
  } catch (...) {
    // An error can arrive after the screen has been closed, so the message is shown only if the
    // screen still exists.
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the AISHE return"_s));
  }
}

} // namespace kavrel::college_extras
