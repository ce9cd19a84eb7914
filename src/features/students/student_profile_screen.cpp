/*
 * Shows one student's profile: header cards, a session picker and a row of tabs. fetch() gathers
 * the data into one JSON object, present() unpacks it into members and makes a fresh progress
 * store, and redraw() builds the page from them. facts() derives what depends on the chosen
 * session, so a change of tab or session sets a member and redraws without calling fetch() again.
 * Signals from the store take a shorter way: scheduleTabRedraw() gathers them and redrawTab()
 * rebuilds the tab alone.
 */
#include "features/students/student_profile_screen.h"

#include "core/api/erp_api.h"
#include "core/api/payments_api.h"
#include "core/api/shapes.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/kv_picker.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/plain_text.h"
#include "features/common/profile_blocks.h"
#include "features/common/readable_scroll.h"
#include "features/shell/open_by_href.h"
#include "features/students/student_portfolio_screen.h"
#include "features/students/student_profile_parts.h"
#include "features/students/student_progress.h"
#include "features/students/ui_bits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

QString textStudentProfile(const Json &o, const char *key) { return fieldText(o, key); }

bool isTrue(const Json &o, const char *key) { return o.is_object() && o.contains(key) && o[key].is_boolean() && o[key].get<bool>(); }

// A reply that never came and an empty list look the same to the caller: both give no rows.
// Entries that are not objects are dropped, so later code can read fields without checking.
std::vector<Json> objectsOf(const std::optional<Json> &reply) {
  std::vector<Json> out;
  if (!reply) return out;
  for (const Json &j : ApiClient::items(*reply))
    if (j.is_object()) out.push_back(j);
  return out;
}

// Starting from Json::array() matters when there are no rows: a default Json would be null, not an
// empty list.
Json listJson(const std::vector<Json> &rows) {
  Json a = Json::array();
  for (const Json &r : rows) a.push_back(r);
  return a;
}

std::vector<Json> listOf(const Json &a) {
  std::vector<Json> out;
  if (a.is_array())
    for (const Json &j : a) out.push_back(j);
  return out;
}

QString guardianName(const Json &g) { return QString(textStudentProfile(g, "first_name") + u' ' + textStudentProfile(g, "last_name")).trimmed(); }

} // namespace

// ---- rules ------------------------------------------------------------------------------------

QString studentBusRide(const std::vector<Json> &assignments, const std::vector<Json> &routes, const QString &studentId) {
  // The first assignment of the student wins, and a student without one gets an empty text.
  // Without a matching route the stop is still shown. Route North with vehicle 12 and stop Mill
  // Road gives "North · Bus 12 · Stop Mill Road".
  const Json *assignment = nullptr;
  for (const Json &a : assignments)
    if (a.is_object() && a.contains("student_id") && textStudentProfile(a, "student_id") == studentId) {
      assignment = &a;
      break;
    }
  if (!assignment) return {};
  const Json *route = nullptr;
  // The contains() tests keep a record without an id from being compared at all, so two missing
  // ids cannot pass as equal.
  for (const Json &r : routes)
    if (r.is_object() && r.contains("id") && assignment->contains("route_id") && textStudentProfile(r, "id") == textStudentProfile(*assignment, "route_id")) {
      route = &r;
      break;
    }
  QStringList parts;
  if (route && !textStudentProfile(*route, "name").isEmpty()) parts << textStudentProfile(*route, "name");
  if (route && !textStudentProfile(*route, "vehicle_no").isEmpty()) parts << u"Bus "_s + textStudentProfile(*route, "vehicle_no");
  if (!textStudentProfile(*assignment, "stop_name").isEmpty()) parts << u"Stop "_s + textStudentProfile(*assignment, "stop_name");
  return parts.join(u" · "_s);
}

std::vector<Json> studentPromotions(const std::vector<Json> &records, const QString &studentId) {
  std::vector<Json> out;
  for (const Json &r : records)
    if (r.is_object() && r.contains("data") && r["data"].is_object() && r["data"].contains("student_id") &&
        textStudentProfile(r["data"], "student_id") == studentId)
      out.push_back(r["data"]);
  // Newest first. The dates are compared as text, which follows time only when they are written
  // year first, as in 2024-04-01; equal ones keep the order of the reply.
  std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) { return textStudentProfile(a, "promoted_at") > textStudentProfile(b, "promoted_at"); });
  return out;
}

// Returns every line, also those with an empty value. overview() finds Hostel and Transport by
// these exact labels, so a label changed here alone would leave its row there without a value.
std::vector<IdentifierLine> studentIdentifiers(const Json &profile, const QString &busRide) {
  const auto v = [&](const char *key) { return textStudentProfile(profile, key).trimmed(); };
  // The profile may use either spelling of the key; aadhar wins when both are filled.
  QString aadhaar = v("aadhar");
  if (aadhaar.isEmpty()) aadhaar = v("aadhaar");
  QString hostel = v("hostelName");
  // A room is added only behind a hostel name, so a room alone is not shown.
  if (!hostel.isEmpty() && !v("hostelRoom").isEmpty()) hostel += u" · Room "_s + v("hostelRoom");
  // The ride from the transport records wins; the route and bus stored in the profile are read
  // only when there is none.
  QString transport = busRide.trimmed();
  if (transport.isEmpty()) {
    transport = v("transportRoute");
    if (!transport.isEmpty() && !v("busNo").isEmpty()) transport += u" · Bus "_s + v("busNo");
  }
  return {{u"Student Aadhaar"_s, aadhaar},       {u"Father's Aadhaar"_s, v("fatherAadhar")},
          {u"Mother's Aadhaar"_s, v("motherAadhar")}, {u"Student P.E.N"_s, v("pen")},
          {u"Student APAAR No"_s, v("apaar")},      {u"Smart Card No"_s, v("smartCard")},
          {u"Registration No"_s, v("regNo")},       {u"Hostel"_s, hostel},
          {u"Transport"_s, transport}};
}

// ---- the screen -------------------------------------------------------------------------------

struct StudentProfileScreen::Facts {
  // All of these belong to one draw: facts() fills them together, so the cards, tabs and totals
  // agree on the session.
  std::vector<ProfileSession> sessions;
  std::optional<ProfileSession> chosen;
  SessionRange range;
  bool past = false;
  std::vector<Invoice> sessionInvoices;
  FeeTotals totals;
  Json profile = Json::object();
  QString name, status, classLine, contact, email, address, photo;
  // These follow the chosen session, while classLine above stays the student's present class.
  QString sessionLabel, sClass, sSection, sClassLine, sRoll;
  std::vector<IdentifierLine> ids;
};

StudentProfileScreen::StudentProfileScreen(QString studentId, QWidget *parent)
    : LoadingScreen(parent), studentId_(std::move(studentId)) {
  setObjectName(u"studentProfileScreen"_s);
  setHeader(new KvAppBar({.title = u"Student profile"_s, .actions = {refreshButton()}}, this));
  refreshButton()->show();
  page_ = new QWidget;
  column_ = new QVBoxLayout(page_);
  column_->setContentsMargins(16, 12, 16, 24);
  column_->setSpacing(12);
  setContent(readableScroll(page_, 960));
}

// Defined here because destroying store_ needs the complete StudentProgressStore type.
StudentProfileScreen::~StudentProfileScreen() = default;

// The message is ignored, so the texts thrown in fetch() do not reach the page through this
// method.
QString StudentProfileScreen::failureText(const QString &) const { return u"Student not found."_s; }

QCoro::Task<Json> StudentProfileScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? scope->session->client.fresh() : scope->session->client;
  ErpApi api(c);
  PaymentsApi payments(c);
  // From the first co_await on, the code uses locals, not members of the screen. api and payments
  // live in the coroutine's frame, so they stay valid until the last read has ended.
  const QString id = studentId_;
  // The student is read first and alone: without it there is nothing to show, and no other request
  // is sent.
  std::optional<Json> student = co_await orNothing(api.student(id));
  if (!student || !student->is_object()) throw std::runtime_error("Student not found.");
  // A QCoro task starts as soon as it is made, so these reads run side by side and the awaits
  // below only collect them. Awaiting each at its call would add up their times: ten reads of 200
  // ms would take about 2 seconds instead of little more than one read. Each gives an optional, so
  // one that brings nothing leaves its part empty and the page still opens.
  auto classes = orNothing(api.classes());
  auto sections = orNothing(api.sections());
  auto guardians = orNothing(api.studentGuardians(id));
  auto promotions = orNothing(c.get(u"/api/erp/records/promotion-history"_s));
  auto assignments = orNothing(c.get(u"/api/erp/transport/assignments"_s));
  auto routes = orNothing(c.get(u"/api/erp/transport/routes"_s));
  auto invoices = orNothing(payments.invoicesForStudent(id));
  auto enrollments = orNothing(c.get(u"/api/erp/students/"_s + shapes::enc(id) + u"/enrollments"_s));
  auto years = orNothing(c.get(u"/api/erp/academic-years?limit=100"_s));
  auto custom = orNothing(c.get(u"/api/erp/custom-fields?entity=student"_s));
  const std::optional<ErpApi::List> classList = co_await std::move(classes);
  const std::optional<ErpApi::List> sectionList = co_await std::move(sections);
  const std::optional<ErpApi::List> guardianList = co_await std::move(guardians);
  const std::optional<Json> promotionReply = co_await std::move(promotions);
  const std::optional<Json> assignmentReply = co_await std::move(assignments);
  const std::optional<Json> routeReply = co_await std::move(routes);
  const std::optional<std::vector<Invoice>> invoiceList = co_await std::move(invoices);
  const std::optional<Json> enrollmentReply = co_await std::move(enrollments);
  const std::optional<Json> yearReply = co_await std::move(years);
  const std::optional<Json> customReply = co_await std::move(custom);

  Json out = Json::object();
  out["student"] = *student;
  // the section of the student, and the class of that section
  Json section, klass;
  // section and klass stay null when no match is found; facts() tests is_object() on them to tell
  // that.
  if (sectionList)
    for (const Json &s : *sectionList)
      if (s.is_object() && s.contains("id") && student->contains("section_id") && textStudentProfile(s, "id") == textStudentProfile(*student, "section_id")) {
        section = s;
        break;
      }
  // The class is reached through the section, so a student without a known section has no class
  // here either.
  if (classList && section.is_object())
    for (const Json &k : *classList)
      if (k.is_object() && k.contains("id") && section.contains("class_id") && textStudentProfile(k, "id") == textStudentProfile(section, "class_id")) {
        klass = k;
        break;
      }
  out["section"] = section;
  out["class"] = klass;
  std::vector<Json> g;
  if (guardianList)
    for (const Json &j : *guardianList)
      if (j.is_object()) g.push_back(j);
  out["guardians"] = listJson(g);
  out["promotions"] = listJson(studentPromotions(objectsOf(promotionReply), id));
  out["busRide"] = ss(studentBusRide(objectsOf(assignmentReply), objectsOf(routeReply), id));
  // The invoices go back into JSON so that the result is one object; present() reads them with
  // Invoice::fromJson(), so these keys must match what that reads. The optional dates are written
  // only when set.
  Json inv = Json::array();
  if (invoiceList)
    for (const Invoice &i : *invoiceList) {
      Json j = Json::object();
      j["id"] = ss(i.id);
      j["title"] = ss(i.title);
      j["amount"] = ss(i.amount);
      j["amount_paid"] = ss(i.amountPaid);
      j["status"] = ss(i.status);
      if (i.dueDate) j["due_date"] = ss(*i.dueDate);
      if (i.createdAt) j["created_at"] = ss(*i.createdAt);
      inv.push_back(j);
    }
  out["invoices"] = inv;
  out["enrollments"] = listJson(objectsOf(enrollmentReply));
  out["years"] = listJson(objectsOf(yearReply));
  out["customFields"] = listJson(objectsOf(customReply));
  co_return out;
}

void StudentProfileScreen::present(const Json &data) {
  // a pulled reload starts a fresh store, so the progress tabs read their data again
  AppScope *scope = AppScope::of(this);
  if (scope && scope->session) {
    // The new store replaces the old one before redraw(), so the tabs are built on the new one.
    // Destroying the old store also ends its connection.
    store_ = std::make_unique<StudentProgressStore>(freshRead() ? scope->session->client.fresh() : scope->session->client, studentId_);
    connect(store_.get(), &StudentProgressStore::changed, this, [this] { scheduleTabRedraw(true); });
  }
  student_ = data.value("student", Json::object());
  section_ = data.value("section", Json());
  class_ = data.value("class", Json());
  guardians_ = listOf(data.value("guardians", Json::array()));
  promotions_ = listOf(data.value("promotions", Json::array()));
  busRide_ = textOf(data.value("busRide", Json("")));
  // Cleared first because the loop appends; a reload would otherwise list each invoice twice.
  invoices_.clear();
  for (const Json &j : data.value("invoices", Json::array())) invoices_.push_back(Invoice::fromJson(j));
  enrollments_ = listOf(data.value("enrollments", Json::array()));
  years_ = listOf(data.value("years", Json::array()));
  customFields_ = listOf(data.value("customFields", Json::array()));
  redraw();
}

std::vector<ProfileSession> StudentProfileScreen::sessions() const { return profileSessions(enrollments_, years_); }

std::optional<ProfileSession> StudentProfileScreen::chosenSession() const { return pickProfileSession(sessions(), chosenYearId_); }

SessionRange StudentProfileScreen::range() const { return profileRange(chosenSession(), years_); }

// Computes everything anew from the members at each call, so nothing derived is out of step after
// a reload or a change of session.
StudentProfileScreen::Facts StudentProfileScreen::facts() const {
  Facts f;
  f.sessions = sessions();
  f.chosen = pickProfileSession(f.sessions, chosenYearId_);
  f.range = profileRange(f.chosen, years_);
  f.past = f.chosen && !f.chosen->isCurrent();
  f.sessionInvoices = invoicesInSession(invoices_, f.range);
  f.totals = profileFeeTotals(f.sessionInvoices);
  f.profile = student_.contains("profile") && student_["profile"].is_object() ? student_["profile"] : Json::object();
  f.name = QString(textStudentProfile(student_, "first_name") + u' ' + textStudentProfile(student_, "last_name")).trimmed();
  f.status = textStudentProfile(student_, "status");
  const QString className = textStudentProfile(class_, "name");
  const bool hasClass = class_.is_object();
  f.classLine = !hasClass ? u"—"_s : (section_.is_object() ? className + u" · "_s + textStudentProfile(section_, "name") : className);
  // The first number that is not blank wins: the first guardian's phone, then the profile's
  // contact, then its phone. The empty() test guards front(), which needs at least one guardian.
  for (const QString &c : {guardians_.empty() ? QString() : textStudentProfile(guardians_.front(), "phone"), textStudentProfile(f.profile, "contact"),
                           textStudentProfile(f.profile, "phone")})
    if (!c.trimmed().isEmpty()) {
      f.contact = c.trimmed();
      break;
    }
  if (f.contact.isEmpty()) f.contact = u"—"_s;
  f.email = textStudentProfile(f.profile, "email").trimmed();
  for (const char *k : {"address", "currentAddress", "city"})
    if (!textStudentProfile(f.profile, k).trimmed().isEmpty()) {
      f.address = textStudentProfile(f.profile, k).trimmed();
      break;
    }
  if (f.address.isEmpty()) f.address = u"Not on record"_s;
  f.photo = textStudentProfile(f.profile, "photoUrl").trimmed();
  if (f.photo.isEmpty()) f.photo = textStudentProfile(f.profile, "photo").trimmed();
  // The else covers both no chosen session and a chosen one without a label; the first enrollment
  // flagged current then names the session.
  if (f.chosen && !f.chosen->range.label.isEmpty()) f.sessionLabel = f.chosen->range.label;
  else
    for (const Json &e : enrollments_)
      if (isTrue(e, "is_current")) {
        f.sessionLabel = textStudentProfile(e, "session_name");
        break;
      }
  // The current session takes class, section and roll from the student's own record. A past one
  // takes them from its enrollment row, as the student may since have moved up: class 6 today,
  // class 5 in that row.
  if (!f.past) {
    f.sClass = className;
    f.sSection = section_.is_object() ? textStudentProfile(section_, "name") : QString();
    f.sClassLine = hasClass ? f.classLine : QString();
    f.sRoll = textStudentProfile(student_, "roll_no");
  } else {
    const Json &row = f.chosen->entry;
    f.sClass = textStudentProfile(row, "class_name");
    f.sSection = textStudentProfile(row, "section_name");
    // Class 5 with section B gives "5 · B", without a section "5", and without a class nothing,
    // even if a section is stored.
    f.sClassLine = f.sClass.isEmpty() ? QString() : (f.sSection.isEmpty() ? f.sClass : f.sClass + u" · "_s + f.sSection);
    f.sRoll = textStudentProfile(row, "roll_no");
  }
  f.ids = studentIdentifiers(f.profile, busRide_);
  return f;
}

void StudentProfileScreen::chooseTab(const QString &key) {
  tab_ = key;
  if (store_) store_->forgetFailures();
  redraw();
}

void StudentProfileScreen::chooseSession(const QString &yearId) {
  // Only the id is kept; facts() matches it against the sessions at each draw, so the choice also
  // outlasts a reload.
  chosenYearId_ = yearId;
  if (store_) store_->forgetFailures();
  redraw();
}

QWidget *StudentProfileScreen::headerCards(const Facts &f) {
  auto *holder = new QWidget;
  auto *box = new QVBoxLayout(holder);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);

  // first card: name, current class and admission number, the portfolio
  auto *first = new QWidget;
  auto *row = new QHBoxLayout(first);
  row->setContentsMargins(0, 0, 0, 0);
  auto *icon = new QLabel;
  icon->setPixmap(kvPixmap(KvIcon::school, Kv::brand, 28));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(textLabel(f.name, 20, 700, Kv::ink, true));
  names->addWidget(textLabel(f.classLine + u" · Admission No. "_s + textStudentProfile(student_, "admission_no"), 13, 400, Kv::muted, true));
  row->addLayout(names, 1);
  auto *portfolio = textButton(u"Portfolio"_s, u"profile-portfolio"_s, u"filled"_s);
  connect(portfolio, &QPushButton::clicked, this, [this] {
    AppScope *scope = AppScope::of(this);
    // The new screen is made without a parent and handed to the navigator; without a navigator it
    // is deleted, since nothing else would free it.
    auto *screen = new StudentPortfolioScreen(studentId_);
    if (scope && scope->navigator) scope->navigator->push(screen);
    else screen->deleteLater();
  });
  row->addWidget(portfolio, 0, Qt::AlignTop);
  box->addWidget(new KvCard(first));

  // second card: photo, status, contact and the session chips
  auto *second = new QWidget;
  auto *line = new QHBoxLayout(second);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(14);
  line->addWidget(new ProfileTile(f.name, f.photo, 64), 0, Qt::AlignTop);
  auto *facts = new QVBoxLayout;
  facts->setSpacing(4);
  auto *nameLine = new QHBoxLayout;
  nameLine->addWidget(textLabel(f.name, 17, 700, Kv::ink, true), 1);
  nameLine->addWidget(profileStatusPill(capFirst(f.status), f.status == u"active"_s));
  facts->addLayout(nameLine);
  facts->addWidget(textLabel(f.contact, 13, 400, Kv::secondary));
  if (!f.email.isEmpty()) {
    QLabel *mail = textLabel(f.email, 13, 400, Kv::secondary);
    mail->setToolTip(plainToolTip(f.email));
    facts->addWidget(mail);
  }
  // the chips wrap: a pupil of one session carries its chip beside her class and roll, and a
  // narrow card starts a new line rather than widening the page
  auto *chipBox = new QWidget;
  auto *chips = new FlowLayout(chipBox, 6);
  chips->setContentsMargins(0, 0, 0, 0);
  QComboBox *sessionPicker = nullptr; // on a line of its own, so a narrow card keeps its height
  if (!f.sClassLine.isEmpty()) chips->addWidget(profileChip(f.sClassLine));
  if (!f.sRoll.isEmpty()) chips->addWidget(profileChip(u"Roll "_s + f.sRoll));
  // With two sessions or more there is something to choose, so a picker is built; otherwise the
  // session label, if there is one, becomes a plain chip.
  if (f.sessions.size() >= 2) {
    auto *picker = new KvComboBox;
    // as wide as its longest session where there is room; a narrow card cuts it with "…"
    // rather than letting it widen the page
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setMinimumWidth(1);
    // resizeEvent() applies the same limits when the width changes, so the two must stay equal.
    picker->setMaximumWidth(width() < 600 ? 240 : 420);
    picker->setObjectName(u"profile-session"_s);
    picker->setAccessibleName(u"Session"_s);
    for (const ProfileSession &s : f.sessions)
      picker->addItem(u"Session "_s + s.range.label + (s.isCurrent() ? u" (current)"_s : QString()), s.yearId());
    if (f.chosen) picker->setCurrentIndex(picker->findData(f.chosen->yearId()));
    picker->setToolTip(plainToolTip(picker->currentText()));
    // activated fires only when the user picks an entry, so setting the index in code never starts
    // a redraw.
    connect(picker, &QComboBox::activated, this, [this, picker](int i) { chooseSession(picker->itemData(i).toString()); });
    sessionPicker = picker;
  } else if (!f.sessionLabel.isEmpty()) {
    chips->addWidget(profileChip(u"Session "_s + f.sessionLabel));
  }
  facts->addWidget(chipBox);
  if (sessionPicker) facts->addWidget(sessionPicker, 0, Qt::AlignLeft);
  line->addLayout(facts, 1);
  box->addWidget(new KvCard(second));
  return holder;
}

QWidget *StudentProfileScreen::overview(const Facts &f) {
  auto *w = new QWidget;
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(12);
  box->addWidget(new ProfileStatGrid({new ProfileStatTile(u"Total Billed"_s, profileInr(f.totals.billed), KvIcon::document, Kv::brandTint),
                                      new ProfileStatTile(u"Paid"_s, profileInr(f.totals.paid), KvIcon::checkCircle, Kv::okFill),
                                      new ProfileStatTile(u"Outstanding"_s, profileInr(f.totals.outstanding), KvIcon::wallet, Kv::warnFill),
                                      new ProfileStatTile(u"Parents & Guardians"_s, QString::number(guardians_.size()), KvIcon::users,
                                                          opaque(0xF3E8FF))}));
  if (store_) box->addWidget(progressTiles(*store_, f.range));

  auto *info = new QWidget;
  auto *infoBox = new QVBoxLayout(info);
  infoBox->setContentsMargins(0, 0, 0, 0);
  const QString gender = textStudentProfile(student_, "gender");
  infoBox->addWidget(new ProfileIconRow(KvIcon::layers, u"Admission No"_s, textStudentProfile(student_, "admission_no")));
  infoBox->addWidget(new ProfileIconRow(KvIcon::award, u"Date of Birth"_s, dayText(textStudentProfile(student_, "date_of_birth"))));
  infoBox->addWidget(new ProfileIconRow(KvIcon::person, u"Gender"_s, gender.isEmpty() ? u"—"_s : capFirst(gender)));
  infoBox->addWidget(new ProfileIconRow(KvIcon::bell, u"Contact Number"_s, f.contact));
  infoBox->addWidget(new ProfileIconRow(KvIcon::mail, u"Email"_s, f.email.isEmpty() ? u"—"_s : f.email, true));
  infoBox->addWidget(new ProfileIconRow(KvIcon::layers, u"Address"_s, f.address, true));
  box->addWidget(new ProfilePanel(info, u"Student Information"_s));

  auto *academic = new QWidget;
  auto *aBox = new QVBoxLayout(academic);
  aBox->setContentsMargins(0, 0, 0, 0);
  // Looks a line up by its label text and gives an empty string when none matches, so the labels
  // passed below must equal those in studentIdentifiers().
  const auto idValue = [&](const QString &label) {
    for (const IdentifierLine &l : f.ids)
      if (l.label == label) return l.value;
    return QString();
  };
  QString primary;
  if (!guardians_.empty()) {
    const Json &g = guardians_.front();
    primary = guardianName(g) + u" ("_s + capFirst(textStudentProfile(g, "relation")) + u')';
  }
  // These come from the session fields, so with a past session the panel shows the class, section
  // and roll of that year.
  aBox->addWidget(new ProfileKeyValue(u"Class"_s, f.sClass));
  aBox->addWidget(new ProfileKeyValue(u"Section"_s, f.sSection));
  aBox->addWidget(new ProfileKeyValue(u"Roll No"_s, f.sRoll));
  aBox->addWidget(new ProfileKeyValue(u"Session"_s, f.sessionLabel));
  aBox->addWidget(new ProfileKeyValue(u"Status"_s, {}, profileStatusPill(capFirst(f.status), f.status == u"active"_s)));
  aBox->addWidget(new ProfileKeyValue(u"Transport"_s, idValue(u"Transport"_s)));
  aBox->addWidget(new ProfileKeyValue(u"Hostel"_s, idValue(u"Hostel"_s)));
  aBox->addWidget(new ProfileKeyValue(u"Primary Guardian"_s, primary));
  box->addWidget(new ProfilePanel(academic, u"Academic"_s));
  return w;
}

// The attendance, results and conduct tabs need the store. Without one they fall through to the
// overview at the end, as does a key that is not known.
QWidget *StudentProfileScreen::buildTab(const Facts &f) {
  ModuleLinks links{[this](const QString &href) { return moduleOpenByHref(this, href); },
                    [this](const QString &href) { openModuleByHref(this, href); }};
  if (tab_ == u"attendance"_s && store_) return attendanceTab(*store_, f.range);
  if (tab_ == u"results"_s && store_) {
    // The chosen exam belongs to one range. When the range differs from the last one drawn, the
    // choice is dropped before the tab reads it, so an exam of one year is not looked for in
    // another.
    if (resultsRangeKey_ != f.range.key()) {
      resultsRangeKey_ = f.range.key();
      resultsExam_.clear();
    }
    // The callback only queues a redraw: it comes from inside the tab, and rebuilding at once
    // would remove widgets whose handler may still be running.
    return resultsTab(*store_, f.range, resultsExam_, [this] { scheduleTabRedraw(); });
  }
  if (tab_ == u"conduct"_s && store_) return conductTab(*store_, f.range, links);
  if (tab_ == u"identifiers"_s) return identifiersTab(f.profile, f.ids, customFields_, this);
  if (tab_ == u"guardians"_s) return guardiansTab(guardians_);
  if (tab_ == u"fees"_s) return feesTab(f.sessionInvoices, f.totals, f.range, links);
  if (tab_ == u"documents"_s) return documentsTab(f.profile, studentId_, this);
  if (tab_ == u"history"_s) return historyTab(enrollments_, promotions_);
  return overview(f);
}

void StudentProfileScreen::redraw() {
  clearBox(column_);
  tabContent_ = nullptr;
  const Facts f = facts();
  column_->addWidget(headerCards(f));
  if (f.past) {
    auto *banner = new QWidget;
    banner->setObjectName(u"profile-past-session"_s);
    banner->setAttribute(Qt::WA_StyledBackground);
    banner->setStyleSheet(u"#profile-past-session { background: #FFFBEB; border: 1px solid #FCD34D; border-radius: 12px; }"_s);
    auto *b = new QVBoxLayout(banner);
    b->setContentsMargins(14, 10, 14, 10);
    // The label is rich text, so stored names are escaped; a class called "A<B" would otherwise be
    // read as markup.
    QString sentence = u"Showing session <b>"_s + f.range.label.toHtmlEscaped() + u"</b>"_s;
    if (!f.sClassLine.isEmpty()) sentence += u" (Class "_s + f.sClassLine.toHtmlEscaped() + u')';
    sentence += u": attendance, results, conduct and fees from that year."_s;
    auto *label = new QLabel(sentence);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    b->addWidget(label);
    auto *back = textButton(u"Back to current session"_s, u"profile-back-current"_s, u"outlined"_s);
    connect(back, &QPushButton::clicked, this, [this] {
      QString current;
      for (const ProfileSession &s : sessions())
        if (s.isCurrent()) {
          current = s.yearId();
          break;
        }
      chooseSession(current);
    });
    b->addWidget(back, 0, Qt::AlignLeft);
    column_->addWidget(banner);
  }
  // Only the guardians and fees tabs carry a count; the one for fees covers the invoices of the
  // chosen session, so it changes with the session.
  const std::optional<int> noCount;
  auto *tabs = new ProfileTabs({{noCount, u"overview"_s, u"Overview"_s},
                                {noCount, u"attendance"_s, u"Attendance"_s},
                                {noCount, u"results"_s, u"Results"_s},
                                {noCount, u"conduct"_s, u"Conduct & Health"_s},
                                {noCount, u"identifiers"_s, u"Identifiers"_s},
                                {int(guardians_.size()), u"guardians"_s, u"Parents & Guardians"_s},
                                {int(f.sessionInvoices.size()), u"fees"_s, u"Fees"_s},
                                {noCount, u"documents"_s, u"Documents"_s},
                                {noCount, u"history"_s, u"Class History"_s}},
                               tab_, [this](const QString &key) { chooseTab(key); });
  tabs->setObjectName(u"profile-tabs"_s);
  column_->addWidget(tabs);
  auto *holder = new QWidget;
  tabBox_ = new QVBoxLayout(holder);
  tabBox_->setContentsMargins(0, 0, 0, 0);
  column_->addWidget(holder);
  column_->addStretch(1);
  tabContent_ = buildTab(f);
  tabBox_->addWidget(tabContent_);
}

void StudentProfileScreen::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  // The picker is looked up by name because redraw() makes a new one each time, and a student with
  // fewer than two sessions has none. At a screen width of 599 it may be 240 wide, at 600 it may
  // be 420.
  if (auto *picker = findChild<QComboBox *>(u"profile-session"_s)) picker->setMaximumWidth(width() < 600 ? 240 : 420);
}

void StudentProfileScreen::scheduleTabRedraw(bool delivery) {
  // Calls made before the timer runs lead to one redraw, and delivery is remembered if one of them
  // asked for it: calls with false, true and false give one redraw through deliver().
  deliveryQueued_ = deliveryQueued_ || delivery;
  if (redrawQueued_) return;
  redrawQueued_ = true;
  // A zero timer runs once control is back in the event loop, and passing this as its context
  // cancels it when the screen is destroyed.
  QTimer::singleShot(0, this, [this] {
    // The flags are cleared before the redraw, so a request made while it runs queues a new one
    // instead of being lost.
    redrawQueued_ = false;
    if (std::exchange(deliveryQueued_, false) && store_) store_->deliver([this] { redrawTab(); });
    else redrawTab();
  });
}

void StudentProfileScreen::redrawTab() {
  if (!tabBox_) return;
  // the documents tab keeps its vault (its own rows and messages) across store changes
  if (tab_ == u"documents"_s || tab_ == u"identifiers"_s || tab_ == u"guardians"_s || tab_ == u"fees"_s || tab_ == u"history"_s) return;
  // Reached only for the tabs that buildTab() makes from the store, overview included; the ones
  // skipped above are built without it.
  clearBox(tabBox_);
  tabContent_ = buildTab(facts());
  tabBox_->addWidget(tabContent_);
}

} // namespace kavrel::students
