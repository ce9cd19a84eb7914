/*
 * Shows the tutor directory, a tutor's profile with reviews, and the sheet that requests a
 * session. The directory reads profiles for the chosen mode and narrows them by search and subject
 * in memory; a tapped row opens the profile with its record. The profile draws that record at
 * once, then replaces it when the detail arrives, while the reviews load in their own panel.
 * Booking starts from the record held at that moment and ends in a confirmation inside the same
 * sheet. Requests are coroutines, so code that touches a widget after a wait first checks that it
 * still exists.
 */
#include "features/ai_assist/tutor_screens.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/platform_format.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/loading_panel.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "platform/dialog_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::ai_assist {

using academic::textAt;

namespace {

// Null when the widget has no app scope. The loaders turn that into an ApiError, while the detail
// read and the booking simply return, so each caller must test the result.
Session *sessionOfTutor(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  return scope ? scope->session : nullptr;
}

QLabel *note(const QString &text, QWidget *parent) {
  auto *l = plainLine(text, parent, Kv::muted, 13);
  l->setObjectName(u"tutorNote"_s);
  l->setAlignment(Qt::AlignCenter);
  l->setAttribute(Qt::WA_StyledBackground);
  l->setStyleSheet(u"background: white; border: 1px solid #E3EAF8; border-radius: 12px; padding: 16px;"_s);
  return l;
}

// Values and labels are matched by position: the index picked in the list of labels looks up the
// value to send. A new mode needs an entry at the same place in both lists. The empty first value
// stands for no restriction.
const QStringList modeValues{QString(), u"online"_s, u"in_person"_s, u"hybrid"_s};
const QStringList modeLabels{u"All modes"_s, u"Online"_s, u"In person"_s, u"Hybrid"_s};

} // namespace

// ---- directory -------------------------------------------------------------------------------

FindTutorScreen::FindTutorScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"findTutorScreen"_s);
  setRetry(u"Try again"_s);
  setHeader(new KvAppBar({.title = u"Find a tutor"_s, .actions = {refreshButton()}}, this));
  auto *bar = new QWidget(this);
  auto *col = new QVBoxLayout(bar);
  col->setContentsMargins(16, 10, 16, 4);
  col->setSpacing(8);
  // The callbacks hold a guarded pointer, which turns null if the screen is destroyed, and each
  // one tests it before use.
  QPointer self(this);
  auto *search = new PlatformSearch(u"Search by name or subject"_s, [self](QString t) {
    if (self) self->setSearch(t);
  }, bar);
  search->setObjectName(u"tutorSearch"_s);
  col->addWidget(search);
  filters_ = new QWidget(bar);
  // This layout is made once and kept; redrawFilters() empties and refills it, and casts it back
  // to QHBoxLayout to set the stretch.
  new QHBoxLayout(filters_);
  filters_->layout()->setContentsMargins(0, 0, 0, 0);
  col->addWidget(filters_);
  setToolbar(bar);
  auto *inner = new QWidget;
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(16, 8, 16, 24);
  column_->setSpacing(6);
  setContent(readableScroll(inner, 960));
  // Draws the filters before any data has arrived, so the mode can already be chosen. Until then
  // the subject list holds just "All subjects".
  redrawFilters();
}

// Only the mode takes part in the request; search text and subject are applied later to the rows
// held in tutors_. Without a session it throws, so the screen's loading gets a failure and not an
// empty list.
QCoro::Task<Json> FindTutorScreen::fetch() {
  Session *session = sessionOfTutor(this);
  if (!session) throw ApiError(0, ApiError::noAnswer);
  // A fresh read goes through the client's fresh() variant, any other through the client as it is.
  TutoringApi tutoring(freshRead() ? session->api.client.fresh() : session->api.client);
  const std::vector<Json> rows = co_await tutoring.profiles(mode_);
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  co_return out;
}

// Replaces the held list, skipping entries that are not objects, then settles the subject before
// drawing. The filters and rows both depend on tutors_ and subject_, so they are redrawn last.
void FindTutorScreen::present(const Json &data) {
  tutors_.clear();
  for (const Json &t : academic::listOr(data))
    if (t.is_object()) tutors_.push_back(t);
  // a subject the new list does not offer would hide every row behind "All subjects"
  if (!subjectFilterChoices(tutors_).contains(subject_)) subject_.clear();
  redrawFilters();
  redraw();
}

void FindTutorScreen::setSearch(const QString &text) {
  search_ = text;
  // The text is kept in every state, but rows are redrawn only when a list or the empty message is
  // up. redraw() switches the screen to one of those two, which would otherwise replace a loading
  // or failure display. A text typed while loading takes effect when present() draws.
  if (state() == State::filled || state() == State::empty) redraw();
}

void FindTutorScreen::setSubject(const QString &subject) {
  subject_ = subject;
  redrawFilters();
  redraw();
}

// A new mode needs a new request, unlike a new subject, which only filters what is held. Choosing
// the current mode again returns early and causes no read.
void FindTutorScreen::setMode(const QString &mode) {
  if (mode == mode_) return;
  mode_ = mode;
  redrawFilters();
  reload();
}

void FindTutorScreen::redrawFilters() {
  clearLayout(filters_->layout());
  QPointer self(this);
  const QStringList subjects = subjectFilterChoices(tutors_);
  QStringList labels;
  for (const QString &s : subjects) labels << (s.isEmpty() ? u"All subjects"_s : s);
  // Index 0 is the blank "all" value, so only a position above 0 shows a subject's own name.
  const int chosen = subjects.indexOf(subject_);
  // The list is captured by value, so an index always refers to the choices this control was built
  // with, even after tutors_ has changed.
  auto *subject = new PlatformSelect(chosen > 0 ? subject_ : u"All subjects"_s, labels, chosen, [self, subjects](int i) {
    if (self && i >= 0 && i < subjects.size()) self->setSubject(subjects[i]);
  }, filters_);
  subject->setObjectName(u"subjectFilter"_s);
  subject->setAccessibleName(u"Subject"_s);
  const int mode = int(modeValues.indexOf(mode_));
  auto *modes = new PlatformSelect(modeLabels.value(mode), modeLabels, mode, [self](int i) {
    if (self && i >= 0 && i < modeValues.size()) self->setMode(modeValues[i]);
  }, filters_);
  modes->setObjectName(u"modeFilter"_s);
  modes->setAccessibleName(u"Mode"_s);
  filters_->layout()->addWidget(subject);
  filters_->layout()->addWidget(modes);
  // Equal stretch gives both filters the same share of the width.
  static_cast<QHBoxLayout *>(filters_->layout())->setStretch(0, 1);
  static_cast<QHBoxLayout *>(filters_->layout())->setStretch(1, 1);
}

void FindTutorScreen::redraw() {
  clearLayout(column_);
  QWidget *host = column_->parentWidget();
  const std::vector<Json> rows = visible();
  if (rows.empty()) {
    // An empty result has two wordings. With any search, mode or subject set it says nothing
    // matches; with none set, that no tutor has registered. The mode counts too, although it was
    // applied by the request and not here.
    const bool narrowed = !search_.isEmpty() || !mode_.isEmpty() || !subject_.isEmpty();
    showEmpty({.text = narrowed ? u"No tutor matches that search."_s
                                : u"No tutor has registered on the platform yet. They appear here as soon as one does."_s,
               .icon = KvIcon::school});
    return;
  }
  // The empty message may still be up from an earlier draw, so the content is brought back before
  // rows are added.
  showContent();
  QPointer self(this);
  for (const Json &t : rows) {
    // Each row keeps its own copy of the record, so a tap still works on the right tutor after a
    // reload has replaced the list.
    auto *row = new PlatformRow({.icon = KvIcon::school, .title = textAt(t, "display_name"), .subtitle = tutorLine(t),
                                 .trailing = platformFigure(tutorRateFigure(t), host), .onTap = [self, t] {
                                   if (self) showTutorProfile(self, t);
                                 }},
                                host);
    row->setObjectName(u"tutorRow"_s);
    column_->addWidget(row);
  }
  // The stretch takes up spare height, which keeps a short list at the top.
  column_->addStretch(1);
}

// ---- profile ---------------------------------------------------------------------------------

TutorProfileSheet::TutorProfileSheet(Json tutor, QWidget *parent) : BottomSheet(parent, 1.0), tutor_(std::move(tutor)) {
  setObjectName(u"tutorProfileSheet"_s);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *inner = new QWidget(scroll);
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(20, 14, 20, 20);
  col->setSpacing(10);
  // The facts have a layout of their own, so draw() can clear and rebuild them without touching
  // the reviews below.
  facts_ = new QVBoxLayout;
  facts_->setSpacing(8);
  col->addLayout(facts_);
  reviewsHeading_ = plainLine(u"REVIEWS"_s, inner, Kv::secondary, 12, 700);
  reviewsHeading_->setObjectName(u"reviewsHeading"_s);
  col->addWidget(reviewsHeading_);
  // Reviews load in a separate panel, so their failure shows a sentence there and leaves the facts
  // and the booking button usable. The panel sits inside this sheet, which is why its callbacks
  // can use the sheet directly.
  reviews_ = new LoadingPanel([this] { return fetchReviews(); },
                              [this](LoadingPanel &p, const Json &items) {
                                // Old rows go first; otherwise a second load would add its reviews
                                // below those already shown.
                                clearLayout(reviewRows_);
                                // The heading counts the loaded reviews: three give "REVIEWS (3)",
                                // none gives the plain word.
                                reviewsHeading_->setText(items.empty() ? u"REVIEWS"_s
                                                                       : u"REVIEWS ("_s + QString::number(items.size()) + u")"_s);
                                if (items.empty()) {
                                  p.showEmpty({.text = u"No reviews yet. Be the first to book and rate this tutor."_s, .icon = std::nullopt});
                                  return;
                                }
                                QWidget *host = reviewRows_->parentWidget();
                                for (const Json &r : items) {
                                  auto *box = new QWidget(host);
                                  auto *rc = new QVBoxLayout(box);
                                  auto *line = new QHBoxLayout;
                                  auto *stars = plainLine(reviewStars(r), box, Kv::warnText, 14, 700);
                                  stars->setObjectName(u"reviewStars"_s);
                                  line->addWidget(stars, 1);
                                  line->addWidget(plainLine(platformShortDate(textAt(r, "created_at")), box, Kv::muted, 12));
                                  rc->addLayout(line);
                                  if (const QString c = textAt(r, "comment"); !c.isEmpty()) rc->addWidget(plainLine(c, box, Kv::ink, 13));
                                  box->setObjectName(u"review"_s);
                                  box->setAttribute(Qt::WA_StyledBackground);
                                  // The selector by object name keeps the border on the box
                                  // itself; a bare rule would also be inherited by the labels
                                  // inside.
                                  box->setStyleSheet(u"#review { border: 1px solid #E3EAF8; border-radius: 10px; }"_s);
                                  reviewRows_->addWidget(box);
                                }
                              },
                              inner);
  reviews_->setFailureSentence(u"Couldn't load reviews just now."_s);
  reviews_->setRetry(QString(), RetryShape::none);
  reviews_->setRefreshable(false);
  auto *rows = new QWidget(reviews_);
  reviewRows_ = new QVBoxLayout(rows);
  reviewRows_->setContentsMargins(0, 0, 0, 0);
  reviews_->setContent(rows);
  col->addWidget(reviews_);
  col->addStretch(1);
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  // Shows the directory's record straight away, without waiting for the detail request.
  draw();
}

// The detail and the reviews are read side by side; a detail that fails leaves the directory's record.
QCoro::Task<void> TutorProfileSheet::loadDetail() {
  Session *session = sessionOfTutor(this);
  if (!session) co_return;
  QPointer self(this);
  const QString path = u"/api/tutoring/profiles/"_s + encodeComponent(textAt(tutor_, "id"));
  std::optional<Json> detail;
  try {
    detail = co_await session->api.client.get(path);
  } catch (...) {
  }
  // The sheet may have been closed and deleted during the wait, so this test must come before any
  // member is touched. A failed request or a reply that is not an object also ends here.
  if (!self || !detail || !detail->is_object()) co_return;
  // The whole record is replaced, not merged, and a booking opened from now on starts from the new
  // one.
  tutor_ = *detail;
  draw();
}

// The request asks for at most 100 reviews, so the number in the heading is what was loaded and
// not necessarily the tutor's total. Errors are left to pass to the panel, which shows its failure
// sentence.
QCoro::Task<Json> TutorProfileSheet::fetchReviews() {
  Session *session = sessionOfTutor(this);
  if (!session) throw ApiError(0, ApiError::noAnswer);
  const QString path = u"/api/tutoring/profiles/"_s + encodeComponent(textAt(tutor_, "id")) + u"/reviews?limit=100"_s;
  const Json reply = co_await session->api.client.get(path);
  Json out = Json::array();
  for (const Json &r : ApiClient::items(reply)) out.push_back(r);
  co_return out;
}

// Runs once from the constructor and again when the detail arrives, so it clears the earlier
// widgets first. Headline, bio and subjects are added only when present, which leaves no gaps for
// a sparse profile.
void TutorProfileSheet::draw() {
  clearLayout(facts_);
  QWidget *host = reviewsHeading_->parentWidget();
  auto *name = new QLabel(textAt(tutor_, "display_name", u"Tutor"_s), host);
  name->setObjectName(u"tutorName"_s);
  name->setTextFormat(Qt::PlainText);
  name->setWordWrap(true);
  applyHead(name, Kv::head(19));
  facts_->addWidget(name);
  if (const QString h = textAt(tutor_, "headline"); !h.isEmpty()) facts_->addWidget(plainLine(h, host, Kv::secondary, 14));
  auto *factBox = new QWidget(host);
  factBox->setObjectName(u"tutorFacts"_s);
  auto *flow = new FlowLayout(factBox, 10);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const QString &f : tutorFacts(tutor_)) flow->addWidget(plainLine(f, factBox, Kv::ink, 13, 500));
  facts_->addWidget(factBox);
  if (const QString bio = textAt(tutor_, "bio"); !bio.isEmpty()) facts_->addWidget(plainLine(bio, host, Kv::ink, 13.5));
  if (const QStringList subjects = tutorSubjects(tutor_); !subjects.isEmpty()) {
    auto *chips = new QWidget(host);
    auto *cf = new FlowLayout(chips, 6);
    cf->setContentsMargins(0, 0, 0, 0);
    for (const QString &s : subjects) cf->addWidget(new KvChip(s, KvTone::brand, chips));
    facts_->addWidget(chips);
  }
  auto *bookButton = new QPushButton(u"Book a session"_s, host);
  bookButton->setObjectName(u"bookSession"_s);
  bookButton->setProperty("kind", u"filled"_s);
  bookButton->setIcon(kvKeyIcon(u"calendar"_s, Qt::white));
  connect(bookButton, &QPushButton::clicked, this, [this] { book(); });
  facts_->addWidget(bookButton);
}

// open() returns at once and the profile stays open beneath. The booking sheet takes its own copy
// of the record, so a detail that arrives later does not change a form being filled in; it deletes
// itself on closing.
void TutorProfileSheet::book() {
  auto *sheet = new BookSessionSheet(tutor_, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
}

// Both reads are started before the sheet opens and neither is awaited, so the sheet appears at
// once and fills in as answers come. The coroutine then waits for it to close.
QCoro::Task<void> showTutorProfile(QWidget *context, Json tutor) {
  // The context is the sheet's parent and may be destroyed while the sheet is open, taking the
  // sheet with it. The guarded pointer then reads null and the deletion at the end is skipped.
  QPointer<TutorProfileSheet> sheet = new TutorProfileSheet(std::move(tutor), context);
  sheet->reviews()->reload();
  sheet->loadDetail();
  co_await openAndWait(sheet);
  if (sheet) sheet->deleteLater();
}

// ---- booking ---------------------------------------------------------------------------------

BookSessionSheet::BookSessionSheet(Json tutor, QWidget *parent)
    : BottomSheet(parent), tutor_(std::move(tutor)), subjects_(tutorSubjects(tutor_)),
      subject_(subjects_.isEmpty() ? QString() : subjects_.first()), when_(defaultBookingTime(Clock::now())), mode_(startingMode(tutor_)) {
  // The initialisers read the member tutor_ and not the parameter, which has already been moved
  // from. Subject, mode and time therefore have starting values before any control is built.
  setObjectName(u"bookSessionSheet"_s);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(20, 14, 20, 16);
  form_ = new QWidget(body());
  auto *col = new QVBoxLayout(form_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto *title = new QLabel(u"Book a session"_s, form_);
  title->setTextFormat(Qt::PlainText);
  applyHead(title, Kv::head(19));
  col->addWidget(title);
  col->addWidget(plainLine(textAt(tutor_, "display_name"), form_, Kv::muted, 13));
  QPointer self(this);
  // A tutor with listed subjects offers a choice starting at the first. Otherwise a text field is
  // made, and typedSubject_ is set in that case only.
  if (!subjects_.isEmpty()) {
    auto *pick = new KvChoice({.label = u"Subject"_s, .value = subject_, .options = subjects_, .onChanged = [self](QString v) {
                                 if (self) self->setSubject(v);
                               }, .labelAbove = true},
                              form_);
    pick->setObjectName(u"bookSubject"_s);
    col->addWidget(pick);
  } else {
    typedSubject_ = new QLineEdit(form_);
    typedSubject_->setObjectName(u"typedSubject"_s);
    limitLength(typedSubject_, 120);
    // Each edit runs refresh(), because the send button depends on whether the typed subject is
    // empty.
    connect(typedSubject_, &QLineEdit::textEdited, this, [this] { refresh(); });
    col->addWidget(new FieldLabel(u"Subject"_s, typedSubject_, form_));
  }
  whenField_ = new PlatformTapField(QString(), [self] {
    if (self) self->pickWhen();
  }, KvIcon::document, form_);
  whenField_->setObjectName(u"bookWhen"_s);
  col->addWidget(new FieldLabel(u"Date & time"_s, whenField_, form_));
  pastLine_ = plainLine(u"Pick a time in the future."_s, form_, Kv::danger, 12.5, 600);
  pastLine_->setObjectName(u"pastTime"_s);
  col->addWidget(pastLine_);
  const QStringList durations{u"30 minutes"_s, u"45 minutes"_s, u"60 minutes"_s, u"90 minutes"_s, u"120 minutes"_s};
  auto *duration = new KvChoice({.label = u"Duration"_s, .value = u"60 minutes"_s, .options = durations, .onChanged = [self](QString v) {
                                   // The minutes are taken from the label itself: "90 minutes"
                                   // gives the first word "90" and so 90. A new duration must
                                   // therefore begin with its number and a space.
                                   if (self) self->setDuration(v.section(u' ', 0, 0).toInt());
                                 }, .labelAbove = true},
                                form_);
  duration->setObjectName(u"bookDuration"_s);
  col->addWidget(duration);
  auto *mode = new KvChoice({.label = u"Mode"_s, .value = mode_ == u"online" ? u"Online"_s : u"In person"_s,
                             .options = {u"Online"_s, u"In person"_s}, .onChanged = [self](QString v) {
                               if (self) self->setMode(v == u"Online" ? u"online"_s : u"in_person"_s);
                             }, .labelAbove = true},
                            form_);
  mode->setObjectName(u"bookMode"_s);
  col->addWidget(mode);
  modeNote_ = plainLine(QString(), form_, Kv::warnText, 12.5);
  modeNote_->setObjectName(u"modeNote"_s);
  col->addWidget(modeNote_);
  notes_ = new QPlainTextEdit(form_);
  notes_->setObjectName(u"bookNotes"_s);
  notes_->setTabChangesFocus(true);
  // Three text lines high plus 16 pixels, following the field's font.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 16);
  col->addWidget(new FieldLabel(u"Notes (optional)"_s, notes_, form_));
  errorLine_ = plainLine(QString(), form_, Kv::danger, 13, 600);
  errorLine_->setObjectName(u"bookError"_s);
  col->addWidget(errorLine_);
  sendButton_ = new QPushButton(u"Send request"_s, form_);
  sendButton_->setObjectName(u"sendRequest"_s);
  sendButton_->setProperty("kind", u"filled"_s);
  connect(sendButton_, &QPushButton::clicked, this, [self] {
    if (self) self->send();
  });
  col->addWidget(sendButton_);
  outer->addWidget(form_);
  // The time field, mode note, error line and button are built without their final text or state;
  // this call sets them.
  refresh();
}

// The one source for the subject, whichever control is in use. Typed text is trimmed, so spaces
// alone count as empty and block sending.
QString BookSessionSheet::subjectValue() const {
  return subjects_.isEmpty() ? (typedSubject_ ? typedSubject_->text().trimmed() : QString()) : subject_;
}

// The time must lie strictly after now. The answer can change while the sheet just stays open,
// which is why send() asks again and does not rely on the button's last state.
bool BookSessionSheet::canSend() const { return !sending_ && !subjectValue().isEmpty() && when_ > Clock::now(); }

void BookSessionSheet::setWhen(const QDateTime &when) {
  when_ = when;
  refresh();
}
void BookSessionSheet::setSubject(const QString &s) {
  subject_ = s;
  refresh();
}
void BookSessionSheet::setDuration(int minutes) {
  duration_ = minutes;
  refresh();
}
void BookSessionSheet::setMode(const QString &mode) {
  mode_ = mode;
  refresh();
}

// Brings the widgets in line with the fields. The setters change their field and call this, so
// code that alters the time, mode, error or sending state must do the same or the sheet shows old
// values.
void BookSessionSheet::refresh() {
  whenField_->setText(platformShortDate(when_.date().toString(Qt::ISODate)) + u' ' + QString::number(when_.date().year()) + u" · "_s +
                      QLocale().toString(when_.time(), QLocale::ShortFormat));
  pastLine_->setVisible(!(when_ > Clock::now()));
  const QString tutorMode = textAt(tutor_, "mode");
  // A hybrid tutor never gets the note. A tutor listed as "online" gets it when "in_person" is
  // chosen, and sending stays possible since the note does not enter canSend().
  const bool differs = tutorMode != u"hybrid" && tutorMode != mode_;
  modeNote_->setText(u"This tutor lists "_s + platformTitleCase(tutorMode) + u" sessions — they may decline another mode."_s);
  modeNote_->setVisible(differs);
  errorLine_->setText(error_.value_or(QString()));
  errorLine_->setVisible(error_.has_value());
  sendButton_->setText(sending_ ? u"Sending…"_s : u"Send request"_s);
  sendButton_->setEnabled(canSend());
}

// Asks for the day, then the time, and stores them together; cancelling either dialog leaves the
// earlier value whole. Days run from today to 365 days ahead. An hour already past today can still
// be picked, and then the red line shows and the button is off.
QCoro::Task<void> BookSessionSheet::pickWhen() {
  QPointer self(this);
  const QDate today = Clock::today();
  DatePickArgs args = dateArgs(when_.date(), today, today.addDays(365));
  const std::optional<QDate> day = co_await pickDate(this, std::move(args));
  if (!self || !day) co_return;
  const std::optional<QTime> time = co_await pickTime(this, QTime(when_.time().hour(), when_.time().minute()));
  if (!self || !time) co_return;
  setWhen(QDateTime(*day, QTime(time->hour(), time->minute())));
}

QCoro::Task<void> BookSessionSheet::send() {
  if (!canSend()) co_return;
  Session *session = sessionOfTutor(this);
  if (!session) co_return;
  // Set before the first wait, so a second click while the request is under way stops at
  // canSend(). The old error is cleared at the same time.
  sending_ = true;
  error_.reset();
  refresh();
  QPointer self(this);
  std::optional<QString> studentId;
  try {
    // The profile only serves to add a student id. If the read fails or holds no id, the booking
    // goes on and the body leaves the field out.
    const Json me = co_await session->api.erp.myStudentProfile();
    if (const Json &st = academic::member(me, "student"); st.is_object())
      if (const QString id = textAt(st, "id"); !id.isEmpty()) studentId = id;
  } catch (...) {
  }
  if (!self) co_return;
  const Json body = bookingBody({textAt(tutor_, "id"), subjectValue(), when_, duration_, mode_, studentId, notes_->toPlainText()});
  std::optional<Json> got;
  std::optional<QString> failure;
  try {
    const Json reply = co_await TutoringApi(once(this, session->api.client)).book(body);
    got = reply;
  } catch (const ApiError &e) {
    // An ApiError brings its own message, which is shown as it is; any other exception gets the
    // general sentence.
    failure = e.message;
  } catch (...) {
    failure = u"Could not send the request."_s;
  }
  if (!self) co_return;
  if (failure) error_ = failure;
  // Cleared on success and failure alike. After a failure refresh() then shows the error and
  // enables the button again, with everything entered still in place.
  sending_ = false;
  if (got) {
    // showSent() reads reply_ without testing it, so it has to be set first.
    reply_ = got;
    showSent();
    co_return;
  }
  refresh();
}

void BookSessionSheet::showSent() {
  // The form is hidden and not deleted, because subjectValue() below may still read the typed
  // subject from a field inside it.
  form_->hide();
  auto *sent = new QWidget(body());
  sent->setObjectName(u"requestSent"_s);
  auto *col = new QVBoxLayout(sent);
  col->setContentsMargins(0, 0, 0, 0);
  auto *title = new QLabel(u"Request sent"_s, sent);
  title->setTextFormat(Qt::PlainText);
  applyHead(title, Kv::head(19));
  col->addWidget(title);
  const Json &r = *reply_;
  // The service's answer comes first and the sheet's own value is the fallback, so the
  // confirmation shows what was recorded if the reply says so.
  const QString subject = textAt(r, "subject", subjectValue());
  const QString at = platformShortDate(textAt(r, "scheduled_at").left(10));
  const QString minutes = textAt(r, "duration_mins", QString::number(duration_));
  col->addWidget(plainLine(subject + u" · "_s + at + u" · "_s + minutes + u" min"_s, sent, Kv::ink, 14));
  col->addWidget(plainLine(textAt(tutor_, "display_name", u"The tutor"_s) + u" will accept or decline it."_s, sent, Kv::secondary, 13));
  auto *done = new QPushButton(u"Done"_s, sent);
  done->setObjectName(u"bookDone"_s);
  done->setProperty("kind", u"filled"_s);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  col->addWidget(done);
  body()->layout()->addWidget(sent);
  sent->show();
  // The send button has just been hidden with the form, so focus moves to "Done" and the keyboard
  // can close the sheet.
  done->setFocus();
}

} // namespace kavrel::ai_assist
