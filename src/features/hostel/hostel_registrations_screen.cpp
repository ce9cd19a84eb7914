/*
 * Draws the register of hostel registrations with its status counts, and runs the two writes made
 * from it: registering a student and cancelling a registration. The screen's data goes one way:
 * load() fetches, present() stores, draw() rebuilds the whole column, and drawCards() adds cards a
 * batch at a time. Both writes happen in a sheet; when one succeeds the sheet finishes with a
 * message, and the screen shows it and reloads instead of patching its own data. The form keeps
 * its choices in members, and its pickers are rebuilt from them after a change. Waits and later
 * callbacks hold guarded pointers, because the screen, sheet or form may be destroyed before they
 * resume.
 */
#include "features/hostel/hostel_registrations_screen.h"

#include "core/api/erp_api.h"
#include "core/forms/student_forms.h"
#include "core/net/api_client.h"
#include "core/values/class_order.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/field_parts.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/hostel/hostel_billing_screen.h"
#include "features/hostel/hostel_rooms_screen.h"
#include "features/transport/transport_student_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// The key is compared with a registration's status and also looks up that status's number in the
// reply's counts, so both must use the same spelling. The colour is for the count tile, the tone
// for the chip on a card.
struct StatusRow {
  const char *key;
  const char *label;
  Argb colour;
  KvTone tone;
};

// The order here is the order of the count tiles on the page.
const StatusRow kStatuses[] = {{"applied", "Waiting for a bed", Kv::warnText, KvTone::warn},
                               {"allotted", "In a bed", Kv::okText, KvTone::ok},
                               {"left", "Left the hostel", Kv::muted, KvTone::neutral},
                               {"cancelled", "Cancelled", Kv::muted, KvTone::neutral}};

// The first of each pair is the view key that setView() stores and load() turns into a path; the
// second is what the chip shows. "open" and "closed" each cover two statuses, so these keys are
// not interchangeable with those in kStatuses. The list is built on the first call and lives until
// the program ends, which is why a reference can be returned.
const std::vector<std::pair<QString, QString>> &views() {
  static const std::vector<std::pair<QString, QString>> v{{u"open"_s, u"Waiting or in a bed"_s},
                                                          {u"applied"_s, u"Waiting for a bed"_s},
                                                          {u"allotted"_s, u"In a bed"_s},
                                                          {u"closed"_s, u"Left or cancelled"_s},
                                                          {u"all"_s, u"All"_s}};
  return v;
}

// Empty parts are skipped before joining, so no separator is left hanging: a class "7 B" with no
// admission number gives "7 B", and with number "1042" gives "7 B · 1042".
QString joined(const Json &item, std::initializer_list<const char *> keys) {
  QStringList bits;
  for (const char *key : keys)
    if (const QString t = htTxt(htAt(item, key)); !t.isEmpty()) bits << t;
  return bits.join(u" · "_s);
}

QPushButton *textButton(const QString &label, const QString &name, std::optional<Argb> colour = std::nullopt) {
  auto *b = new QPushButton(QString(label).replace(u'&', u"&&"_s)); // a single "&" would mark a shortcut
  b->setObjectName(name);
  // The accessible name takes the label as given, since the doubled "&" is only for the button's
  // own text.
  b->setAccessibleName(label);
  b->setProperty("kind", u"text"_s);
  // QColor::name() gives the colour as #rrggbb, so any transparency in the Argb value is dropped
  // here.
  if (colour) b->setStyleSheet(u"color: "_s + QColor::fromRgba(*colour).name() + u";"_s);
  return b;
}

QLabel *fieldLabel(const QString &text) { return plainLine(text, nullptr, Kv::secondary, 12.5, 600); }

// Everything by value: the sheet, and the press that started this, may be gone after the wait.
QCoro::Task<void> sendCancel(QPointer<HtSheet> sheet, QLineEdit *reason, HtFormError *error, std::shared_ptr<bool> saving,
                             std::function<void()> sync, QString id, QString name) {
  *saving = true;
  // From here to the first wait the code runs within the press itself: the old error goes and
  // sync() redraws the buttons with the saving flag already set, so a second press finds it set.
  error->setText(QString());
  sync();
  const Json body{{"reason", ss(reason->text().trimmed())}};
  // The exception is kept and dealt with after the try block, so that success and failure both
  // pass the check that the sheet still exists before any field is touched.
  std::exception_ptr failure;
  try {
    ApiClient &writer = once(sheet, htApi(sheet));
    co_await writer.post(cancelRegistrationPath(id), body);
  } catch (...) {
    failure = std::current_exception();
  }
  // The reason and error pointers are plain ones into the sheet, so this test has to come before
  // each use of them, including the one inside sync().
  if (!sheet) co_return; // its fields went with it
  // On success the saving flag stays set, so nothing more can be sent while the sheet closes. The
  // text given to finishWith() reaches the screen's callback, which shows it and reloads.
  if (!failure) {
    sheet->finishWith(QString(name + u"'s hostel registration is cancelled"_s));
    co_return;
  }
  *saving = false;
  // The sheet stays open with the typed reason in place, and clearing the flag lets the user send
  // again.
  error->setText(htErr(failure, u"Could not cancel the registration"_s));
  sync();
}

} // namespace

QString registrationStatusLabel(const QString &status) {
  for (const StatusRow &s : kStatuses)
    if (status == QLatin1String(s.key)) return QString::fromUtf8(s.label);
  // A status not in the table is still shown, as its own text put through htTitle();
  // registrationStatusTone() gives such a status the neutral tone.
  return htTitle(status);
}

KvTone registrationStatusTone(const QString &status) {
  for (const StatusRow &s : kStatuses)
    if (status == QLatin1String(s.key)) return s.tone;
  return KvTone::neutral;
}

// Builds the label and value pairs that card() draws, in order. A missing session, wish or bed
// shows a dash, so the first four rows are there for every registration and the cards line up.
std::vector<std::pair<QString, QString>> registrationLines(const Json &r) {
  std::vector<std::pair<QString, QString>> out;
  const QString session = htTxt(htAt(r, "session"));
  const QString from = htTxt(htAt(r, "wanted_from"));
  // With session "2026-27" and a wanted day this reads "2026-27, from …"; without the day it is
  // just "2026-27", and with neither it is a dash.
  out.push_back({u"Session"_s, (session.isEmpty() ? u"—"_s : session) + (from.isEmpty() ? QString() : u", from "_s + htDay(from))});
  const QString wants = joined(r, {"room_type", "meal_plan"});
  out.push_back({u"Wants"_s, wants.isEmpty() ? u"—"_s : wants});
  const QString applied = htTxt(htAt(r, "applied_on"));
  // An empty date is passed as no date at all, which leaves the wording for a missing day to
  // htDay().
  out.push_back({u"Applied"_s, htDay(applied.isEmpty() ? std::nullopt : std::optional(applied))});
  const Json &bed = htAt(r, "bed");
  out.push_back({u"Bed"_s, bed.is_object() ? registrationBedLine(bed) : u"—"_s});
  // The fee is a fifth row only when a bed is given. Its empty label keeps it under the bed line
  // in the value column.
  if (bed.is_object()) out.push_back({QString(), registrationFeeLine(bed)});
  return out;
}

// ---- the list --------------------------------------------------------------------------------

HostelRegistrationsScreen::HostelRegistrationsScreen(QWidget *parent)
    : HtPage(u"Hostel Registration"_s, u"Could not load the registrations."_s, parent) {
  setObjectName(u"hostelRegistrationsScreen"_s);
  QPointer<HostelRegistrationsScreen> self(this);
  setAddAction(u"Register a student"_s, [self] {
    if (self) self->registerStudent(std::nullopt);
  });
}

// The view must be stored before reload(), because load() reads view_ to build its path. The
// number of cards goes back to one batch; a plain reload leaves it alone, so a list the user has
// extended stays extended.
void HostelRegistrationsScreen::setView(const QString &view) {
  view_ = view;
  shown_ = cardPage;
  reload(); // the newer load voids the older: the list of a view left never shows
}

QCoro::Task<Json> HostelRegistrationsScreen::load() {
  ApiClient &c = client();
  // Copied before the first wait: view_ may change while the reply is on its way, and the data
  // returned should name the view it was asked for.
  const QString view = view_;
  // This read is outside the try block on purpose: without the registrations there is no page to
  // show, so its failure leaves load() and fails the whole load. The candidates below are an extra
  // and may fail quietly.
  const Json reply = co_await c.get(registrationsPath(view));
  Json candidates = Json::array();
  try {
    const Json got = co_await c.get(u"/api/erp/hostel/registrations/candidates"_s);
    if (got.is_array()) candidates = got;
  } catch (...) {
    candidates = Json::array(); // the candidates card is simply left out
  }
  // A reply that is not an object becomes an empty one, so draw() can look up "counts" and "items"
  // in it and finds none: the tiles show 0 and the list shows its empty note.
  co_return Json{{"view", ss(view)}, {"reply", reply.is_object() ? reply : Json::object()}, {"candidates", candidates}};
}

void HostelRegistrationsScreen::present(const Json &data) {
  reply_ = data["reply"];
  candidates_ = htMaps(data["candidates"]);
  draw();
}

// Rebuilds everything from reply_, candidates_ and view_. All widgets from the last drawing are
// cleared first, so nothing may be kept in a widget that has to outlast a reload.
void HostelRegistrationsScreen::draw() {
  QVBoxLayout *col = column();
  clearLayout(col);
  QPointer<HostelRegistrationsScreen> self(this);
  col->addWidget(plainLine(u"Register a student for the hostel, then give them a bed in Rooms & Beds. Their hostel fee is billed "
                           u"under Hostel Fees."_s,
                           nullptr));
  auto *links = new QHBoxLayout;
  QPushButton *board = textButton(u"Rooms & Beds"_s, u"regOpenBoard"_s);
  connect(board, &QPushButton::clicked, this, [self] {
    if (self) self->openPage(new HostelRoomsScreen(QString()));
  });
  QPushButton *fees = textButton(u"Hostel Fees"_s, u"regOpenFees"_s);
  connect(fees, &QPushButton::clicked, this, [self] {
    if (self) self->openPage(new HostelBillingScreen);
  });
  links->addWidget(board);
  links->addWidget(fees);
  links->addStretch(1);
  col->addLayout(links);

  const Json &counts = htAt(reply_, "counts");
  QList<QWidget *> tiles;
  for (const StatusRow &s : kStatuses) {
    // A status the reply does not count shows 0 and its tile stays, so the row has the same four
    // tiles on each drawing.
    const Json &n = htAt(counts, s.key);
    tiles.push_back(new KpiTile(QString::fromUtf8(s.label), n.is_null() ? u"0"_s : htTxt(n), std::nullopt, s.colour));
  }
  auto *kpis = new KpiRow(tiles);
  kpis->setObjectName(u"registrationKpis"_s);
  col->addWidget(kpis);

  if (!candidates_.empty()) {
    auto *box = new QWidget;
    auto *bc = new QVBoxLayout(box);
    bc->setContentsMargins(0, 0, 0, 0);
    bc->setSpacing(8);
    bc->addWidget(plainLine(u"These students' admission form says Hostel Required: Yes, and they are not registered yet."_s,
                            nullptr, Kv::secondary, 13));
    // At most 50 rows are built, while the card's title counts them all: with 73 candidates the
    // title says 73 and 50 are listed. As students are registered and the page reloads, the rest
    // move up.
    for (size_t i = 0; i < candidates_.size() && i < 50; ++i) {
      const Json c = candidates_[i];
      auto *row = new QHBoxLayout;
      auto *who = new QVBoxLayout;
      who->setSpacing(2);
      who->addWidget(plainLine(htTxt(htAt(c, "name")), nullptr, Kv::ink, 14, 700));
      who->addWidget(plainLine(joined(c, {"class_name", "admission_no"}), nullptr, Kv::muted, 12.5));
      row->addLayout(who, 1);
      QPushButton *reg = textButton(u"Register"_s, u"registerCandidate"_s);
      reg->setAccessibleName(u"Register "_s + htTxt(htAt(c, "name")));
      // The candidate is captured by value, as candidates_ is replaced on the next load.
      connect(reg, &QPushButton::clicked, this, [self, c] {
        if (self) self->registerStudent(c);
      });
      row->addWidget(reg, 0, Qt::AlignVCenter);
      bc->addLayout(row);
    }
    auto *card = new KvCard(box, u"Asked for the hostel at admission ("_s + QString::number(candidates_.size()) + u")"_s);
    card->setObjectName(u"candidatesCard"_s);
    col->addWidget(card);
  }

  col->addWidget(plainLine(u"Registrations"_s, nullptr, Kv::ink, 15, 700));
  auto *chips = new HtViews(views(), view_, [self](QString key) {
    // the chips are redrawn by the load: change the view after this turn
    if (self) htLater(self, [self, key] { if (self) self->setView(key); });
  });
  chips->setObjectName(u"registrationViews"_s);
  col->addWidget(chips);
  // items_ and the cards must change together: drawCards() counts into items_ with cardsDrawn_, so
  // a new list always comes with a new box and a count reset to 0.
  items_ = htMaps(htAt(reply_, "items"));
  cards_ = nullptr; // the old list and its button go with clearLayout
  more_ = nullptr;
  if (items_.empty()) {
    auto *none = new Note(u"No registrations here yet. Register a student to start."_s, KvIcon::checkCircle);
    none->setObjectName(u"registrationsNone"_s);
    col->addWidget(none);
  } else {
    auto *list = new QWidget;
    cards_ = new QVBoxLayout(list);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(col->spacing());
    cardsDrawn_ = 0;
    drawCards();
    col->addWidget(list);
  }
  col->addStretch(1);
}

// Adds the cards from cardsDrawn_ up to shown_ and leaves the earlier ones untouched. With 45
// items and shown_ at 20 the first call adds cards 0 to 19 and offers "Show more (25 left)"; the
// next adds only those after 19. It needs cards_ and cardsDrawn_ set by draw().
void HostelRegistrationsScreen::drawCards() {
  // A widget added to a shown page is shown a turn later, laying out the whole page again: a
  // page of cards is built in a box of its own and the box added once, so the page is laid
  // out once and not once per card.
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(cards_->spacing());
  // shown_ grows by whole batches and may pass the end of the list, so it is capped here;
  // otherwise the loop would read beyond items_.
  const int upTo = std::min(int(items_.size()), shown_);
  for (int i = cardsDrawn_; i < upTo; ++i) col->addWidget(card(items_[size_t(i)]));
  cardsDrawn_ = std::max(cardsDrawn_, upTo);
  if (more_) cards_->removeWidget(more_); // it moves below the new page, keeping the focus
  cards_->addWidget(page);
  if (upTo == int(items_.size())) {
    if (more_) {
      more_->hide();
      // This can run inside the button's own click, so it is hidden now and deleted later;
      // deleting it at once would destroy the sender while its signal is still being handled.
      more_->deleteLater();
      more_ = nullptr;
    }
    return;
  }
  if (!more_) {
    more_ = new QPushButton;
    more_->setObjectName(u"registrationsMore"_s);
    more_->setProperty("kind", u"outlined"_s);
    QPointer<HostelRegistrationsScreen> self(this);
    // The handler reads cards_ when pressed and does not capture it, because draw() replaces that
    // box.
    connect(more_, &QPushButton::clicked, this, [self] {
      if (!self || !self->cards_) return;
      self->shown_ += cardPage;
      self->drawCards();
    });
  }
  more_->setText(u"Show more ("_s + QString::number(int(items_.size()) - upTo) + u" left)"_s);
  cards_->addWidget(more_);
}

// Builds one registration's card. The status decides the buttons: "applied" can be given a bed or
// cancelled, "allotted" leads to the board, and any other status has none.
QWidget *HostelRegistrationsScreen::card(const Json &r) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  const QString name = htTxt(htAt(r, "name"));
  const QString status = htTxt(htAt(r, "status"));
  auto *top = new QHBoxLayout;
  auto *who = new QVBoxLayout;
  who->setSpacing(2);
  who->addWidget(plainLine(name, nullptr, Kv::ink, 14.5, 700));
  if (const QString sub = joined(r, {"class_name", "admission_no"}); !sub.isEmpty())
    who->addWidget(plainLine(sub, nullptr, Kv::muted, 12.5));
  top->addLayout(who, 1);
  auto *chip = new KvChip(registrationStatusLabel(status), registrationStatusTone(status));
  chip->setObjectName(u"registrationStatus"_s);
  top->addWidget(chip, 0, Qt::AlignTop);
  col->addLayout(top);
  if (const QString reason = htTxt(htAt(r, "closed_reason")); !reason.isEmpty())
    col->addWidget(plainLine(reason, nullptr, Kv::muted, 12.5));
  for (const auto &[label, value] : registrationLines(r)) {
    auto *line = new QHBoxLayout;
    QLabel *l = plainLine(label, nullptr, Kv::muted, 12.5);
    // One fixed width for the labels makes the values of all rows start at the same place.
    l->setFixedWidth(72);
    line->addWidget(l, 0, Qt::AlignTop);
    line->addWidget(plainLine(value, nullptr, Kv::ink, 13), 1);
    col->addLayout(line);
  }
  QPointer<HostelRegistrationsScreen> self(this);
  auto *buttons = new QHBoxLayout;
  if (status == u"applied") {
    QPushButton *give = textButton(u"Give a bed"_s, u"giveBed"_s);
    give->setIcon(kvKeyIcon(u"bed"_s, QColor::fromRgba(Kv::brand)));
    // The registration's id goes to the rooms screen, so that it opens for this student; the plain
    // "Rooms & Beds" buttons pass none.
    const QString id = htTxt(htAt(r, "id"));
    connect(give, &QPushButton::clicked, this, [self, id] {
      if (self) self->openPage(new HostelRoomsScreen(id));
    });
    QPushButton *cancel = textButton(u"Cancel"_s, u"cancelRegistration"_s, Kv::danger);
    cancel->setAccessibleName(u"Cancel "_s + name + u"'s registration"_s);
    // The whole record is copied, since items_ may have been replaced by the time of the press.
    connect(cancel, &QPushButton::clicked, this, [self, r] {
      if (self) self->cancelRegistration(r);
    });
    buttons->addWidget(give);
    buttons->addWidget(cancel);
  } else if (status == u"allotted") {
    QPushButton *board = textButton(u"Rooms & Beds"_s, u"registrationBoard"_s);
    connect(board, &QPushButton::clicked, this, [self] {
      if (self) self->openPage(new HostelRoomsScreen(QString()));
    });
    buttons->addWidget(board);
  }
  buttons->addStretch(1);
  col->addLayout(buttons);
  auto *c = new KvCard(w);
  c->setObjectName(u"registrationCard"_s);
  c->setAccessibleName(name + u", "_s + registrationStatusLabel(status));
  return c;
}

// Takes over the page it is given: with no navigator to push it on, the page is deleted here so it
// does not leak.
void HostelRegistrationsScreen::openPage(QWidget *page) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->navigator) {
    delete page;
    return;
  }
  QPointer<HostelRegistrationsScreen> self(this);
  // A bed given or a bill made on the other page can change this list, so it is read again once
  // that page is destroyed, however it was left. Connected before the push, so even a page that
  // goes at once is noticed.
  connect(page, &QObject::destroyed, this, [self] {
    if (self) self->reload();
  });
  scope->navigator->push(page);
}

void HostelRegistrationsScreen::done(const QString &message) {
  htSay(this, message);
  reload();
}

// Opens the form in a sheet, either blank or for one candidate. The sheet's callback acts only
// when there is a result, so closing it without registering neither shows a message nor reloads.
void HostelRegistrationsScreen::registerStudent(std::optional<Json> candidate) {
  QPointer<HostelRegistrationsScreen> self(this);
  HtSheet *sheet = htSheet(this, u"Register a student for the hostel"_s,
                           u"The room type and meal plan wanted, for the warden giving out beds."_s,
                           [self](std::optional<QVariant> result) {
                             if (self && result) self->done(result->toString());
                           });
  sheet->setObjectName(u"registerSheet"_s);
  auto *form = new RegisterForm(std::move(candidate));
  sheet->form()->addWidget(form);
  sheet->open();
  // The constructor has already drawn the loading note, so the sheet opens at once with that and
  // init() fills in the rest. The form is placed in the sheet before init() looks up the API
  // client through it.
  form->init();
}

void HostelRegistrationsScreen::cancelRegistration(Json registration) {
  QPointer<HostelRegistrationsScreen> self(this);
  const QString name = htTxt(htAt(registration, "name"));
  const QString id = htTxt(htAt(registration, "id"));
  HtSheet *sheet = htSheet(this, u"Cancel "_s + name + u"'s registration"_s, QString(), [self](std::optional<QVariant> result) {
    if (self && result) self->done(result->toString());
  });
  sheet->setObjectName(u"cancelRegistrationSheet"_s);
  sheet->form()->addWidget(fieldLabel(u"Reason"_s));
  auto *reason = new QLineEdit;
  reason->setObjectName(u"cancelReason"_s);
  reason->setAccessibleName(u"Reason"_s);
  reason->setPlaceholderText(u"e.g. Will be a day scholar"_s);
  limitLength(reason, 200);
  sheet->form()->addWidget(reason);
  auto *error = new HtFormError;
  sheet->form()->addWidget(error);
  auto *buttons = new HtFormButtons(u"Cancel registration"_s, u"Back"_s);
  sheet->form()->addWidget(buttons);
  // The flag is shared because sendCancel() outlives this function, and sync, send and that
  // coroutine must all see the same value.
  auto saving = std::make_shared<bool>(false);
  // At least two characters besides outer spaces are needed: "x " counts as 1 and keeps the button
  // off, "No" counts as 2 and turns it on.
  const auto sync = [reason, buttons, saving] { buttons->setState(reason->text().trimmed().size() >= 2, *saving); };
  connect(reason, &QLineEdit::textChanged, buttons, sync);
  sync();
  QPointer<HtSheet> guard(sheet);
  const auto send = [guard, reason, error, saving, sync, id, name] {
    // The Return key does not go through the button, so its disabled state cannot stop it; the
    // length and the saving flag are therefore tested again here.
    if (guard && !*saving && reason->text().trimmed().size() >= 2) sendCancel(guard, reason, error, saving, sync, id, name);
  };
  connect(buttons, &HtFormButtons::saveClicked, sheet, send);
  connect(reason, &QLineEdit::returnPressed, sheet, send);
  sheet->open();
}

// ---- the form --------------------------------------------------------------------------------

RegisterForm::RegisterForm(std::optional<Json> candidate, QWidget *parent)
    : QWidget(parent), candidate_(std::move(candidate)) {
  setObjectName(u"registerForm"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  // draw() clears and refills this upper box only. The typed fields, the error line and the
  // buttons are built once, here.
  top_ = new QWidget;
  topBox_ = new QVBoxLayout(top_);
  topBox_->setContentsMargins(0, 0, 0, 0);
  topBox_->setSpacing(10);
  box->addWidget(top_);

  // the typed fields live as long as the form: a redraw of the pickers above never loses them
  fields_ = new QWidget;
  auto *fb = new QVBoxLayout(fields_);
  fb->setContentsMargins(0, 0, 0, 0);
  fb->setSpacing(6);
  const Json c = candidate_.value_or(Json::object());
  fb->addWidget(fieldLabel(u"Guardian name"_s));
  guardian_ = new QLineEdit(htTxt(htAt(c, "guardian_name")));
  guardian_->setObjectName(u"regGuardian"_s);
  guardian_->setAccessibleName(u"Guardian name"_s);
  limitLength(guardian_, 120);
  fb->addWidget(guardian_);
  fb->addWidget(fieldLabel(u"Guardian mobile"_s));
  phone_ = new QLineEdit(sanitizePhone(htTxt(htAt(c, "guardian_phone"))));
  phone_->setObjectName(u"regPhone"_s);
  phone_->setAccessibleName(u"Guardian mobile"_s);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // textEdited fires for typing and not for setText(), so putting the cleaned number back does not
  // call this again. The number prefilled above is cleaned separately for the same reason.
  connect(phone_, &QLineEdit::textEdited, this, [this](const QString &typed) {
    const QString clean = sanitizePhone(typed);
    if (clean != typed) phone_->setText(clean); // the cursor ends after the last digit
  });
  // The prefilled text is set before this connection is made, so refresh() does not run before
  // errorLine_ and buttons_, which it uses, exist.
  connect(phone_, &QLineEdit::textChanged, this, [this] { refresh(); });
  fb->addWidget(phone_);
  fb->addWidget(fieldLabel(u"Notes"_s));
  notes_ = new QPlainTextEdit;
  notes_->setObjectName(u"regNotes"_s);
  notes_->setAccessibleName(u"Notes"_s);
  notes_->setPlaceholderText(u"e.g. Needs a lower bed"_s);
  notes_->setTabChangesFocus(true);
  notes_->setFixedHeight(72);
  limitLength(notes_, 1000, u"Notes"_s);
  fb->addWidget(notes_);
  box->addWidget(fields_);
  errorLine_ = new HtFormError;
  box->addWidget(errorLine_);
  buttons_ = new HtFormButtons(u"Register"_s, u"Cancel"_s);
  QPointer<RegisterForm> self(this);
  connect(buttons_, &HtFormButtons::saveClicked, this, [self] {
    if (self) self->save();
  });
  for (QLineEdit *f : {guardian_, phone_})
    connect(f, &QLineEdit::returnPressed, this, [self] {
      // Return saves only when the button could be pressed, which keeps the key and the button
      // under one rule.
      if (self && self->buttons_->saveButton()->isEnabled()) self->save();
    });
  box->addWidget(buttons_);
  draw();
}

// The session picked in the form wins over the one the candidate applied for. With neither,
// sessionOf() is given an empty id and its answer decides.
std::optional<Json> RegisterForm::year() const {
  const QString id = !sessionId_.isEmpty() ? sessionId_ : htTxt(htAt(candidate_.value_or(Json::object()), "academic_year_id"));
  return sessionOf(sessions_, id);
}

// The id comes from the session found, not from sessionId_, so the class filter and the saved body
// use the session the picker shows.
QString RegisterForm::yearId() const {
  const std::optional<Json> y = year();
  return y ? htTxt(htAt(*y, "id")) : QString();
}

std::vector<Json> RegisterForm::yearClasses() const {
  const QString id = yearId();
  std::vector<Json> mine;
  if (!id.isEmpty())
    for (const Json &c : classes_)
      if (htTxt(htAt(c, "academic_year_id")) == id) mine.push_back(c);
  // If no class carries this session's id, all classes are offered, so the picker does not end up
  // empty for a session whose classes are not marked with it.
  return classesInOrder(mine.empty() ? classes_ : mine);
}

// The chosen type is known by its label, so the first type with that label sets the fee. "Any"
// matches none and counts as 0.
double RegisterForm::roomFee() const {
  for (const SetupRoomType &t : types_)
    if (t.label == roomType_) return t.fee;
  return 0;
}

double RegisterForm::messFee() const {
  const std::optional<MealPlan> plan = findMealPlan(meals_, Json(ss(mealPlan_)));
  return plan ? plan->fee : 0;
}

// An empty string means the form can be saved. refresh() and save() both rely on this, so the
// button and the write follow the same test.
QString RegisterForm::problem() const {
  return registrationProblem(student_.has_value(), phone_->text().trimmed(), from_, year());
}

// A failed request is shown before any problem with the fields. Until a student is chosen the
// fields' problem is held back: a form just opened shows no complaint, though its button is
// already off.
QString RegisterForm::errorShown() const {
  if (error_) return *error_;
  return student_ ? problem() : QString();
}

QCoro::Task<void> RegisterForm::init() {
  QPointer<RegisterForm> self(this);
  std::exception_ptr failure;
  // Results wait in local lists, because the form may be gone after any of the waits; members are
  // written only after the check further down.
  std::vector<Json> years, classes, types, meals;
  Json preset;
  try {
    ApiClient &c = htApi(this);
    ErpApi erp(c);
    // QCoro tasks start when called, so these reads are all under way before the first is awaited,
    // and the sheet waits about as long as the slowest, not for their sum.
    auto y = erp.academicYears();
    auto k = erp.classes();
    auto t = erp.allPages(u"/api/erp/records/hostel-room-type"_s);
    auto m = erp.allPages(u"/api/erp/records/hostel-meal"_s);
    const QString studentId = htTxt(htAt(candidate_.value_or(Json::object()), "student_id"));
    std::optional<QCoro::Task<Json>> p;
    // The form works with a StudentRecord, while a candidate is a plain Json row, so the student
    // is read by id. If that read brings nothing, student_ stays empty and the class and student
    // pickers are shown.
    if (!studentId.isEmpty()) p.emplace(erp.student(studentId));
    // each list is kept as it arrives, so a later failure leaves the earlier ones usable
    years = co_await std::move(y);
    classes = co_await std::move(k);
    types = co_await std::move(t);
    meals = co_await std::move(m);
    if (p) preset = co_await std::move(*p);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  sessions_ = std::move(years);
  classes_ = std::move(classes);
  types_ = roomTypeChoices(types);
  meals_ = mealPlanChoices(meals);
  if (preset.is_object()) student_ = StudentRecord::fromJson(preset);
  // The form opens even after a failure, with what did arrive: if the classes fail, the sessions
  // are there, the later lists are empty and the message says why.
  if (failure) error_ = htErr(failure, u"Could not load the sessions and classes."_s);
  loading_ = false;
  draw();
}

// The class, its students and the wanted day belong to the old session and are dropped; a chosen
// student is kept. Clearing classId_ also makes pickClass() discard a class read still on its way.
void RegisterForm::setSession(const QString &id) {
  sessionId_ = id;
  classId_.clear();
  students_.reset();
  from_.clear();
  draw();
}

void RegisterForm::setStudent(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  draw();
}

void RegisterForm::setRoomType(const QString &label) {
  roomType_ = label;
  draw();
}

void RegisterForm::setMealPlan(const QString &name) {
  mealPlan_ = name;
  draw();
}

void RegisterForm::setWantedFrom(const QString &day) {
  from_ = day;
  draw();
}

// Draws twice: once at once, with the list emptied so the student picker says it is loading, and
// again when the students arrive.
QCoro::Task<void> RegisterForm::pickClass(QString classId) {
  classId_ = classId;
  students_.reset();
  draw();
  if (classId.isEmpty()) co_return;
  QPointer<RegisterForm> self(this);
  HtClassRead read = co_await htReadClass(this, classId);
  // an answer for a class the user has since left is dropped
  if (!self || self->classId_ != classId) co_return;
  students_ = htOffered(std::move(read), error_, [](const StudentRecord &st) { return st.status == u"active"; });
  draw();
}

// Limits the calendar to the session's dates, with 2000 and 2100 standing in for an end that is
// not known. Closing the calendar without a choice leaves the day as it was.
QCoro::Task<void> RegisterForm::pickDay() {
  QPointer<RegisterForm> self(this);
  const std::optional<Json> y = year();
  const QDate first = y ? parseIsoDate(isoDay(htAt(*y, "start_date"))).value_or(QDate()) : QDate();
  const QDate last = y ? parseIsoDate(isoDay(htAt(*y, "end_date"))).value_or(QDate()) : QDate();
  const QDate lo = first.isValid() ? first : QDate(2000, 1, 1);
  const QDate hi = last.isValid() ? last : QDate(2100, 1, 1);
  QDate initial = parseIsoDate(from_).value_or(first.isValid() ? first : Clock::today());
  // a session that ended before today: show its nearest day
  initial = std::clamp(initial, lo, std::max(lo, hi));
  DatePickArgs args = dateArgs(initial, lo, hi);
  const std::optional<QDate> day = co_await pickDate(this, std::move(args));
  if (self && day) self->setWantedFrom(htIsoDay(*day));
}

QCoro::Task<void> RegisterForm::findByName() {
  QPointer<RegisterForm> self(this);
  std::optional<StudentRecord> s = co_await transport::pickTransportStudent(this);
  if (self && s) self->setStudent(std::move(s));
}

// The light update used while typing: it touches only the error line and the buttons, so the
// pickers are not rebuilt at each key.
void RegisterForm::refresh() {
  errorLine_->setText(errorShown());
  buttons_->setState(problem().isEmpty(), saving_);
}

// Rebuilds the pickers from the members, so each setter only stores its value and calls this. It
// ends with refresh(), since a new choice can change whether the form can be saved.
void RegisterForm::draw() {
  clearLayout(topBox_);
  const bool ready = !loading_;
  fields_->setVisible(ready);
  errorLine_->setVisible(ready);
  buttons_->setVisible(ready);
  if (loading_) {
    auto *wait = new Note(u"Loading the sessions and classes…"_s);
    wait->setObjectName(u"registerLoading"_s);
    topBox_->addWidget(wait);
    return;
  }
  QPointer<RegisterForm> self(this);
  // every picker below is replaced by the redraw its own change starts: change after this turn
  const auto later = [self](auto f) {
    if (self) htLater(self, [self, f] { if (self) f(*self); });
  };
  const std::optional<Json> y = year();
  KvPicker *session = htSessionPicker(sessions_, y, [later](QString id) { later([id](RegisterForm &f) { f.setSession(id); }); });
  session->setObjectName(u"regSession"_s);
  topBox_->addWidget(session);

  if (!student_) {
    KvPicker *cls = htClassPicker(yearClasses(), classId_, [later](QString id) { later([id](RegisterForm &f) { f.pickClass(id); }); });
    cls->setObjectName(u"regClass"_s);
    topBox_->addWidget(cls);
    std::vector<Choice> students;
    if (students_)
      for (const StudentRecord &s : *students_)
        students.push_back({s.id, s.name() + u" · "_s + s.admissionNo});
    const QString emptyHint = classId_.isEmpty() ? u"Choose a class first"_s
                              : !students_      ? u"Loading students…"_s
                                                : u"No students in this class"_s;
    auto *pick = new KvPicker({.label = u"Student"_s,
                               .value = std::nullopt,
                               .choices = students,
                               .onChanged =
                                   [self, later](QString id) {
                                     // The list may have been emptied by a change of class or
                                     // session, in which case the choice is ignored. The record is
                                     // copied because students_ can be replaced before the later
                                     // turn runs.
                                     if (!self || !self->students_) return;
                                     for (const StudentRecord &s : *self->students_)
                                       if (s.id == id) {
                                         StudentRecord chosen = s;
                                         later([chosen](RegisterForm &f) { f.setStudent(chosen); });
                                         return;
                                       }
                                   },
                               .hint = u"Choose a student"_s,
                               .emptyHint = emptyHint,
                               .labelAbove = true});
    pick->setObjectName(u"regStudent"_s);
    topBox_->addWidget(pick);
    QPushButton *byName = textButton(u"Or find by name"_s, u"regFindByName"_s);
    byName->setIcon(kvIcon(KvIcon::search, Kv::brand));
    connect(byName, &QPushButton::clicked, this, [self] {
      if (self) self->findByName();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(byName);
    row->addStretch(1);
    topBox_->addLayout(row);
  } else {
    topBox_->addWidget(fieldLabel(u"Student"_s));
    auto *row = new QHBoxLayout;
    QLabel *chosen = plainLine(transport::studentChoice(*student_), nullptr, Kv::ink, 14, 700);
    chosen->setObjectName(u"regChosenStudent"_s);
    row->addWidget(chosen, 1);
    // A form opened for a candidate is about that student, so no change is offered.
    if (!candidate_) {
      QPushButton *change = textButton(u"Change"_s, u"regChangeStudent"_s);
      connect(change, &QPushButton::clicked, this, [later] { later([](RegisterForm &f) { f.setStudent(std::nullopt); }); });
      row->addWidget(change);
    }
    topBox_->addLayout(row);
  }

  std::vector<Choice> types{{QString(), u"Any"_s}};
  for (const SetupRoomType &t : types_) types.push_back({t.label, roomTypeOption(t)});
  auto *type = new KvPicker({.label = u"Room type wanted"_s,
                             .value = roomType_,
                             .choices = types,
                             .onChanged = [later](QString id) { later([id](RegisterForm &f) { f.setRoomType(id); }); },
                             .hint = u"Select…"_s,
                             .labelAbove = true});
  type->setObjectName(u"regRoomType"_s);
  topBox_->addWidget(type);
  if (types_.empty()) topBox_->addWidget(htGrey(u"No room types in Hostel Setup"_s));
  std::vector<Choice> meals{{QString(), u"No mess"_s}};
  for (const MealPlan &m : meals_) meals.push_back({m.name, m.name + u" · "_s + platformInr(m.fee) + u"/month"_s});
  auto *meal = new KvPicker({.label = u"Meal plan"_s,
                             .value = mealPlan_,
                             .choices = meals,
                             .onChanged = [later](QString id) { later([id](RegisterForm &f) { f.setMealPlan(id); }); },
                             .hint = u"Select…"_s,
                             .labelAbove = true});
  meal->setObjectName(u"regMealPlan"_s);
  topBox_->addWidget(meal);
  if (meals_.empty()) topBox_->addWidget(htGrey(u"No meal plans in Hostel Setup"_s));
  // With a room at 4500 and mess at 3000 this shows 7500; with "Any" and the same mess it shows 0
  // + 3000. The sum is only for the user and is not part of what save() sends.
  if (!roomType_.isEmpty() || !mealPlan_.isEmpty()) {
    const double room = roomFee(), mess = messFee();
    QLabel *fee = plainLine(u"Expected monthly fee: room "_s + htMoney(Json(room)) + u" + mess "_s + htMoney(Json(mess)) + u" = "_s +
                                htMoney(Json(room + mess)) + u". It is set when the bed is given."_s,
                            nullptr, Kv::ink, 13);
    fee->setObjectName(u"regExpectedFee"_s);
    fee->setStyleSheet(u"background: "_s + QColor::fromRgba(Kv::page).name() + u"; border-radius: 10px; padding: 10px;"_s);
    topBox_->addWidget(fee);
  }

  topBox_->addWidget(fieldLabel(u"Wanted from"_s));
  const QString first = y ? isoDay(htAt(*y, "start_date")) : QString();
  const QString last = y ? isoDay(htAt(*y, "end_date")) : QString();
  auto *dayRow = new QHBoxLayout;
  auto *day = new QPushButton(from_.isEmpty() ? u"Not set"_s : htDay(from_));
  day->setObjectName(u"regWantedFrom"_s);
  day->setProperty("kind", u"outlined"_s);
  day->setAccessibleName(u"Wanted from: "_s + day->text());
  if (from_.isEmpty()) day->setStyleSheet(u"color: "_s + QColor::fromRgba(Kv::muted).name() + u";"_s);
  connect(day, &QPushButton::clicked, this, [self] {
    if (self) self->pickDay();
  });
  dayRow->addWidget(day, 1);
  if (!from_.isEmpty()) {
    QToolButton *clear = iconButton(KvIcon::close, Kv::muted, u"Clear the date"_s, nullptr);
    clear->setObjectName(u"regClearWantedFrom"_s);
    connect(clear, &QToolButton::clicked, this, [later] { later([](RegisterForm &f) { f.setWantedFrom(QString()); }); });
    dayRow->addWidget(clear);
  } else {
    auto *icon = new QLabel;
    icon->setPixmap(kvKeyPixmap(u"calendar"_s, QColor::fromRgba(Kv::brand), 20, devicePixelRatioF()));
    dayRow->addWidget(icon);
  }
  topBox_->addLayout(dayRow);
  // The allowed days are shown only when both ends are known; the calendar itself still uses
  // whichever one there is.
  if (!first.isEmpty() && !last.isEmpty()) topBox_->addWidget(htGrey(htDay(first) + u" to "_s + htDay(last)));
  refresh();
}

QCoro::Task<void> RegisterForm::save() {
  // Tested here as well as on the button, so a call while a request is running sends nothing.
  // refresh() then shows the reason, if there is one to show.
  if (saving_ || !problem().isEmpty()) {
    refresh();
    co_return;
  }
  QPointer<RegisterForm> self(this);
  saving_ = true;
  error_.reset();
  refresh();
  // student_ is read with no test of its own: an empty problem() has to mean there is a student,
  // so registrationProblem() must go on reporting when there is none. The body is complete before
  // the wait, so later edits do not alter what is sent.
  const Json body = registrationBody(student_->id, yearId(), from_, roomType_, mealPlan_, guardian_->text(), phone_->text(),
                                     notes_->toPlainText());
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, htApi(this));
    reply = co_await writer.post(QString::fromLatin1(kRegistrationsPath), body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    // saving_ stays set on success, so a second registration cannot be sent while the sheet
    // closes. The name in the message comes from the server's reply.
    if (BottomSheet *sheet = BottomSheet::of(this)) sheet->finishWith(QString(htTxt(htAt(reply, "name")) + u" is registered for the hostel"_s));
    co_return;
  }
  // Everything the user chose and typed is still in place after a failure, and the form can be
  // sent again.
  saving_ = false;
  error_ = htErr(failure, u"Could not register the student"_s);
  refresh();
}

} // namespace kavrel::hostel
