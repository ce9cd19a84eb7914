/*
 * Shows a teacher's parent-teacher meetings as cards under four filter tiles and carries out what
 * can be done with them: booking, editing, confirming, declining, completing, cancelling and
 * joining. A load runs fetch(), which returns the meetings and leaves school hours, sections and
 * pupils in the record behind read_; present() copies these into the screen's fields and redraw()
 * rebuilds the column from them. Status changes pass through change(), which writes and then
 * reloads. The work is done in coroutines that may still be waiting when the screen is destroyed,
 * so they hold it by QPointer and check it again after a wait before touching it.
 */
#include "features/teacher/teacher_meetings_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "core/net/shared_task.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/filter_tiles.h"
#include "features/teacher/ptm_schedule_sheet.h"
#include "features/teacher/teacher_desk_rules.h"
#include "platform/dialog_wait.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace kavrel::teacher {

namespace {

// An empty status counts as scheduled, so the chip never comes out blank.
QString statusOf(const Json &m) {
  const QString s = textAt(m, "status");
  return s.isEmpty() ? u"scheduled"_s : s;
}

KvChip *statusChip(const QString &status) {
  // A family's request gets its own wording. Other statuses are shown as stored with underscores
  // turned to spaces, so "in_progress" would read "in progress".
  const QString text = status == u"requested" ? u"requested by family"_s : QString(status).replace(u'_', u' ');
  // Scheduled and requested share the tone for meetings still open; whatever is neither of these
  // nor completed, cancelled included, falls to neutral.
  const KvTone tone = status == u"completed"                              ? KvTone::ok
                      : status == u"scheduled" || status == u"requested" ? KvTone::warn
                                                                          : KvTone::neutral;
  return new KvChip(text, tone);
}

// Joins what is known about the meeting with dots: a student named Asha and a duration of 30 give
// "About Asha", the time and "30m". The same line serves the card's text and its accessible name.
QString detailLine(const Json &m, const SchoolHours &hours) {
  QStringList parts;
  if (const QString name = textAt(m, "student_name"); !name.isEmpty()) parts << u"About "_s + name;
  parts << ptmWhen(textAt(m, "scheduled_at"), hours);
  // The null check comes before reading the value, so a meeting without a duration gets no lone
  // "m".
  if (m.is_object() && m.contains("duration_mins") && !m["duration_mins"].is_null())
    parts << textAt(m, "duration_mins") + u"m"_s;
  // A time that comes back empty would otherwise leave two separators side by side.
  parts.removeAll(QString());
  return parts.join(u" · "_s);
}

// A meeting's card; a tap opens its actions.
class MeetingCard : public QWidget {
public:
  // Builds the whole card once from m and keeps no copy of it; a changed meeting needs a new card.
  // The join and copy callbacks live on in the buttons' connections, while open is kept as a
  // member for the mouse and key handlers.
  MeetingCard(const Json &m, const SchoolHours &hours, std::function<void()> open, std::function<void(QString)> copy,
              std::function<void(QString)> join, QWidget *parent)
      : QWidget(parent), open_(std::move(open)) {
    setObjectName(u"meetingCard"_s);
    // Lets the card be reached by Tab as well as by click; without focus keyPressEvent would not
    // be called and the brand-coloured rim would not show.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const QString title = textAt(m, "title").isEmpty() ? u"Meeting"_s : textAt(m, "title");
    setAccessibleName(title + u", "_s + detailLine(m, hours));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    QLabel *t = deskText(title, 15.5, 700, Kv::ink, this);
    top->addWidget(t, 1);
    top->addWidget(statusChip(statusOf(m)), 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(deskText(detailLine(m, hours), 13, 400, Kv::secondary, this));
    if (const QString topic = textAt(m, "topic"); !topic.isEmpty()) column->addWidget(deskText(topic, 13, 400, Kv::ink, this));
    auto *mode = new QHBoxLayout;
    mode->setSpacing(8);
    const PtmMode &pm = ptmModeOf(textAt(m, "mode"));
    auto *icon = new QLabel(this);
    // Drawn at the screen's pixel ratio, so the icon stays sharp on high-density displays.
    icon->setPixmap(kvKeyPixmap(QString::fromLatin1(pm.icon), kvColor(Kv::brand), 18, devicePixelRatioF()));
    mode->addWidget(icon);
    mode->addWidget(deskText(QString::fromLatin1(pm.label), 13, 600, Kv::ink, this));
    // Without a joinable link the row holds just the mode, and a stretch takes the place of the
    // link and its buttons. The buttons handle their own clicks, so pressing them does not also
    // open the card's actions.
    if (const std::optional<QString> link = ptmJoinUrl(m)) {
      QLabel *l = deskText(*link, 12, 400, Kv::muted, this);
      l->setObjectName(u"meetingLink"_s);
      l->setWordWrap(false);
      l->setToolTip(plainToolTip(*link));
      // Together with the Ignored policy this stops a long link from setting the card's width: the
      // label takes the space that is left and resizeEvent shortens the text to fit it. The full
      // link stays readable in the tooltip.
      l->setMinimumWidth(1);
      l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      link_ = l;
      full_ = *link;
      mode->addWidget(l, 1);
      auto *copyButton = new QPushButton(u"Copy"_s, this);
      copyButton->setObjectName(u"copyLink"_s);
      copyButton->setProperty("kind", u"text"_s);
      connect(copyButton, &QPushButton::clicked, this, [copy, link] { copy(*link); });
      auto *joinButton = new QPushButton(kvKeyIcon(u"video"_s, kvColor(Kv::white)), u"Join"_s, this);
      joinButton->setObjectName(u"joinMeeting"_s);
      connect(joinButton, &QPushButton::clicked, this, [join, link] { join(*link); });
      mode->addWidget(copyButton);
      mode->addWidget(joinButton);
    } else {
      mode->addStretch(1);
    }
    column->addLayout(mode);
  }

protected:
  // The rim's colour follows the focus, which is why both focus handlers ask for a repaint. The
  // half-pixel inset keeps the rim's outer edge from being cut off at the widget's border.
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, Kv::white, hasFocus() ? Kv::brand : Kv::rim);
  }
  void resizeEvent(QResizeEvent *) override {
    // Shortens from full_ and not from the label's present text, so a card that grows wider shows
    // more of the link again.
    if (link_ && link_->width() > 0) link_->setText(link_->fontMetrics().elidedText(full_, Qt::ElideRight, link_->width()));
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && open_) open_();
  }
  // Gives the keyboard the same action as a tap; other keys go to the base class so that the
  // widgets around the card can still use them.
  void keyPressEvent(QKeyEvent *e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && open_) open_();
    else QWidget::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent *e) override {
    QWidget::focusInEvent(e);
    update();
  }
  void focusOutEvent(QFocusEvent *e) override {
    QWidget::focusOutEvent(e);
    update();
  }

private:
  std::function<void()> open_;
  QLabel *link_ = nullptr;
  QString full_;
};

// "Back"/"Decline" with the family's reason; nothing when backed out.
QCoro::Task<std::optional<QString>> askDeclineReason(QWidget *context) {
  // The dialog belongs to the window, not to the screen, so either can go away without the other.
  // If it is destroyed during the wait, held turns null and neither the reason nor the dialog is
  // touched.
  auto *dialog = new QDialog(context->window());
  dialog->setObjectName(u"declineDialog"_s);
  dialog->setWindowTitle(u"Decline this request?"_s);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(deskText(u"Decline this request?"_s, 17, 700, Kv::ink, dialog));
  auto *reason = new QLineEdit(dialog);
  reason->setObjectName(u"declineReason"_s);
  limitLength(reason, 300);
  box->addWidget(new FieldLabel(u"Why (the family sees this)"_s, reason, dialog));
  auto *buttons = new QDialogButtonBox(dialog);
  buttons->addButton(u"Back"_s, QDialogButtonBox::RejectRole)->setObjectName(u"back"_s);
  buttons->addButton(u"Decline"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"decline"_s);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  box->addWidget(buttons);
  reason->setFocus();
  QPointer<QDialog> held(dialog);
  const int result = co_await openAndWait(dialog);
  std::optional<QString> out;
  // Accepting with a blank field yields an empty string, which differs from nothing: spaces alone
  // are trimmed to "", and decline() then sends its default reason.
  if (held && result == QDialog::Accepted) out = reason->text().trimmed();
  if (held) held->deleteLater();
  co_return out;
}

// Resolves to true only if the cancel button was chosen. The reference m is read while the text is
// built, before the wait; keep it that way, or pass it by value, since a coroutine does not keep a
// referenced object alive.
QCoro::Task<bool> askCancel(QWidget *context, const Json &m, SchoolHours hours) {
  auto *dialog = new QDialog(context->window());
  dialog->setObjectName(u"cancelDialog"_s);
  dialog->setWindowTitle(u"Cancel this meeting?"_s);
  auto *box = new QVBoxLayout(dialog);
  box->addWidget(deskText(u"Cancel this meeting?"_s, 17, 700, Kv::ink, dialog));
  QString text = u"“"_s + textAt(m, "title") + u"”"_s;
  if (const QString name = textAt(m, "student_name"); !name.isEmpty()) text += u" with "_s + name + u"'s family"_s;
  text += u" on "_s + ptmWhen(textAt(m, "scheduled_at"), hours) +
          u" will be withdrawn. They have already been shown it on the parent portal and will be told it is off."_s;
  QLabel *body = deskText(text, 13.5, 400, Kv::secondary, dialog);
  body->setObjectName(u"cancelText"_s);
  box->addWidget(body);
  auto *buttons = new QDialogButtonBox(dialog);
  buttons->addButton(u"Keep it"_s, QDialogButtonBox::RejectRole)->setObjectName(u"keep"_s);
  QPushButton *go = buttons->addButton(u"Cancel meeting"_s, QDialogButtonBox::AcceptRole);
  go->setObjectName(u"cancelMeeting"_s);
  go->setProperty("kind", u"danger"_s);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  box->addWidget(buttons);
  QPointer<QDialog> held(dialog);
  const int result = co_await openAndWait(dialog);
  if (held) held->deleteLater();
  // deleteLater() acts only once the event loop runs again, so held is still set here for a live
  // dialog. A dialog destroyed during the wait counts as "Keep it".
  co_return held && result == QDialog::Accepted;
}

} // namespace

TeacherMeetingsScreen::TeacherMeetingsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherMeetingsScreen"_s);
  refreshButton()->show();
  auto *add = kvBarButton(KvIcon::plus, u"addMeeting"_s, u"Add"_s, this);
  QPointer self(this);
  connect(add, &QToolButton::clicked, this, [self] {
    if (self) self->schedule(std::nullopt);
  });
  add->setObjectName(u"addMeeting"_s);
  add_ = add;
  setHeader(new KvAppBar({.title = u"Parent-Teacher Meetings"_s, .actions = {add, refreshButton()}}, this));
  setContent(deskScroll(column_, 880));
  // With loaded_ still false this leaves the column empty; the tiles and notes first appear after
  // present().
  redraw();
  // ready when the sheet opens
  if (Session *session = sessionOf(this)) (void)ErpApi(session->client).schoolHours();
}

// Returns just the meetings; everything else travels through the shared record. With no session
// the result is an empty list and the record is left as it was.
QCoro::Task<Json> TeacherMeetingsScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::array();
  ErpApi erp(readClient(*session, readOnce_));
  // Taken before the first wait, so the results below are written through this local handle and
  // not through the screen's member.
  auto pupils = read_;
  const std::vector<Json> rows = co_await erp.ptmMeetings();
  // the times are shown on the school's clock, the one the schedule sheet picks them on
  const SchoolHours hours = co_await erp.schoolHours();
  pupils->hours = hours;
  Json out = Json::array();
  for (const Json &r : rows) out.push_back(r);
  // the pupils a meeting may be about: none means "+" could only fail; a failed read leaves it offered
  pupils->sections.reset();
  // Cleared before the attempt, so that present() cannot mistake an earlier load's pupils for this
  // one's.
  pupils->students.reset();
  // A failure here is swallowed because the meetings can be shown without pupils. Both values are
  // stored only after both reads have succeeded, so present() finds a matching pair or nothing.
  try {
    TeacherSections sections = co_await loadTeacherSections(erp);
    std::vector<StudentRecord> students = co_await loadMyStudents(erp, sections);
    pupils->sections = std::move(sections);
    pupils->students = std::move(students);
  } catch (...) {
  }
  co_return out;
}

// Takes over a finished load. The fields must be set before redraw(), which draws from them and
// returns early while loaded_ is false.
void TeacherMeetingsScreen::present(const Json &data) {
  meetings_.clear();
  for (const Json &m : data) meetings_.push_back(m);
  if (read_->hours) hours_ = *read_->hours;
  // When the pupils could not be read, the sections and students of an earlier load stay in use.
  if (read_->sections && read_->students) {
    sections_ = read_->sections;
    students_ = read_->students;
  }
  // True only when the pupils are known and there are none. Unknown pupils leave this false, so
  // the add button stays visible.
  noPupils_ = students_ && students_->empty();
  add_->setVisible(!noPupils_);
  loaded_ = true;
  redraw();
}

// Tapping the selected tile again clears the filter: with Completed chosen, a second tap on
// Completed goes back to Total.
void TeacherMeetingsScreen::selectTile(PtmTile tile) {
  tile_ = tile_ == tile ? PtmTile::all : tile;
  redraw();
}

// The ids of the cards last drawn, in their order on screen and after the filter; redraw() refills
// the list.
QStringList TeacherMeetingsScreen::shownIds() const { return shown_; }

void TeacherMeetingsScreen::redraw() {
  clearColumn(column_);
  shown_.clear();
  if (!loaded_) return;
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  // One moment is used for the counts and the list alike. Reading the clock anew for each could
  // count a meeting as upcoming and then leave it out of the cards below.
  const QDateTime now = Clock::now();
  const auto count = [&](PtmTile t) {
    return QString::number(std::count_if(meetings_.begin(), meetings_.end(), [&](const Json &m) { return ptmTileMatches(t, m, now); }));
  };
  const auto tap = [self](PtmTile t) {
    return [self, t] {
      if (self) self->selectTile(t);
    };
  };
  column_->addWidget(new FilterTiles({{u"calendar"_s, u"Upcoming"_s, tile_ == PtmTile::upcoming, tap(PtmTile::upcoming), count(PtmTile::upcoming)},
                                      {u"check-circle"_s, u"Completed"_s, tile_ == PtmTile::completed, tap(PtmTile::completed), count(PtmTile::completed)},
                                      {u"close"_s, u"Cancelled"_s, tile_ == PtmTile::cancelled, tap(PtmTile::cancelled), count(PtmTile::cancelled)},
                                      {u"users"_s, u"Total"_s, tile_ == PtmTile::all, tap(PtmTile::all), count(PtmTile::all)}},
                                     host));
  // Tells apart two reasons for having no pupils: a login with no staff record, which the office
  // must link, and a teacher with no class yet.
  if (noPupils_)
    column_->addWidget(deskNoteRow(u"users"_s, u"No pupils to meet about"_s,
                                   sections_ && !sections_->staff
                                       ? u"Your login isn't linked to a staff record yet, so a meeting can't be booked. Please ask the school office."_s
                                       : u"A meeting is booked about a pupil of your classes, and no class is yours yet."_s,
                                   host));
  if (meetings_.empty()) {
    // This note tells the teacher to tap "+", which is hidden when there are no pupils, so the
    // note above then stands alone.
    if (!noPupils_)
      column_->addWidget(deskNoteRow(u"calendar"_s, u"No meetings scheduled"_s, u"Tap + to set up a parent-teacher meeting."_s, host));
    column_->addStretch(1);
    return;
  }
  for (const Json &m : meetings_) {
    if (!ptmTileMatches(tile_, m, now)) continue;
    shown_ << textAt(m, "id");
    // The callbacks hold their own copy of m, so a card's actions do not depend on meetings_,
    // which a reload clears and refills.
    column_->addWidget(new MeetingCard(
        m, hours_,
        [self, m] {
          if (self) self->actions(m);
        },
        [self](QString link) {
          if (self) self->copy(link);
        },
        [self](QString link) {
          if (self) self->join(link);
        },
        host));
  }
  // Reached only when meetings exist but the chosen tile lets none through; an empty list has
  // returned above with its own note.
  if (shown_.isEmpty())
    column_->addWidget(deskNoteRow(u"search"_s, u"Nothing matches"_s,
                                   u"No "_s + ptmTileName(tile_) + u" meetings. Clear the filter to see the rest."_s, host));
  column_->addStretch(1);
}

// Offers what the status allows: a request can be confirmed, moved or declined, a scheduled
// meeting edited, completed or cancelled. Join and copy depend on the link and are held back while
// the meeting is still a request.
QCoro::Task<void> TeacherMeetingsScreen::actions(Json m) {
  QPointer self(this);
  const QString status = m.is_object() && m.contains("status") && !m["status"].is_null() ? textAt(m, "status") : QString();
  const std::optional<QString> link = ptmJoinUrl(m);
  QList<PlatformAction> list;
  if (status == u"requested") {
    list << PlatformAction{false, KvIcon::checkCircle, u"Confirm this time"_s, [self, m] {
      if (self) self->confirm(m);
    }};
    list << PlatformAction{false, KvIcon::swap, u"Change the time first"_s, [self, m] {
      if (self) self->schedule(m);
    }};
    list << PlatformAction{true, KvIcon::close, u"Decline"_s, [self, m]() -> void {
      if (!self) return;
      // The lambda captures nothing and takes its values as parameters on purpose: parameters are
      // kept in the coroutine's frame, while captures would vanish with the temporary lambda at
      // the first wait.
      [](QPointer<TeacherMeetingsScreen> s, Json meeting) -> QCoro::Task<void> {
        const std::optional<QString> reason = co_await askDeclineReason(s);
        // An absent reason means the teacher backed out, so nothing is sent; an empty one still
        // declines.
        if (s && reason) co_await s->decline(meeting, *reason);
      }(self, m);
    }};
  }
  if (link && status != u"requested") {
    const QString l = *link;
    list << PlatformAction{false, KvIcon::openInNew, u"Join"_s, [self, l] {
      if (self) self->join(l);
    }};
    list << PlatformAction{false, KvIcon::document, u"Copy link"_s, [self, l] {
      if (self) self->copy(l);
    }};
  }
  if (status == u"scheduled") {
    list << PlatformAction{false, KvIcon::settings, u"Edit"_s, [self, m] {
      if (self) self->schedule(m);
    }};
    list << PlatformAction{false, KvIcon::checkCircle, u"Done"_s, [self, m] {
      if (self) self->complete(m);
    }};
    list << PlatformAction{true, KvIcon::trash, u"Cancel"_s, [self, m]() -> void {
      if (!self) return;
      [](QPointer<TeacherMeetingsScreen> s, Json meeting, SchoolHours hours) -> QCoro::Task<void> {
        // The screen is tested after the answer, not before, because it may be destroyed while the
        // dialog is open.
        if (co_await askCancel(s, meeting, hours) && s) co_await s->cancel(meeting);
      }(self, m, self->hours_);
    }};
  }
  QStringList sub;
  if (const QString name = textAt(m, "student_name"); !name.isEmpty()) sub << u"About "_s + name;
  sub << ptmWhen(textAt(m, "scheduled_at"), hours_);
  sub.removeAll(QString());
  const QString title = textAt(m, "title").isEmpty() ? u"Meeting"_s : textAt(m, "title");
  co_await showPlatformActions(this, list, title, sub.join(u" · "_s));
}

// Sends the status change and, on success, shows done and reloads the list. On failure the list
// stays as it is and a message appears; apiMessage selects the server's own text when it has one,
// otherwise the general wording is used.
QCoro::Task<void> TeacherMeetingsScreen::change(Json m, Json body, QString done, bool apiMessage) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  try {
    co_await ErpApi(once(this, session->client)).updatePtmMeeting(textAt(m, "id"), body);
  } catch (const ApiError &e) {
    if (self) showSnack(self, apiMessage && !e.message.isEmpty() ? e.message : u"Could not update the meeting."_s);
    co_return;
  } catch (...) {
    if (self) showSnack(self, u"Could not update the meeting."_s);
    co_return;
  }
  if (!self) co_return;
  showSnack(self, done);
  co_await self->reload();
}

// GCC 12 destroys a braced temporary in a co_await expression twice: bodies are named first.
QCoro::Task<void> TeacherMeetingsScreen::confirm(Json m) {
  // Sends the status alone, with no new time; moving a request to another time goes through
  // schedule().
  Json body{{"status", "scheduled"}};
  co_await change(m, body, u"Meeting confirmed; the family has been told"_s, true);
}

// A declined request is stored with the same status as a cancelled meeting; the reason is what
// sets them apart. An empty reason is replaced, so the family is not shown a blank one.
QCoro::Task<void> TeacherMeetingsScreen::decline(Json m, QString reason) {
  Json body{{"status", "cancelled"}, {"cancelled_reason", ss(reason.isEmpty() ? u"Declined by the teacher"_s : reason)}};
  co_await change(m, body, u"Request declined"_s, true);
}

QCoro::Task<void> TeacherMeetingsScreen::complete(Json m) {
  Json body{{"status", "completed"}};
  co_await change(m, body, u"Marked as completed ✓"_s, false);
}

QCoro::Task<void> TeacherMeetingsScreen::cancel(Json m) {
  Json body{{"status", "cancelled"}, {"cancelled_reason", "Cancelled by teacher"}};
  co_await change(m, body, u"Meeting cancelled"_s, false);
}

QCoro::Task<void> TeacherMeetingsScreen::join(QString link) {
  // Checked before the link is handed to the system, so a refused link opens nothing and the
  // teacher is told why.
  if (!isWebLink(link)) {
    showSnack(this, u"This meeting link can't be opened: only web addresses (https:// or http://) are."_s);
    co_return;
  }
  co_await openExternal(this, link);
}

// The cards pass the full link here, not the shortened text they display.
void TeacherMeetingsScreen::copy(const QString &link) {
  QApplication::clipboard()->setText(link);
  showSnack(this, u"Link copied"_s);
}

// Gives the schedule sheet its pupils, from students_ if a load has already filled it, otherwise
// by reading sections and then students and keeping both for next time. If the screen goes away
// between the two reads the result is an empty list.
QFuture<std::vector<StudentRecord>> TeacherMeetingsScreen::myStudents() {
  QPointer self(this);
  Session *session = sessionOf(this);
  auto load = [](QPointer<TeacherMeetingsScreen> s, Session *session) -> QCoro::Task<std::vector<StudentRecord>> {
    if (!s || !session) co_return std::vector<StudentRecord>{};
    if (s->students_) co_return std::as_const(*s->students_); // a copy: the task moves from what it is handed
    ErpApi erp(session->client);
    if (!s->sections_) {
      TeacherSections loaded = co_await loadTeacherSections(erp);
      if (!s) co_return std::vector<StudentRecord>{};
      s->sections_ = std::move(loaded);
    }
    // Copied because the next read spans a wait, during which a reload may replace sections_ or
    // the screen may be destroyed.
    const TeacherSections sections = *s->sections_;
    std::vector<StudentRecord> list = co_await loadMyStudents(erp, sections);
    if (s) s->students_ = list;
    co_return list;
  };
  return share(load(self, session));
}

// Books a new meeting when given none, otherwise edits the given one. The school hours are awaited
// before the sheet is built, while the pupils are handed over as a future, so the sheet need not
// wait for them to open.
QCoro::Task<void> TeacherMeetingsScreen::schedule(std::optional<Json> meeting) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  const SchoolHours hours = co_await ErpApi(session->client).schoolHours();
  if (!self) co_return;
  const bool fresh = !meeting;
  // Passed as a function because sections_ may still be empty now and be filled by myStudents()
  // while the sheet is open; until then the labels are an empty map.
  auto *sheet = new PtmScheduleSheet(hours, meeting, myStudents(), [self]() -> QHash<QString, QString> {
    return self && self->sections_ ? self->sections_->labels : QHash<QString, QString>{};
  }, this);
  QPointer<PtmScheduleSheet> held(sheet);
  co_await openAndWait(sheet);
  // Read before the sheet is deleted. A sheet closed without a true value, or destroyed along with
  // the screen, counts as not saved and triggers neither message nor reload.
  const bool saved = held && held->value() && held->value()->toBool();
  if (held) held->deleteLater();
  if (!self || !saved) co_return;
  showSnack(self, fresh ? u"Meeting scheduled — the parent will see it ✓"_s : u"Meeting updated — the parent sees the new details ✓"_s);
  co_await self->reload();
}

} // namespace kavrel::teacher
