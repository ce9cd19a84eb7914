/*
 * Lists a college's IQAC meetings as cards and records, changes or removes them through one sheet.
 * The screen reads the rows in fetch and rebuilds its cards in present; a card's buttons pass a
 * copy of its row to edit or remove, and the bottom button passes null to start a new record. In
 * the sheet every change to the title or attendance runs recheck, which asks firstProblem whether
 * saving is allowed, and submit sends what saveBody gathers. readAttendees serves the banner, the
 * check and the saved body, so the three agree on what was typed.
 */
#include "features/college/quality_screens.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;
using college_core::saveSheetRow;

namespace {

// Indexes here match the sheet's labels and text boxes and the captions on the cards, so a change
// of order must be made in all of them.
const char *const kTextKeys[] = {"agenda", "minutes", "actions"};

// Tab moves to the next field instead of typing a tab, so the keyboard can leave the box. The
// height is fixed at three text lines plus 16 pixels: with a line spacing of 17 that is 67.
QPlainTextEdit *notesBox(const QString &label, const QString &text, QWidget *parent) {
  auto *e = new QPlainTextEdit(text, parent);
  e->setAccessibleName(label);
  e->setTabChangesFocus(true);
  e->setFixedHeight(e->fontMetrics().lineSpacing() * 3 + 16);
  return e;
}

} // namespace

// A blank field and a refused one both give a null value; only the problem sentence tells them
// apart. "45" gives 45 and no sentence, "-3" gives null and the sentence about negatives.
AttendeesRead readAttendees(const QString &typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return {Json(), {}};
  // a head count: never below nought
  const BoundedNumber n = readBounded(t, u"Attended"_s, countRule());
  if (n.ok() && n.whole()) return {Json(*n.whole()), {}};
  if (n.fault == NumberFault::negative || n.fault == NumberFault::belowMin) return {Json(), u"Attended cannot be negative."_s};
  if (n.fault == NumberFault::aboveMax) return {Json(), n.problem.value_or(QString())};
  return {Json(), u"Attended must be a whole number."_s};
}

// The heading is read from the parameter before it is moved into m_, because the base class is
// initialised ahead of the members. A null meeting takes the heading for a new record.
MeetingSheet::MeetingSheet(Json meeting, QWidget *parent)
    : CollegeSheet(meeting.is_object() ? str(at(meeting, "title")) : u"Record an IQAC meeting"_s, u"Save"_s, parent), m_(std::move(meeting)) {
  setObjectName(u"meetingSheet"_s);
  setFailureInSheet(true);
  // A new meeting, or one stored without a day, starts on today's date.
  heldOn_ = strOrNull(at(m_, "held_on")).value_or(isoDate(QDate::currentDate()));
  QPointer<MeetingSheet> self(this);
  // An empty day from the box is ignored, so the last chosen day stays in heldOn_ and is what gets
  // saved.
  addWidget(college_core::dayBox(u"Held on"_s, heldOn_, [self](QString day) {
    if (self && !day.isEmpty()) self->setHeldOn(day);
  }));
  title_ = addTextField(u"title"_s, u"Title"_s, str(at(m_, "title")));
  title_->setObjectName(u"meetingTitle"_s);
  title_->setPlaceholderText(u"IQAC meeting 2 of 2026-27"_s);
  limitLength(title_, 200);
  attendees_ = addTextField(u"attendees"_s, u"Attended"_s, str(at(m_, "attendees")));
  attendees_->setObjectName(u"meetingAttendees"_s);
  attendees_->setInputMethodHints(Qt::ImhDigitsOnly);
  const QString labels[] = {u"Agenda"_s, u"Minutes"_s, u"Actions decided"_s};
  for (int i = 0; i < 3; ++i) {
    addWidget(plainLine(labels[i], body(), Kv::secondary, 12, 600));
    texts_[i] = notesBox(labels[i], str(at(m_, kTextKeys[i])), body());
    texts_[i]->setObjectName(u"meeting_"_s + QString::fromLatin1(kTextKeys[i]));
    addWidget(texts_[i]);
  }
  banner_ = banner({}, tone::red, body());
  banner_->setObjectName(u"attendeesBanner"_s);
  addWidget(banner_);
  connect(title_, &QLineEdit::textChanged, this, [this] { recheck(); });
  connect(attendees_, &QLineEdit::textChanged, this, [this] { recheck(); });
  // The fields were filled before the signals were connected, so this first run sets the button
  // and banner. A new sheet has no title and therefore opens with saving disabled.
  recheck();
}

// The banner speaks only of the attendance; a short title shows here just as a disabled button.
void MeetingSheet::recheck() {
  const AttendeesRead a = readAttendees(attendees_->text());
  banner_->setText(a.problem);
  banner_->setVisible(!a.problem.isEmpty());
  submitButton()->setEnabled(!firstProblem(Json()));
}

// Blank notes are sent as null, while other notes go out exactly as typed, outer spaces and line
// breaks included. Only the title is trimmed.
Json MeetingSheet::saveBody() const {
  Json body = Json::object();
  body["held_on"] = ss(heldOn_);
  body["title"] = ss(title_->text().trimmed());
  for (int i = 0; i < 3; ++i) {
    const QString t = texts_[i]->toPlainText();
    body[kTextKeys[i]] = t.trimmed().isEmpty() ? Json() : Json(ss(t));
  }
  body["attendees"] = readAttendees(attendees_->text()).value;
  return body;
}

// The length is counted after trimming, so " QA " counts as 2 and is refused. The title is checked
// first, and its sentence hides an attendance problem until it is put right.
std::optional<QString> MeetingSheet::firstProblem(const Json &) const {
  if (title_->text().trimmed().size() < 3) return u"Title needs at least 3 characters"_s;
  if (const AttendeesRead a = readAttendees(attendees_->text()); !a.problem.isEmpty()) return a.problem;
  return std::nullopt;
}

QCoro::Task<void> MeetingSheet::submit(Json) {
  QPointer self(this);
  // The body and id are taken before the wait, so nothing is read from the sheet's fields after
  // it.
  const Json body = saveBody();
  const QString id = str(at(m_, "id"));
  co_await saveSheetRow(*this, u"/api/erp/college/iqac/meetings"_s, u"/api/erp/college/iqac/meetings/"_s, id, body);
  // The sheet may have been destroyed while the save was under way, and finishWith would then run
  // on a dead object.
  if (!self) co_return;
  finishWith(id.isEmpty() ? u"Meeting recorded"_s : u"Meeting saved"_s);
}

IqacMeetingsScreen::IqacMeetingsScreen(QWidget *parent) : CollegePage(u"IQAC Meetings"_s, parent) {
  setObjectName(u"iqacMeetingsScreen"_s);
  setLoadingText(u"Loading the meetings"_s);
  choices()->addWidget(lede(u"The Internal Quality Assurance Cell's meetings, their minutes and the actions decided."_s));
  QPointer<IqacMeetingsScreen> self(this);
  // Null is what makes the sheet open blank.
  bottomAction(u"plus"_s, u"Record a meeting"_s, u"recordMeeting"_s, [self] {
    if (self) self->edit(Json());
  });
}

QCoro::Task<Json> IqacMeetingsScreen::fetch() {
  return readRows(u"/api/erp/college/iqac/meetings"_s, u"Could not load the meetings."_s);
}

void IqacMeetingsScreen::present(const Json &data) {
  // This runs again after each reload, so the earlier cards have to go before new ones are added.
  clearLayout(body());
  const std::vector<Json> rows = rowsOf(data);
  if (rows.empty()) {
    showEmpty({.text = u"No meetings recorded yet."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  QPointer<IqacMeetingsScreen> self(this);
  for (const Json &m : rows) {
    QVBoxLayout *box = nullptr;
    QWidget *c = college_core::card({}, &box);
    c->setObjectName(u"meetingCard"_s);
    auto *line = new QHBoxLayout;
    const QString heading = fmtDay(at(m, "held_on")) + u" · "_s + str(at(m, "title"));
    line->addWidget(strong(heading), 1);
    const auto iconButton = [&](const QString &tip, QIcon icon, std::function<void()> press) {
      auto *b = new QToolButton;
      b->setIcon(icon);
      b->setIconSize({20, 20});
      b->setAutoRaise(true);
      b->setToolTip(tip);
      // The heading is part of the spoken name because every card has the same two buttons.
      b->setAccessibleName(tip + u" "_s + heading);
      // The guard and the action are captured by value: the click comes long after this function's
      // locals are gone.
      connect(b, &QToolButton::clicked, this, [self, press] {
        if (self) press();
      });
      line->addWidget(b, 0, Qt::AlignTop);
    };
    // The loop's reference ends with the rows, so each button keeps its own copy of the meeting.
    const Json copy = m;
    iconButton(u"Edit"_s, kvKeyIcon(u"edit"_s, kvColor(Kv::secondary)), [this, copy] { edit(copy); });
    iconButton(u"Remove"_s, kvIcon(KvIcon::trash, opaque(0xE11D48), 20), [this, copy] { remove(copy); });
    box->addLayout(line);
    const QString captions[] = {u"AGENDA"_s, u"MINUTES"_s, u"ACTIONS DECIDED"_s};
    for (int i = 0; i < 3; ++i) {
      QLabel *cap = plainLine(captions[i], nullptr, opaque(0x6B7690), 11, 700);
      QFont f = cap->font();
      f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
      cap->setFont(f);
      box->addWidget(cap);
      const QString t = str(at(m, kTextKeys[i]));
      box->addWidget(plainLine(t.trimmed().isEmpty() ? u"—"_s : t, nullptr, Kv::ink, 13));
    }
    // Tests for null and not for zero, so a recorded attendance of 0 is still shown.
    if (!at(m, "attendees").is_null()) box->addWidget(faint(str(at(m, "attendees")) + u" attended"_s));
    body()->addWidget(c);
  }
}

QCoro::Task<void> IqacMeetingsScreen::edit(Json meeting) { co_await runSheet(new MeetingSheet(std::move(meeting), this)); }

// The meeting is taken by value because the coroutine outlives the click that started it. The
// screen is checked after each of the first two waits, since it can be closed during either.
QCoro::Task<void> IqacMeetingsScreen::remove(Json meeting) {
  QPointer<IqacMeetingsScreen> self(this);
  const bool yes = co_await confirmAction(this, u"The record of "_s + str(at(meeting, "title")) + u" ("_s + fmtDay(at(meeting, "held_on")) + u") will be removed."_s, u"Remove this meeting"_s);
  if (!yes || !self) co_return;
  const std::optional<Json> done =
      co_await sendWrite("DELETE", u"/api/erp/college/iqac/meetings/"_s + encodeComponent(str(at(meeting, "id"))), Json(), u"Could not remove it"_s);
  if (!self) co_return;
  if (done) showSnack(this, u"Meeting removed"_s);
  // Reloads whether or not the removal succeeded, so the list shows what the server now holds.
  co_await reload();
}

} // namespace kavrel::college_extras
