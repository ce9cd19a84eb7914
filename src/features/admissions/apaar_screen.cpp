/*
 * Shows a register of students' APAAR IDs and consent dates, lets both be edited card by card, and
 * moves them in and out as CSV. fetch() loads the register; present() keeps it in register_ and
 * rebuilds header and list. Typed IDs live in fields_ and chosen dates in consents_, both keyed by
 * student id, so edits survive a redraw until forgetEdits() drops them. An import takes two steps
 * through pending_: previewImport() posts the rows without committing, and commit() posts those
 * same rows to be stored.
 */
#include "features/admissions/apaar_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_glue.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kavrel::admissions_records {

namespace {

// Cards added per step. With 100 students the list grows from 40 to 80 and then to 100 as it is
// scrolled.
constexpr int kBatch = 40;

QString idOf(const Json &s) { return fieldText(s, "id"); }

// Trims both ends, then takes off at most one quote at each end, so ` "A-12" ` becomes A-12.
// U+FEFF, the byte order mark, is tested by itself because isSpace() does not count it as a space.
QString cell(const QString &raw) {
  QString c = raw;
  while (!c.isEmpty() && (c.front().isSpace() || c.front() == QChar(0xFEFF))) c.remove(0, 1);
  while (!c.isEmpty() && (c.back().isSpace() || c.back() == QChar(0xFEFF))) c.chop(1);
  if (c.startsWith(u'"')) c.remove(0, 1);
  if (c.endsWith(u'"')) c.chop(1);
  return c;
}

QFont mono(double size, bool bold = false) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSizeF(size);
  if (bold) f.setWeight(QFont::DemiBold);
  return f;
}

// Preview and commit share this body and differ only in the flag. Both values are sent as strings,
// so leading zeros are kept.
Json importBody(const std::vector<ApaarImportRow> &rows, bool commit) {
  Json list = Json::array();
  for (const ApaarImportRow &r : rows) list.push_back(Json{{"admission_no", r.admissionNo.toStdString()}, {"apaar", r.apaar.toStdString()}});
  return Json{{"rows", list}, {"commit", commit}};
}

} // namespace

// Finds the two columns by name in the first line that has content, in whatever order they stand.
// The header "Name,APAAR ID,Admission No" gives admission 2 and apaar 1, and reading starts on the
// next line. A file with no header is read from its first line as admission number, then ID.
std::vector<ApaarImportRow> parseApaarCsv(const QString &text) {
  std::vector<QStringList> lines;
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    QStringList cells;
    bool any = false;
    for (const QString &c : line.split(u',')) {
      cells << cell(c);
      any = any || !cells.back().isEmpty();
    }
    // Lines whose cells are all blank are dropped, so the header may follow empty lines and
    // lines.front() always has some content.
    if (any) lines.push_back(cells);
  }
  if (lines.empty()) return {};
  int admission = -1, apaar = -1;
  for (int i = 0; i < lines.front().size(); ++i) {
    const QString h = lines.front()[i].toLower();
    if (admission < 0 && h.contains(u"admission"_s)) admission = i;
    if (apaar < 0 && h.contains(u"apaar"_s)) apaar = i;
  }
  // Settled before the fallbacks below, which would otherwise make both indexes non-negative and
  // cause the first line of a file without a header to be skipped.
  const bool header = admission >= 0 && apaar >= 0;
  if (admission < 0) admission = 0;
  if (apaar < 0) apaar = 1;
  std::vector<ApaarImportRow> out;
  for (size_t i = header ? 1 : 0; i < lines.size(); ++i) {
    const QStringList &l = lines[i];
    const QString no = admission < l.size() ? l[admission] : QString();
    // A row cannot be tied to a student without its admission number. One that is too short to
    // reach the ID column is kept, with an empty ID.
    if (no.isEmpty()) continue;
    out.push_back({no, apaar < l.size() ? l[apaar] : QString()});
  }
  return out;
}

// An empty field is not bad, because save() sends it as null to clear the ID. Blanks and hyphens
// are ignored, so "1234-5678 9012" passes while eleven digits do not. Only this check strips them:
// the field keeps the text as typed.
bool apaarBad(const QString &typed) {
  if (typed.trimmed().isEmpty()) return false;
  static const QRegularExpression blanks(u"[\\s-]"_s), twelve(u"^[0-9]{12}$"_s);
  QString t = typed;
  t.remove(blanks);
  return !twelve.match(t).hasMatch();
}

// A state not listed here is shown as it came, and apaarStateTone() gives it the neutral tone that
// "missing" has too.
QString apaarStateLabel(const QString &state) {
  if (state == u"ok"_s) return u"Has APAAR"_s;
  if (state == u"missing"_s) return u"No APAAR"_s;
  if (state == u"invalid"_s) return u"Not 12 digits"_s;
  if (state == u"duplicate"_s) return u"Same ID as another"_s;
  return state;
}

KvTone apaarStateTone(const QString &state) {
  if (state == u"ok"_s) return KvTone::ok;
  if (state == u"invalid"_s || state == u"duplicate"_s) return KvTone::danger;
  return KvTone::neutral;
}

QStringList apaarExportHeader() {
  return {u"Admission no"_s, u"Name"_s,     u"Class / batch"_s, u"Date of birth"_s, u"Gender"_s,    u"Father"_s,
          u"Mother"_s,       u"Category"_s, u"PEN"_s,           u"Aadhaar (last 4)"_s, u"Consent on"_s};
}

// The keys must stay in the order of apaarExportHeader(), since only position ties a value to its
// heading.
QList<QStringList> apaarExportRows(const std::vector<Json> &students) {
  QList<QStringList> out;
  for (const Json &s : students) {
    QStringList row;
    for (const char *key : {"admission_no", "name", "group", "date_of_birth", "gender", "father", "mother", "category", "pen",
                            "aadhaar_last4", "consent_on"})
      row << fieldText(s, key);
    out << row;
  }
  return out;
}

// Three updates, ten unchanged and no problems read "3 to save · 10 already match"; the part about
// fixing the file appears only when problems are above zero. That count is capped at 1e12 before
// the cast so that a huge number cannot overflow it.
QString apaarPreviewSummary(const Json &p) {
  const size_t toUpdate = p.contains("to_update") && p["to_update"].is_array() ? p["to_update"].size() : 0;
  QString out = QString::number(toUpdate) + u" to save · "_s + QString::number(qint64(p.contains("unchanged") ? asNum(p["unchanged"]) : 0)) +
                u" already match"_s;
  const double problems = p.contains("problem_count") ? asNum(p["problem_count"]) : 0;
  if (problems > 0) out += u" · "_s + QString::number(qint64(std::min(problems, 1e12))) + u" to fix in the file first"_s;
  return out;
}

// ---- the screen --------------------------------------------------------------------------------

ApaarScreen::ApaarScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"apaarScreen"_s);
  setRetry(u"Try again"_s);
  import_ = kvBarButton(KvIcon::upload, u"apaarImport"_s, u"Import IDs"_s, this);
  connect(import_, &QToolButton::clicked, this, [this] { pickImport(); });
  export_ = new QToolButton(this);
  export_->setObjectName(u"apaarExport"_s);
  export_->setIcon(kvKeyIcon(u"grid"_s, kvColor(Kv::secondary)));
  export_->setToolTip(u"Students without APAAR"_s);
  export_->setAccessibleName(u"Students without APAAR"_s);
  export_->setAutoRaise(true);
  // Stays off until present() finds a loaded student whose state is "missing".
  export_->setEnabled(false);
  connect(export_, &QToolButton::clicked, this, [this] { exportMissing(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"APAAR IDs"_s, .actions = {import_, export_, refreshButton()}}, this));
  auto *top = new QWidget;
  header_ = new QVBoxLayout(top);
  header_->setContentsMargins(16, 12, 16, 0);
  header_->setSpacing(8);
  setToolbar(readableBand(top, 960));
  page_ = new QWidget;
  auto *box = new QVBoxLayout(page_);
  box->setContentsMargins(16, 8, 16, 24);
  // The cards get a host of their own, so clearing list_ leaves the note and the stretch below
  // them in place.
  auto *listHost = new QWidget(page_);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  box->addWidget(listHost);
  box->addWidget(infoLine(u"An APAAR ID is 12 digits. Generate them on the UDISE+ portal (schools) or through the institution's "
                          "APAAR login (colleges), with a parent's consent, then import the file it returns."_s,
                          page_));
  box->addStretch(1);
  QScrollArea *scroll = readableScroll(page_, 960);
  // cards are built as they scroll into view
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, scroll](int v) {
    // The maximum is the content height less one viewport, so this fires within two viewport
    // heights of the end. With a 600 pixel viewport and 5000 pixels of cards the maximum is 4400,
    // and more cards are added from 3200 on.
    if (v + scroll->viewport()->height() * 2 >= scroll->verticalScrollBar()->maximum()) addCards(built_ + kBatch);
  });
  setContent(scroll);
  // Draws the introduction and the filters before the first reply; the tiles wait for register_.
  redrawHeader();
}

// Entries are QPointers, so fields already destroyed read as null. A parent may still delete a
// field before its deferred deletion, as Qt discards an object's pending events along with it.
ApaarScreen::~ApaarScreen() {
  for (const QPointer<QLineEdit> &f : std::as_const(fields_))
    if (f) f->deleteLater();
}

// Returns copies, so a caller's rows stay usable after register_ is replaced. Before the first
// reply the result is empty.
std::vector<Json> ApaarScreen::students() const {
  if (!register_) return {};
  return objectRows(register_->contains("students") ? Json((*register_)["students"]) : Json::array());
}

void ApaarScreen::setGroup(const QString &id) {
  group_ = id;
  reload();
}

void ApaarScreen::setStateFilter(const QString &id) {
  state_ = id;
  reload();
}

// Adds only the filters that are set: group 7 with state "missing" asks for
// ?group_id=7&state=missing, and no filters leave the path bare. Encoding keeps an & or = inside
// an id from splitting the query.
QCoro::Task<Json> ApaarScreen::fetch() {
  ApiClient &client = officeClient(this, freshRead());
  QStringList query;
  if (!group_.isEmpty()) query << u"group_id="_s + encodeComponent(group_);
  if (!state_.isEmpty()) query << u"state="_s + encodeComponent(state_);
  const QString path = u"/api/erp/apaar"_s + (query.isEmpty() ? QString() : u"?"_s + query.join(u'&'));
  const QString failed = u"Could not load the APAAR register."_s;
  Json reply = co_await officeRead(client, path, failed);
  co_return reply;
}

void ApaarScreen::present(const Json &data) {
  // Must come first: both redraws and students() read register_ and not `data`.
  register_ = data;
  redrawHeader();
  redrawList();
  bool anyMissing = false;
  for (const Json &s : students()) anyMissing = anyMissing || fieldText(s, "state") == u"missing"_s;
  export_->setEnabled(anyMissing);
  if (students().empty())
    showEmpty({.text = u"Nobody to show."_s, .icon = KvIcon::person});
}

// Rebuilds the whole header from register_, pending_, group_ and state_. It therefore has to run
// after any change to pending_ or committing_, or the import card would go on showing the old
// step.
void ApaarScreen::redrawHeader() {
  clearLayout(header_);
  QWidget *host = header_->parentWidget();
  header_->addWidget(plainLine(u"One Nation One Student ID: who has one, which cannot be right, parents' consent, and what the "
                               "UDISE+ portal needs to generate the rest."_s,
                               host));
  if (register_ && register_->contains("summary") && (*register_)["summary"].is_object()) {
    const Json &s = (*register_)["summary"];
    const auto value = [&](const char *key) { return s.contains(key) && !s[key].is_null() ? textOf(s[key]) : u"0"_s; };
    // An "ok" of 45 with a coverage of 90 shows as "45 (90%)"; without a coverage value only the
    // count appears.
    QString have = value("ok");
    if (s.contains("coverage_pct") && !s["coverage_pct"].is_null()) have += u" ("_s + textOf(s["coverage_pct"]) + u"%)"_s;
    const bool problems = s.contains("problem") && asNum(s["problem"]) > 0;
    header_->addWidget(new KpiRow({new KpiTile(u"Students"_s, value("students"), KvIcon::users),
                                   new KpiTile(u"Have APAAR"_s, have, KvIcon::checkCircle, Argb(0xFF16A34A)),
                                   new KpiTile(u"Without"_s, value("missing"), KvIcon::person, Kv::muted),
                                   new KpiTile(u"Cannot be right"_s, value("problem"), KvIcon::warning,
                                               problems ? Argb(0xFFE11D48) : Kv::muted),
                                   new KpiTile(u"Consent recorded"_s, value("consent"), KvIcon::document)},
                                  host));
  }
  if (pending_) header_->addWidget(previewCard());
  auto *filters = new KvCardLite(host);
  std::vector<Choice> groups{{QString(), u"All"_s}};
  if (register_ && register_->contains("groups") && (*register_)["groups"].is_array())
    for (const Json &g : (*register_)["groups"]) {
      // An empty id is the "All" choice, so a group that has no id of its own is left out.
      if (!g.is_object() || !g.contains("group_id") || g["group_id"].is_null()) continue;
      groups.push_back({textOf(g["group_id"]), fieldText(g, "group") + u" · "_s + fieldText(g, "ok") + u"/"_s + fieldText(g, "students")});
    }
  auto *group = new KvPicker({.label = u"Class or batch"_s, .value = group_, .choices = groups,
                              .onChanged = [this](QString id) { setGroup(id); }, .labelAbove = true},
                             filters);
  group->setObjectName(u"apaarGroup"_s);
  auto *state = new KvPicker({.label = u"Show"_s,
                              .value = state_,
                              .choices = {{QString(), u"Everyone"_s}, {u"missing"_s, u"Without APAAR"_s},
                                          {u"problem"_s, u"IDs that cannot be right"_s}, {u"ok"_s, u"With APAAR"_s}},
                              .onChanged = [this](QString id) { setStateFilter(id); },
                              .labelAbove = true},
                             filters);
  state->setObjectName(u"apaarState"_s);
  filters->column()->addWidget(group);
  filters->column()->addWidget(state);
  header_->addWidget(filters);
}

void ApaarScreen::redrawList() {
  // the identifier fields outlive the cards: take them out before the cards go
  for (const QPointer<QLineEdit> &f : std::as_const(fields_))
    if (f) {
      f->hide();
      f->setParent(this);
    }
  clearLayout(list_);
  // The entries point at widgets of the cards just cleared, and built_ must return to 0 or
  // addCards() would skip the first students.
  cards_.clear();
  built_ = 0;
  addCards(kBatch);
}

// `upTo` is the total wanted, not how many to add. With 80 built and 95 students, a call for 120
// adds indexes 80 to 94. The max keeps built_ from falling when the request is below what is
// already there.
void ApaarScreen::addCards(int upTo) {
  const std::vector<Json> all = students();
  const int end = std::min<int>(upTo, int(all.size()));
  for (int i = built_; i < end; ++i) list_->addWidget(card(all[size_t(i)]));
  built_ = std::max(built_, end);
}

// Makes a student's field once and returns the same one afterwards, whichever card it sits in. A
// kept field is not refilled from the register, so forgetEdits() must drop it before a newly
// stored value can show.
QLineEdit *ApaarScreen::idField(const Json &student) {
  const QString id = idOf(student);
  if (QPointer<QLineEdit> f = fields_.value(id)) return f;
  auto *f = new QLineEdit(fieldText(student, "apaar"), this);
  f->hide();
  f->setObjectName(u"apaarField"_s);
  limitLength(f, 20);
  f->setFont(mono(13));
  f->setInputMethodHints(Qt::ImhDigitsOnly);
  f->setAccessibleName(u"APAAR ID of "_s + fieldText(student, "name"));
  // Connected after the field has its first text, so filling it does not trigger a refresh. The id
  // is captured, not the student, so refreshCard() looks up the current row.
  connect(f, &QLineEdit::textChanged, this, [this, id] { refreshCard(id); });
  fields_.insert(id, f);
  return f;
}

// An entry in consents_ wins even when it is empty, because an empty one means the date was
// cleared; testing for an empty value would bring the stored date back.
QString ApaarScreen::consentOf(const Json &student) const {
  const auto it = consents_.constFind(idOf(student));
  return it != consents_.constEnd() ? *it : fieldText(student, "consent_on");
}

void ApaarScreen::setConsent(const QString &studentId, const QString &ymd) {
  consents_.insert(studentId, ymd);
  refreshCard(studentId);
}

// Compares with the register and not with a flag, so typing the old value back makes the card
// clean again. It goes through idField() and may therefore create the field.
bool ApaarScreen::dirty(const Json &student) {
  return idField(student)->text() != fieldText(student, "apaar") || consentOf(student) != fieldText(student, "consent_on");
}

QWidget *ApaarScreen::card(const Json &student) {
  const QString id = idOf(student);
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *top = new QHBoxLayout;
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(plainLine(fieldText(student, "name"), body, Kv::ink, 14, 700));
  QString line = fieldText(student, "admission_no") + u" · "_s +
                 (fieldText(student, "group").isEmpty() ? u"No class"_s : fieldText(student, "group"));
  if (student.contains("date_of_birth") && !student["date_of_birth"].is_null()) line += u" · born "_s + fieldText(student, "date_of_birth");
  titles->addWidget(plainLine(line, body, Kv::muted, 12));
  top->addLayout(titles, 1);
  const QString state = fieldText(student, "state");
  auto *chip = new KvChip(apaarStateLabel(state), apaarStateTone(state), body);
  chip->setObjectName(u"apaarChip"_s);
  top->addWidget(chip, 0, Qt::AlignTop);
  col->addLayout(top);
  auto *halves = new QHBoxLayout;
  halves->setSpacing(10);
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  QLineEdit *field = idField(student);
  // Reparenting hides a widget, hence the show() once it is in place. As a child of the card the
  // field would be deleted with it, which is why redrawList() moves it out first.
  field->setParent(body);
  left->addWidget(new FieldLabel(u"APAAR ID"_s, field, body));
  field->show();
  QLabel *error = plainLine(u"12 digits"_s, body, Argb(0xFFE11D48), 11);
  error->setObjectName(u"apaarError"_s);
  left->addWidget(error);
  halves->addLayout(left, 1);
  auto *consentHost = new QWidget(body);
  auto *consentBox = new QVBoxLayout(consentHost);
  consentBox->setContentsMargins(0, 0, 0, 0);
  halves->addWidget(consentHost, 1, Qt::AlignTop);
  col->addLayout(halves);
  auto *saveHost = new QWidget(body);
  auto *saveBox = new QHBoxLayout(saveHost);
  saveBox->setContentsMargins(0, 0, 0, 0);
  col->addWidget(saveHost);
  auto *c = new KvCard(body);
  c->setObjectName(u"apaarCard_"_s + id);
  c->setProperty("student", QString::fromStdString(student.dump()));
  // Registered before the refresh, because refreshCard() returns at once for an id that is not in
  // cards_.
  cards_.insert(id, {consentHost, error, saveHost});
  refreshCard(id);
  return c;
}

// Updates only what depends on the edits: the error, the tint, the consent box and the Save
// button. The ID field is never rebuilt here, since its own textChanged signal leads to this
// method and replacing it would interrupt typing.
void ApaarScreen::refreshCard(const QString &id) {
  const auto it = cards_.constFind(id);
  if (it == cards_.constEnd() || !it->consentHost || !it->saveHost || !it->error) return;
  Json student;
  // If an id occurs twice in the register, the last row is the one used.
  for (const Json &s : students())
    if (idOf(s) == id) student = s;
  if (!student.is_object()) return;
  QLineEdit *field = idField(student);
  const bool bad = apaarBad(field->text());
  const bool isDirty = dirty(student);
  it->error->setVisible(bad);
  field->setStyleSheet(isDirty && !bad ? u"background:#FFFBEB;"_s : u"background:#FFFFFF;"_s);
  auto *consentBox = it->consentHost->layout();
  clearLayout(consentBox);
  consentBox->addWidget(dayBox({.label = u"Consent on"_s,
                                     .value = consentOf(student),
                                     .changed = [this, id](QString v) { setConsent(id, v); },
                                     .latest = QDate::currentDate(),
                                     .clearable = true},
                                    it->consentHost));
  auto *saveBox = static_cast<QHBoxLayout *>(it->saveHost->layout());
  clearLayout(saveBox);
  it->saveHost->setVisible(isDirty);
  if (!isDirty) return;
  saveBox->addStretch(1);
  // An id is in saving_ while its request runs, so a redraw in the meantime still shows the button
  // as busy.
  const bool busy = saving_.contains(id);
  auto *save = new QPushButton(busy ? u"Saving…"_s : u"Save"_s, it->saveHost);
  save->setObjectName(u"apaarSave"_s);
  save->setProperty("kind", u"text"_s);
  save->setAccessibleName(u"Save the APAAR ID of "_s + fieldText(student, "name"));
  save->setEnabled(!bad && !busy);
  // Captures a copy of the row, as the local one is gone by the time of the click.
  connect(save, &QPushButton::clicked, this, [this, student] { this->save(student); });
  saveBox->addWidget(save);
}

// Taking the field out of the map makes the next idField() create one from the register. Its
// deletion is deferred, so it is hidden at once to keep it from lingering on screen.
void ApaarScreen::forgetEdits(const QString &id) {
  if (QPointer<QLineEdit> f = fields_.take(id)) {
    f->hide();
    f->deleteLater();
  }
  consents_.remove(id);
}

// Takes the student by value so that the row lives in the coroutine for as long as the request
// runs. A second save of the same student is turned away, while different students may be saved
// side by side.
QCoro::Task<void> ApaarScreen::save(Json student) {
  ApiClient *client = sessionClientOf(this);
  const QString id = idOf(student);
  if (!client || saving_.contains(id)) co_return;
  const QString typed = idField(student)->text().trimmed();
  const QString consent = consentOf(student);
  Json body = Json::object();
  // An empty text is sent as null, not as "". Both values are always sent, so the one that was not
  // edited goes back as it was stored.
  body["apaar"] = typed.isEmpty() ? Json(nullptr) : Json(typed.toStdString());
  body["consent_on"] = consent.isEmpty() ? Json(nullptr) : Json(consent.toStdString());
  saving_.insert(id);
  // Runs after the insert, since it reads saving_ to show "Saving…" and disable the button.
  refreshCard(id);
  QPointer self(this);
  QString problem;
  Json reply;
  try {
    const QString path = u"/api/erp/apaar/students/"_s + encodeComponent(id);
    ApiClient &writer = once(idField(student), *client);
    reply = co_await writer.put(path, body);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &) {
    problem = u"Could not save"_s;
  }
  if (!self) co_return;
  // Removed before the refresh below, or the button would stay disabled after a failure. The edits
  // are kept in that case, so the save can be tried again.
  saving_.remove(id);
  if (!problem.isEmpty()) {
    showSnack(this, problem);
    refreshCard(id);
    co_return;
  }
  // Has to precede the reload: a field still in fields_ would keep its typed text and not take the
  // stored value.
  forgetEdits(id);
  QString name = fieldText(reply, "name");
  if (name.isEmpty()) name = fieldText(student, "name");
  showSnack(this, name + u": saved"_s);
  refreshButton()->click(); // past the cache: the card shows what was stored
}

QCoro::Task<void> ApaarScreen::pickImport() {
  QPointer self(this);
  std::optional<PickedFile> file;
  const QStringList csv{u"csv"_s};
  try {
    file = co_await kavrel::pickFile(PickType::custom, csv, 5 * 1024 * 1024);
  } catch (const std::exception &) {
    if (self) showSnack(this, u"Could not read the file"_s);
    co_return;
  }
  // No file means none was picked, so the method ends without a message.
  if (!self || !file) co_return;
  if (file->skippedSize) {
    showSnack(this, u"That file is over 5 MB."_s);
    co_return;
  }
  std::vector<ApaarImportRow> rows = parseApaarCsv(QString::fromUtf8(file->bytes));
  if (rows.empty()) {
    showSnack(this, u"Could not read the file"_s);
    co_return;
  }
  co_await previewImport(std::move(rows));
}

QCoro::Task<void> ApaarScreen::previewImport(std::vector<ApaarImportRow> rows) {
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  QPointer self(this);
  const Json body = importBody(rows, false);
  Json reply;
  QString problem;
  try {
    const QString path = u"/api/erp/apaar/import"_s;
    reply = co_await client->post(path, body);
    // The preview card looks up keys in the reply, so anything but an object is treated as a
    // failure.
    if (!reply.is_object()) problem = u"Could not read the file"_s;
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &) {
    problem = u"Could not read the file"_s;
  }
  if (!self) co_return;
  if (!problem.isEmpty()) {
    showSnack(this, problem);
    co_return;
  }
  // The rows are kept beside their preview so that commit() sends exactly what was previewed. An
  // earlier preview is replaced.
  pending_ = Pending{reply, std::move(rows)};
  redrawHeader();
}

// Needs pending_ to be set, which redrawHeader() checks before calling. `p` refers into pending_
// and is used only while the card is built; neither button handler captures it.
QWidget *ApaarScreen::previewCard() {
  const Json &p = pending_->preview;
  auto *body = new QWidget;
  auto *col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  QLabel *summary = plainLine(apaarPreviewSummary(p), body, Kv::ink, 13, 600);
  summary->setObjectName(u"previewSummary"_s);
  col->addWidget(summary);
  if (p.contains("problems") && p["problems"].is_array()) {
    int n = 0;
    for (const Json &t : p["problems"]) {
      // Stops after 20 entries, here and in the list of updates below; the summary line still
      // gives the full counts.
      if (n++ == 20) break;
      col->addWidget(plainLine(u"• "_s + textOf(t), body, Argb(0xFFE11D48), 12));
    }
  }
  const size_t toUpdate = p.contains("to_update") && p["to_update"].is_array() ? p["to_update"].size() : 0;
  if (toUpdate) {
    int n = 0;
    for (const Json &u : p["to_update"]) {
      if (n++ == 20) break;
      auto *row = new QHBoxLayout;
      row->setSpacing(4);
      row->addWidget(plainLine(fieldText(u, "name") + u" ("_s + fieldText(u, "admission_no") + u"): "_s, body, Kv::secondary, 12));
      QLabel *id = plainLine(fieldText(u, "apaar"), body, Kv::ink, 12, 600);
      id->setFont(mono(12, true));
      row->addWidget(id);
      if (u.contains("replaces") && !u["replaces"].is_null())
        row->addWidget(plainLine(u" replaces "_s + fieldText(u, "replaces"), body, Argb(0xFFB45309), 12));
      row->addStretch(1);
      col->addLayout(row);
    }
  }
  col->addWidget(plainLine(u"The file needs columns for the admission number and the APAAR ID."_s, body, Kv::muted, 12));
  auto *buttons = new QHBoxLayout;
  auto *cancel = new QPushButton(u"Cancel"_s, body);
  cancel->setObjectName(u"importCancel"_s);
  cancel->setProperty("kind", u"outlined"_s);
  connect(cancel, &QPushButton::clicked, this, [this] {
    pending_.reset();
    redrawHeader();
  });
  auto *save = new QPushButton(committing_ ? u"Saving…"_s : u"Save "_s + QString::number(toUpdate), body);
  save->setObjectName(u"importCommit"_s);
  save->setProperty("kind", u"filled"_s);
  const double problems = p.contains("problem_count") ? asNum(p["problem_count"]) : 0;
  // One problem is enough to block the import: 12 updates with a problem count of 1 leave the
  // button off, as does a file with nothing to update.
  save->setEnabled(!(problems > 0) && toUpdate > 0 && !committing_);
  connect(save, &QPushButton::clicked, this, [this] { commit(); });
  buttons->addWidget(cancel, 1);
  buttons->addWidget(save, 1);
  col->addLayout(buttons);
  auto *c = new KvCard(body, u"Import preview"_s);
  c->setObjectName(u"importPreview"_s);
  return c;
}

QCoro::Task<void> ApaarScreen::commit() {
  ApiClient *client = sessionClientOf(this);
  if (!pending_ || committing_ || !client) co_return;
  // Set before the redraw, which builds the card with its Save button disabled, and before the
  // await, so that a second call returns early.
  committing_ = true;
  redrawHeader();
  // Copied out because Cancel can reset pending_ while the request is awaited, and the rows are
  // needed again afterwards.
  const std::vector<ApaarImportRow> rows = pending_->rows;
  const Json body = importBody(rows, true);
  QPointer self(this);
  Json reply;
  QString problem;
  try {
    const QString path = u"/api/erp/apaar/import"_s;
    ApiClient &writer = once(this, *client);
    reply = co_await writer.post(path, body);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (const std::exception &) {
    problem = u"Could not import"_s;
  }
  if (!self) co_return;
  // Cleared before either redraw. On failure pending_ stays, so the preview returns with its
  // button enabled for another try.
  committing_ = false;
  if (!problem.isEmpty()) {
    showSnack(this, problem);
    redrawHeader();
    co_return;
  }
  pending_.reset();
  redrawHeader();
  const size_t n = reply.is_object() && reply.contains("to_update") && reply["to_update"].is_array() ? reply["to_update"].size() : 0;
  showSnack(this, u"APAAR IDs saved for "_s + QString::number(n) + (n == 1 ? u" student"_s : u" students"_s));
  // only the students the file changed lose what was typed on their cards; the others keep it
  QSet<QString> imported;
  // Rows are matched on the trimmed admission number, and the set covers every row sent, those
  // that already matched included.
  for (const ApaarImportRow &r : rows) imported.insert(r.admissionNo.trimmed());
  for (const Json &s : students())
    if (imported.contains(fieldText(s, "admission_no").trimmed())) forgetEdits(idOf(s));
  refreshButton()->click();
}

// Works from the loaded register, so the class filter in force narrows the file, while students
// whose cards are not yet built are still included.
QCoro::Task<void> ApaarScreen::exportMissing() {
  std::vector<Json> missing;
  for (const Json &s : students())
    if (fieldText(s, "state") == u"missing"_s) missing.push_back(s);
  const QString name = u"apaar-to-generate.csv"_s;
  const QStringList header = apaarExportHeader();
  const QList<QStringList> rows = apaarExportRows(missing);
  co_await exportCsv(this, name, header, rows);
}

} // namespace kavrel::admissions_records
