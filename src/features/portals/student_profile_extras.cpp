/*
 * Adds summary tiles, achievements, quick actions and a language choice to a student's profile,
 * and builds the data of the student's ID card. The profile reply is handed in ready-made; the
 * first showEvent() starts load(), whose separate reads each store one result and call draw().
 * draw() empties the box and rebuilds all rows from the members, so each change of state has to be
 * followed by it. The free functions turn raw rows into a grade, a percentage or card data without
 * touching the widget.
 */
#include "features/portals/student_profile_extras.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/bottom_sheet.h"
#include "features/common/family_bits.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/id_cards/id_card_print_screen.h"
#include "features/portals/portal_panels.h"
#include "features/shell/open_by_href.h"

#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::portals {

using namespace Qt::StringLiterals;
using academic::textAt;

// The choosable flag is checked in two places: the sheet disables the other entries, and load()
// ignores a saved code that isn't choosable. Only English can be picked as the table stands.
const QList<OfferedLanguage> offeredLanguages{{u"en-IN"_s, u"English (India)"_s, true},
                                              {u"hi-IN"_s, u"\u0939\u093F\u0928\u094D\u0926\u0940 (Hindi)"_s, false},
                                              {u"mr-IN"_s, u"\u092E\u0930\u093E\u0920\u0940 (Marathi)"_s, false},
                                              {u"ta-IN"_s, u"\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD (Tamil)"_s, false},
                                              {u"bn-IN"_s, u"\u09AC\u09BE\u0982\u09B2\u09BE (Bengali)"_s, false}};

namespace {
// Marks may arrive as numbers or as numeric text. Anything else counts as 0, so averageGrade() can
// sum without checking each row.
double numberOf(const Json &row, const char *key) {
  const Json &v = academic::member(row, key);
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return readNumber(textOf(v).trimmed()).value_or(0);
  return 0;
}
QString orDash(const QString &t) { return t.isEmpty() ? u"\u2014"_s : t; }
} // namespace

// Divides the total of marks by the total of maximums, so larger papers weigh more. 45 of 50 and
// 30 of 100 make 75 of 150, which is 50 percent and a C; the mean of the two percentages would be
// 60 and a B. No rows, or maximums adding up to 0, give no grade, which also avoids dividing by
// zero.
std::optional<std::pair<QString, QString>> averageGrade(const std::vector<Json> &grades) {
  double got = 0, max = 0;
  for (const Json &g : grades) got += numberOf(g, "marks_obtained"), max += numberOf(g, "max_marks");
  if (grades.empty() || max == 0) return std::nullopt;
  const double pct = got * 100 / max;
  // Each limit belongs to the higher grade and the percentage isn't rounded first: 80 is an A,
  // 79.9 a B. The tests have to run from high to low.
  if (pct >= 80) return std::pair{u"A"_s, u"Excellent"_s};
  if (pct >= 60) return std::pair{u"B"_s, u"Good"_s};
  if (pct >= 45) return std::pair{u"C"_s, u"Fair"_s};
  if (pct >= 33) return std::pair{u"D"_s, u"Needs work"_s};
  return std::pair{u"F"_s, u"Below pass"_s};
}

// Late counts as present, and any other status counts only in the total. With 16 present, 1 late
// and 7 absent, 17 of 24 is 70.8, shown as 71. No records give no figure instead of 0 percent.
std::optional<qint64> ownAttendancePercent(const std::vector<Json> &records) {
  if (records.empty()) return std::nullopt;
  qint64 present = 0;
  for (const Json &r : records)
    if (const QString s = textAt(r, "status"); s == u"present" || s == u"late") ++present;
  return qint64(roundHalfAway(present * 100.0 / double(records.size())));
}

// Dropping empty parts before the join avoids a stray blank when one name is missing. Unlike
// studentFullName(), this falls back to "Student" for a record with neither name, so the card
// isn't left nameless.
QString studentCardName(const Json &record) {
  QStringList parts{textAt(record, "first_name"), textAt(record, "last_name")};
  parts.removeAll(QString());
  const QString name = parts.join(u' ');
  return name.isEmpty() ? u"Student"_s : name;
}

// Maps the profile reply to the card, with a fallback for what may be missing. It depends only on
// its arguments, so the same reply and school name give the same card.
IdCardData studentCard(const Json &reply, const QString &schoolName) {
  const Json &rec = academic::member(reply, "student");
  const Json &profile = academic::member(rec, "profile");
  // The emergency contact is the first guardian marked as primary, else the first in the list.
  // With a first entry unmarked and a second marked, the second is taken; with neither marked, the
  // first. Entries that aren't objects are skipped in both passes.
  std::optional<Json> guardian;
  for (const Json &g : academic::listOr(academic::member(reply, "guardians")))
    if (g.is_object() && academic::isTrueAt(g, "is_primary")) {
      guardian = g;
      break;
    }
  if (!guardian)
    for (const Json &g : academic::listOr(academic::member(reply, "guardians")))
      if (g.is_object()) {
        guardian = g;
        break;
      }
  // The first address that isn't empty wins, in the order general, permanent, current.
  QString address = textAt(profile, "address");
  if (address.isEmpty()) address = textAt(profile, "permanent_address");
  if (address.isEmpty()) address = textAt(profile, "current_address");
  // The blood group is looked up under two spellings of its key, and the second is read only if
  // the first gives nothing.
  QString blood = textAt(profile, "blood_group");
  if (blood.isEmpty()) blood = textAt(profile, "bloodGroup");
  IdCardData d;
  d.name = studentCardName(rec);
  d.school = schoolName.isEmpty() ? u"School"_s : schoolName;
  d.brand = u"Kavrel Bot"_s;
  d.tagline = u"Learn \u2022 Lead \u2022 Succeed"_s;
  // Contact details and back lines get a dash when empty, so their captions don't stand beside a
  // blank. The values put into d.fields further down are passed on empty as they are.
  d.emergencyName = orDash(guardian ? textAt(*guardian, "name") : QString());
  d.emergencyRelation = orDash(guardian ? textAt(*guardian, "relation") : QString());
  d.emergencyPhone = orDash(guardian ? textAt(*guardian, "phone") : QString());
  d.email = textAt(reply, "email");
  d.backLines = {{u"Class"_s, orDash(textAt(reply, "class_label"))},
             {u"Roll No."_s, orDash(textAt(rec, "roll_no"))},
             {u"Academic Year"_s, orDash(textAt(reply, "academic_year"))}};
  d.fields = {{u"classDesig"_s, textAt(reply, "class_label")},
              {u"idNo"_s, textAt(rec, "admission_no")},
              {u"blood"_s, blood},
              {u"address"_s, address},
              {u"phone"_s, textAt(reply, "phone")}};
  return d;
}

// Draws at once, so the rows and placeholders are there before any read has started.
StudentProfileExtras::StudentProfileExtras(Json reply, QWidget *parent) : QWidget(parent), reply_(std::move(reply)) {
  setObjectName(u"studentProfileExtras"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(10);
  draw();
}

// Returns an empty object when the reply holds no student object, so callers can look up keys
// without testing for that first. The result is a copy.
Json StudentProfileExtras::rec() const {
  const Json &r = academic::member(reply_, "student");
  return r.is_object() ? r : Json::object();
}

// Waits for the first showing because load() looks up the session from the widget's place in the
// tree. started_ keeps later showings, such as a return to the page, from reading everything
// again.
void StudentProfileExtras::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  (void)load();
}

// Starts one task for each figure and then waits for all of them. Each task writes a different
// member, so the order in which replies arrive doesn't matter.
QCoro::Task<void> StudentProfileExtras::load() {
  QPointer<StudentProfileExtras> self(this);
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  // Shared by the tasks: each lambda holds its own reference, so the facade stays alive while any
  // of them still needs it.
  auto api = std::make_shared<KavrelApi>(app->session->client);
  const QString section = textAt(rec(), "section_id"), student = textAt(rec(), "id");
  // every read runs at once and fills its figure when it arrives; a failure leaves it as it was
  const auto one = [](QPointer<StudentProfileExtras> s, std::function<QCoro::Task<void>(QPointer<StudentProfileExtras>)> work) -> QCoro::Task<void> {
    try {
      // The closure is a by-value parameter of this coroutine and so lives in its frame until the
      // inner task has ended. The inner coroutine reads its captures through that closure, so
      // passing it by reference could leave it dangling.
      co_await work(s);
    } catch (...) {
    }
  };
  std::vector<QCoro::Task<void>> running;
  // Each piece of work follows the same pattern: wait, test s, store, draw. The test has to come
  // after the wait, since the widget may have been destroyed meanwhile.
  running.push_back(one(self, [api, section](QPointer<StudentProfileExtras> s) -> QCoro::Task<void> {
    const std::optional<QString> id = section.isEmpty() ? std::nullopt : std::optional<QString>(section);
    const std::vector<Json> rows = co_await api->lms.courses(id);
    if (s) s->courses_ = qint64(rows.size()), s->draw();
  }));
  running.push_back(one(self, [api](QPointer<StudentProfileExtras> s) -> QCoro::Task<void> {
    std::vector<Json> rows = co_await api->lms.myGrades();
    if (s) s->grades_ = std::move(rows), s->draw();
  }));
  running.push_back(one(self, [api](QPointer<StudentProfileExtras> s) -> QCoro::Task<void> {
    const std::vector<Json> rows = co_await api->erp.myReportCards();
    if (s) s->hasReportCard_ = !rows.empty(), s->draw();
  }));
  running.push_back(one(self, [api](QPointer<StudentProfileExtras> s) -> QCoro::Task<void> {
    std::vector<Json> rows = co_await api->erp.myAttendance();
    if (s) s->attendance_ = std::move(rows), s->draw();
  }));
  // Without a student id there is nothing to ask for, so this read is left out and the
  // achievements stay empty.
  if (!student.isEmpty())
    running.push_back(one(self, [api, student](QPointer<StudentProfileExtras> s) -> QCoro::Task<void> {
      std::vector<Json> rows = co_await api->family.studentRecords(student);
      // Newest first, comparing the dates as text, so it relies on dates written year first with
      // leading zeros. The top three of this order are what the shortened list shows. Records of
      // the same day keep the order in which they arrived.
      std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return textOf(academic::member(a, "occurred_on")) > textOf(academic::member(b, "occurred_on"));
      });
      if (s) s->achievements_ = std::move(rows), s->draw();
    }));
  running.push_back(one(self, [api](QPointer<StudentProfileExtras> s) -> QCoro::Task<void> {
    const Json doc = co_await api->family.preference(u"language"_s);
    const QString code = textAt(doc, "code");
    if (!s) co_return;
    // A saved code is taken over only if the table lists it as choosable; otherwise language_
    // keeps its value, so an unknown or not yet offered code can't become the current one.
    for (const OfferedLanguage &l : offeredLanguages)
      if (l.code == code && l.choosable) s->language_ = code;
    s->draw();
  }));
  // The tasks already run side by side, so this loop only waits for the slowest. An error doesn't
  // surface here, as the wrapper has caught it.
  for (auto &t : running) co_await std::move(t);
}

void StudentProfileExtras::toggleAll() {
  showAll_ = !showAll_;
  draw();
}

// "School" stands in when there is no membership. A membership with an empty school name is
// covered by the same fallback in studentCard().
IdCardData StudentProfileExtras::card() const {
  AppScope *app = AppScope::of(this);
  QString school = u"School"_s;
  if (app && app->session && app->session->membership()) school = app->session->membership()->schoolName;
  return studentCard(reply_, school);
}

// The student's own card is drawn in the built-in design: the school's card template is for the
// office's printing and is not read here.
void StudentProfileExtras::openIdCard() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->navigator) return;
  app->navigator->push(new IdCardPrintScreen(card()));
}

// Shows the choice at once, then saves it, and puts the old one back if the save fails. Choosing
// the current language returns before anything is written.
QCoro::Task<void> StudentProfileExtras::chooseLanguage(QString code) {
  QPointer<StudentProfileExtras> self(this);
  if (code == language_) co_return;
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  // Must be remembered before language_ is overwritten, as it is the only record of what to return
  // to.
  const QString before = language_;
  language_ = code;
  draw();
  bool saved = false;
  try {
    Json doc = Json::object();
    doc["code"] = ss(code);
    co_await FamilyApi(once(this, app->session->api.client)).putPreference(u"language"_s, std::move(doc));
    saved = true;
  } catch (...) {
  }
  // After a successful save nothing is left to do, so the widget isn't touched. Only the failure
  // path needs it again, and there it tests self first, because the widget may have gone during
  // the wait.
  if (saved) co_return;
  if (self) {
    language_ = before;
    draw();
    showSnack(self, u"Could not save your language."_s);
  }
}

// Shows the languages as radio buttons in a sheet, waits for it to close and passes the pick to
// chooseLanguage(). Closing the sheet without a pick changes nothing.
QCoro::Task<void> StudentProfileExtras::pickLanguage() {
  QPointer<StudentProfileExtras> self(this);
  auto *sheet = new BottomSheet(this, 0.8);
  sheet->setObjectName(u"languageSheet"_s);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(20, 12, 20, 16);
  box->setSpacing(8);
  box->addWidget(plainLabel(u"The app is in English for now. The other languages are coming and can be chosen once the app is translated "
                            "into them. Announcements, homework and messages stay in whatever language they were written in."_s,
                            12.5, 400, Kv::secondary));
  for (const OfferedLanguage &l : offeredLanguages) {
    auto *radio = new QRadioButton(l.label);
    radio->setObjectName(u"language-"_s + l.code);
    radio->setChecked(l.code == language_);
    radio->setEnabled(l.choosable);
    const QString code = l.code;
    QPointer<BottomSheet> held(sheet);
    // clicked is emitted for the user's click but not for setChecked(), so marking the current
    // language above doesn't end the sheet while it is being built. Disabled entries can't be
    // clicked.
    connect(radio, &QRadioButton::clicked, sheet, [held, code] {
      if (held) held->finishWith(code);
    });
    box->addWidget(radio);
    if (!l.choosable) box->addWidget(plainLabel(u"Coming soon"_s, 11.5, 400, Kv::muted));
  }
  // The sheet is a child of this widget and can be destroyed with it during the wait, so it is
  // reached through a guarded pointer afterwards. Its value has to be read before deleteLater() is
  // called.
  QPointer<BottomSheet> held(sheet);
  co_await openAndWait(sheet);
  const std::optional<QVariant> value = held ? held->value() : std::nullopt;
  if (held) held->deleteLater();
  // No value means that nothing was picked. self is tested as well, because the next line calls a
  // member.
  if (!self || !value) co_return;
  co_await self->chooseLanguage(value->toString());
}

void StudentProfileExtras::draw() {
  // A redraw can be set off by a control in this very box, as with "View all", so the old widgets
  // are deleted later and not in the middle of their own handler. Hiding them at once keeps them
  // from showing through until then. takeAt() hands over the layout item, which has to be deleted
  // here.
  while (QLayoutItem *item = box_->takeAt(0)) {
    if (QWidget *w = item->widget()) w->hide(), w->deleteLater();
    delete item;
  }
  const std::optional<std::pair<QString, QString>> grade = grades_ ? averageGrade(*grades_) : std::nullopt;
  const std::optional<qint64> attendance = attendance_ ? ownAttendancePercent(*attendance_) : std::nullopt;
  // The tiles take Json values, so a figure that isn't known is passed as a dash in text form,
  // while known counts go in as numbers.
  const auto dash = [](std::optional<QString> v) { return Json(ss(v.value_or(u"\u2014"_s))); };
  box_->addWidget(new CountTiles(
      {{u"Courses enrolled"_s, courses_ ? Json(*courses_) : dash(std::nullopt), KvIcon::layers, Kv::brand},
       {grade ? u"Average \u00B7 "_s + grade->second : u"Average grade"_s, dash(grade ? std::optional(grade->first) : std::nullopt),
        KvIcon::award, Kv::okText},
       {u"Attendance"_s, dash(attendance ? std::optional(QString::number(*attendance) + u'%') : std::nullopt), KvIcon::checkCircle,
        Kv::warnText},
       {u"Achievements"_s, Json(qint64(achievements_.size())), KvIcon::award, Kv::accent}}));
  const int n = int(achievements_.size());
  // Up to three achievements fit the short list, so the link appears from four on: with four,
  // three rows are shown under "View all (4)". An empty action text stands for no link.
  const QString action = n < 4 ? QString() : showAll_ ? u"Show less"_s : u"View all ("_s + QString::number(n) + u")"_s;
  box_->addWidget(new PlatformSection(u"Recent achievements"_s, action, [this] { toggleAll(); }));
  if (achievements_.empty())
    box_->addWidget(new PlatformRow({.icon = KvIcon::award, .title = u"No achievements recorded yet"_s,
                                     .subtitle = u"Awards your school records appear here"_s}));
  for (int i = 0; i < n && (showAll_ || i < 3); ++i) {
    const Json &a = achievements_[size_t(i)];
    // Date, category and note may each be missing; empty parts are dropped before the join so that
    // no separator is left hanging.
    QStringList sub{textAt(a, "category"), platformShortDate(textAt(a, "occurred_on")), textAt(a, "note")};
    sub.removeAll(QString());
    QString title = textAt(a, "title");
    if (title.isEmpty()) title = u"Achievement"_s;
    auto *row = new PlatformRow({.icon = KvIcon::award, .title = title, .subtitle = sub.join(u" \u00B7 "_s)});
    row->setObjectName(u"achievementRow"_s);
    box_->addWidget(row);
  }
  box_->addWidget(new PlatformSection(u"Quick actions"_s));
  // The tap handlers below hold this guarded pointer instead of the bare one, so a tap that
  // arrives after the widget is gone does nothing.
  QPointer<StudentProfileExtras> self(this);
  auto *idCard = new PlatformRow({.icon = KvIcon::person, .title = u"Download ID card"_s, .subtitle = u"Front and back, ready to print"_s,
                                  .onTap = [self] { if (self) self->openIdCard(); }});
  idCard->setObjectName(u"rowIdCard"_s);
  box_->addWidget(idCard);
  // Stays an empty function until a released report card is known, so the row has no action to run
  // while its subtitle says that none is released.
  std::function<void()> openCard;
  if (hasReportCard_) openCard = [self] { if (self) openModuleByHref(self, u"/grades"_s); };
  auto *report = new PlatformRow({.icon = KvIcon::document, .title = u"Download report card"_s,
                                  .subtitle = hasReportCard_ ? u"Your released report card, on Grades"_s
                                                             : u"Your school hasn't released your report card yet"_s,
                                  .onTap = openCard});
  report->setObjectName(u"rowReportCard"_s);
  box_->addWidget(report);
  auto *docs = new PlatformRow({.icon = KvIcon::document, .title = u"View documents"_s, .subtitle = u"Certificates the school has issued you"_s,
                                .onTap = [self] { if (self) openModuleByHref(self, u"/certificates"_s); }});
  docs->setObjectName(u"rowDocuments"_s);
  box_->addWidget(docs);
  // The label starts as English and is replaced when language_ is found in the table, so the row
  // has a readable subtitle even for a code that isn't listed.
  QString label = u"English (India)"_s;
  for (const OfferedLanguage &l : offeredLanguages)
    if (l.code == language_) label = l.label;
  auto *lang = new PlatformRow({.icon = KvIcon::settings, .title = u"Language"_s, .subtitle = label,
                                .onTap = [self] { if (self) (void)self->pickLanguage(); }});
  lang->setObjectName(u"rowLanguage"_s);
  box_->addWidget(lang);
  // Emitted last, when all rows are in the box, so a listener sees the finished content. The draw
  // in the constructor emits it too, before anyone can have connected.
  Q_EMIT drawn();
}

} // namespace kavrel::portals
