/*
 * Lets students lodge, follow, answer and appeal grievances, and lets the committee and the
 * principal handle them and set the response days. Each page loads in fetch and builds its widgets
 * anew in present, so state that must outlive a redraw sits in members such as typed_, selected_
 * and report_. The student and desk sides share one thread view and one rule, awaitingResponse,
 * for what is still open. GrievanceDeskList serves both staff pages and opens GrievanceDeskScreen
 * for one grievance. Writes are guarded by a busy flag, and coroutines check a QPointer after
 * waiting, because the widget may be gone by then.
 */
#include "features/college/grievance_screens.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/values/bounded_number.h"
#include "core/values/models.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/common/tap_frame.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;
using college_core::toggleChips;

namespace {

constexpr Argb kRed = opaque(0xE11D48);
constexpr Argb kGreen = opaque(0x047857);

// A box of `lines` lines that takes at most `most` characters.
QPlainTextEdit *textBox(const QString &hint, int lines, int most, QWidget *parent = nullptr) {
  auto *e = new QPlainTextEdit(parent);
  e->setPlaceholderText(hint);
  e->setAccessibleName(hint);
  e->setTabChangesFocus(true);
  // The height is fixed and follows the font: at a line spacing of 16, three lines give 64 pixels.
  // Longer text scrolls inside the box.
  e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 16);
  limitLength(e, most, hint);
  return e;
}

QPushButton *actionButton(const QString &label, const QString &name, const char *kind, std::optional<Argb> color = std::nullopt) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", QString::fromLatin1(kind));
  if (color) {
    const QString hex = QColor::fromRgba(*color).name();
    // `kind` is a char pointer, so it is compared as a string_view; a bare == would compare
    // addresses. The colour fills a "filled" button under white text and colours the text of the
    // others.
    b->setStyleSheet(std::string_view(kind) == "filled" ? u"QPushButton { background: %1; color: white; }"_s.arg(hex)
                                                        : u"QPushButton { color: %1; }"_s.arg(hex));
  }
  return b;
}

QString trimmedText(const QPlainTextEdit *e) { return e ? e->toPlainText().trimmed() : QString(); }

} // namespace

// --- shared

bool awaitingResponse(const QString &status) {
  // The one rule for "open": it decides the due date in the student's and the desk's lines, the
  // open count of the desk list, and whether assign, resolve and reject are offered. A status
  // outside these three, an unknown one included, counts as settled in the list.
  return status == u"submitted" || status == u"under_review" || status == u"appealed";
}

QString grievanceStatusLabel(const QString &status) {
  if (status == u"submitted") return u"New"_s;
  if (status == u"under_review") return u"Under review"_s;
  if (status == u"resolved") return u"Resolved"_s;
  if (status == u"rejected") return u"Rejected"_s;
  if (status == u"appealed") return u"Appealed"_s;
  if (status == u"closed") return u"Closed"_s;
  // An unknown status is shown as the server wrote it, so the pill never goes blank for a new one.
  return status;
}

KvChip *grievanceStatusPill(const QString &status, QWidget *parent) {
  const QString label = grievanceStatusLabel(status);
  if (status == u"submitted") return tonePill(label, tone::amber, parent);
  if (status == u"under_review") return tonePill(label, tone::blue, parent);
  if (status == u"resolved") return tonePill(label, tone::green, parent);
  if (status == u"appealed") return tonePill(label, tone::red, parent);
  if (status == u"rejected" || status == u"closed") return tonePill(label, tone::grey, parent);
  return college_core::collegePill(label, opaque(0x4B5A75), opaque(0xF5F8FF), parent);
}

// The lodging itself becomes the first entry, from the student and without a status; the updates
// follow in the server's order. `status` and `text` are set only when they hold more than blanks,
// and the thread view leaves out what is not set.
std::vector<ThreadEntry> threadEntries(const Json &g) {
  std::vector<ThreadEntry> out;
  out.push_back({false, str(at(g, "student")), str(at(g, "lodged_on")), std::nullopt, str(at(g, "description"))});
  for (const Json &u : rowsOf(at(g, "updates"))) {
    const QString message = str(at(u, "message")), status = str(at(u, "status"));
    // An update that only says "submitted" repeats the lodging entry, so without a message it is
    // skipped. "under_review" without a message is kept and shows as a pill alone; "submitted"
    // with a message is kept too.
    const bool hasStatus = !at(u, "status").is_null() && status != u"submitted";
    if (message.trimmed().isEmpty() && !hasStatus) continue;
    ThreadEntry e;
    e.committee = str(at(u, "by_role")) == u"committee";
    const QString by = str(at(u, "by"));
    // The name in the update wins. Without one, a committee entry speaks for the whole committee
    // and any other entry is put down to the student who lodged the grievance.
    e.who = !by.trimmed().isEmpty() ? by : e.committee ? u"Grievance committee"_s : str(at(g, "student"));
    e.at = str(at(u, "at"));
    if (!status.trimmed().isEmpty()) e.status = status;
    if (!message.trimmed().isEmpty()) e.text = message;
    out.push_back(e);
  }
  return out;
}

QWidget *grievanceThread(const Json &g, QWidget *parent) {
  auto *w = new QWidget(parent);
  w->setObjectName(u"grievanceThread"_s);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 4, 0, 4);
  col->setSpacing(8);
  for (const ThreadEntry &e : threadEntries(g)) {
    auto *bubble = new QFrame;
    bubble->setObjectName(e.committee ? u"committeeBubble"_s : u"studentBubble"_s);
    // The rules name the bubble by its object name because QLabel is a QFrame too: a plain QFrame
    // rule would also draw the box around each label inside.
    bubble->setStyleSheet(e.committee ? u"QFrame#committeeBubble { background: #EEF4FF; border: 1px solid #D6E2FB; border-radius: 12px; }"_s
                                      : u"QFrame#studentBubble { background: #F1F5F9; border: 0; border-radius: 12px; }"_s);
    auto *inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(12, 8, 12, 8);
    inner->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(faint(e.who + u" · "_s + fmtDay(Json(ss(e.at)))), 1);
    if (e.status) head->addWidget(grievanceStatusPill(*e.status), 0, Qt::AlignTop);
    inner->addLayout(head);
    if (e.text) inner->addWidget(plainLine(*e.text, nullptr, Kv::ink, 13));
    // the committee speaks from the left, the student from the right
    auto *row = new QHBoxLayout;
    if (!e.committee) row->addSpacing(32);
    row->addWidget(bubble, 1);
    if (e.committee) row->addSpacing(32);
    col->addLayout(row);
  }
  return w;
}

QString lodgedLine(const Json &g) {
  QString line = u"Lodged "_s + fmtDay(at(g, "lodged_on"));
  // Once the grievance is settled a due date means nothing, so the line ends after the lodging
  // day.
  if (awaitingResponse(str(at(g, "status")))) line += u" · response due "_s + fmtDay(at(g, "due_on"));
  return line;
}

QString deskFactsLine(const Json &g) {
  QStringList parts{str(at(g, "student"))};
  // A blank programme or batch is left out along with its separator; the student stays first in
  // either case.
  for (const char *k : {"programme", "batch"})
    if (const QString t = str(at(g, k)); !t.trimmed().isEmpty()) parts << t;
  parts << u"lodged "_s + fmtDay(at(g, "lodged_on"));
  // wholeOf turns a missing count into 0, so the line still names a number of days.
  parts << countText(wholeOf(at(g, "days_open")), u"day"_s) + u" open"_s;
  return parts.join(u" · "_s);
}

DaysRead readResponseDays(const QString &typed) {
  // a committee is given at least a day, and no more than a year
  const BoundedNumber n = readBounded(typed.trimmed(), u"Days to respond"_s, countRule(365, 1));
  // "30" returns here with 30 and no problem. A text that is read without a value falls through to
  // the last sentence, so the caller gets either days or a sentence to show.
  if (n.ok() && n.value) return {qint64(*n.value), {}};
  if (n.fault == NumberFault::belowMin || n.fault == NumberFault::negative) return {std::nullopt, u"Days to respond must be at least 1."_s};
  // The reader's own sentence is used here, so the upper limit is named in one place, the count
  // rule above.
  if (n.fault == NumberFault::aboveMax) return {std::nullopt, *n.problem};
  return {std::nullopt, u"Days to respond must be a number."_s};
}

// --- the student's grievances

MyGrievanceCard::MyGrievanceCard(Json grievance, MyGrievancesScreen *screen, QWidget *parent)
    : QWidget(parent), g_(std::move(grievance)), screen_(screen) {
  // MyGrievancesScreen::card finds a card by this name, so the prefix must stay the same in both
  // places.
  setObjectName(u"grievance_"_s + str(at(g_, "id")));
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout *box = nullptr;
  outer->addWidget(card({}, &box));
  auto *row = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(faint(str(at(g_, "ref_no")) + u" · "_s + str(at(g_, "category_label"))));
  left->addWidget(strong(str(at(g_, "subject")), nullptr, 15));
  left->addWidget(faint(lodgedLine(g_)));
  row->addLayout(left, 1);
  row->addWidget(grievanceStatusPill(str(at(g_, "status"))), 0, Qt::AlignTop);
  box->addLayout(row);
  box->addWidget(grievanceThread(g_));
  // A closed grievance takes no more replies. It gets neither text box nor buttons, which is why
  // redraw and button test for both.
  if (str(at(g_, "status")) == u"closed") return;
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: #E5EAF2;"_s);
  box->addWidget(line);
  text_ = textBox(u"Reply to the committee"_s, 2, 3000);
  text_->setObjectName(u"grievanceText"_s);
  // Which buttons are enabled depends on the length of the text, so each edit draws them again.
  connect(text_, &QPlainTextEdit::textChanged, this, [this] { redraw(); });
  box->addWidget(text_);
  buttons_ = new QWidget;
  new FlowLayout(buttons_, 8);
  box->addWidget(buttons_);
  redraw();
}

// Replaced buttons stay children until the event loop deletes them, so two may share a name for a
// moment. Those marked "gone" are passed over, and the caller gets the one in use.
QPushButton *MyGrievanceCard::button(const QString &name) const {
  if (!buttons_) return nullptr;
  for (QPushButton *b : buttons_->findChildren<QPushButton *>())
    if (b->objectName() == name && !b->property("gone").toBool()) return b;
  return nullptr;
}

void MyGrievanceCard::setAppealMode(bool on) {
  appeal_ = on;
  redraw();
}

// Rebuilds the button row from the status, the mode, the busy flag and the typed length. It runs
// after each change to one of these, so no button has to be updated by hand. The text box itself
// is kept, and so is what the student typed in it.
void MyGrievanceCard::redraw() {
  if (!text_ || !buttons_) return;
  const QString hint = appeal_ ? u"Why the outcome is not right (at least 10 characters)"_s : u"Reply to the committee"_s;
  text_->setPlaceholderText(hint);
  text_->setAccessibleName(hint);
  // This may run inside the click of one of these very buttons, so they are deleted later and not
  // at once. Until then they are hidden and marked for button() to skip.
  for (QPushButton *b : buttons_->findChildren<QPushButton *>()) {
    b->setProperty("gone", true);
    b->hide();
    b->deleteLater();
  }
  QLayout *flow = buttons_->layout();
  const QString status = str(at(g_, "status"));
  const qsizetype typed = trimmedText(text_).size();
  const bool settled = status == u"resolved" || status == u"rejected";
  const Json id = at(g_, "id");
  QPointer<MyGrievanceCard> self(this);
  // Every press goes through the guarded pointer, so a click that arrives after the card is gone
  // does nothing.
  const auto add = [&](QPushButton *b, bool enabled, std::function<void()> press) {
    b->setEnabled(enabled);
    connect(b, &QPushButton::clicked, this, [self, press] {
      if (self) press();
    });
    flow->addWidget(b);
  };
  if (!appeal_) {
    // Blanks do not count: "  a " has one character and leaves Send disabled, "ok" enables it.
    add(actionButton(u"Send"_s, u"send"_s, "outlined"), !busy_ && typed >= 2, [this] {
      Json body{{"message", ss(trimmedText(text_))}};
      run(u"reply"_s, body, u"Message sent"_s);
    });
    if (settled) {
      add(actionButton(u"Accept the outcome"_s, u"accept"_s, "filled", kGreen), !busy_,
          [this] { run(u"accept"_s, Json(), u"Outcome accepted"_s); });
      // A grievance can be appealed once: when a reason is already stored, the outcome can still
      // be accepted or answered, but Appeal is not offered again.
      if (str(at(g_, "appeal_reason")).trimmed().isEmpty())
        add(actionButton(u"Appeal"_s, u"appeal"_s, "outlined", kRed), true, [this] { setAppealMode(true); });
    }
  } else {
    // The same ten characters that the hint asks for, counted after trimming.
    add(actionButton(u"Submit appeal"_s, u"submitAppeal"_s, "filled", kRed), !busy_ && typed >= 10, [this] {
      Json body{{"reason", ss(trimmedText(text_))}};
      run(u"appeal"_s, body, u"Appeal submitted"_s);
    });
    add(actionButton(u"Cancel"_s, u"cancelAppeal"_s, "outlined"), true, [this] { setAppealMode(false); });
  }
}

// Sends one write for this card. busy_ turns away a second press while the first is on its way,
// and the redraw right after setting it shows that in the buttons. The path ends in the action's
// name: "reply", "accept" or "appeal".
QCoro::Task<void> MyGrievanceCard::run(QString action, Json body, QString success) {
  if (busy_) co_return;
  QPointer<MyGrievanceCard> self(this);
  // Copied into the coroutine because the card, and its member with it, may be gone before the
  // last line.
  QPointer<MyGrievancesScreen> screen = screen_;
  ApiClient *api = sessionClientOf(this);
  if (!api) co_return;
  busy_ = true;
  redraw();
  const QString path = u"/api/erp/college/grievances/"_s + encodeComponent(str(at(g_, "id"))) + u"/"_s + encodeComponent(action);
  std::exception_ptr failure;
  try {
    ApiClient &writes = once(this, *api);
    // A null body means the action needs none, as with "accept"; the request then goes out without
    // one.
    if (body.is_null()) co_await writes.post(path);
    else co_await writes.post(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // the text and the mode stay for another try
    showSnack(this, failureMessage(failure, u"That did not work"_s));
    busy_ = false;
    redraw();
    co_return;
  }
  // Clearing the text fires textChanged and so a redraw while busy_ is still set; the redraw
  // below, after busy_ is reset, gives the final buttons.
  text_->clear();
  appeal_ = false;
  showSnack(this, success);
  busy_ = false;
  redraw();
  // This comes last because the reload builds new cards in place of this one; nothing after it may
  // touch the card.
  if (screen) co_await screen->reload();
}

LodgeSheet::LodgeSheet(std::vector<Json> categories, QWidget *parent) : CollegeSheet(u"New grievance"_s, u"Submit"_s, parent) {
  setObjectName(u"lodgeSheet"_s);
  // submit reports a failure by throwing, and with this setting the sentence is shown in the
  // sheet, where the text can still be corrected.
  setFailureInSheet(true);
  std::vector<Choice> choices;
  for (const Json &c : categories) choices.push_back({str(at(c, "key")), str(at(c, "label"))});
  QPointer<LodgeSheet> self(this);
  auto *about = new KvPicker({.label = u"About"_s,
                              .value = std::nullopt,
                              .choices = choices,
                              .onChanged = [self](QString key) {
                                if (self) self->chooseCategory(key);
                              },
                              .hint = u"Choose…"_s,
                              .labelAbove = true});
  about->setObjectName(u"grievanceCategory"_s);
  addWidget(about);
  subject_ = addTextField(u"subject"_s, u"Subject"_s);
  subject_->setObjectName(u"grievanceSubject"_s);
  subject_->setPlaceholderText(u"Internal marks missing for CO101"_s);
  limitLength(subject_, 200);
  addWidget(plainLine(u"What happened (at least 20 characters)"_s, body(), Kv::secondary, 12, 600));
  description_ = textBox(u"What happened (at least 20 characters)"_s, 5, 5000, body());
  // The label above already shows this sentence, so the placeholder is emptied; the accessible
  // name set by textBox stays.
  description_->setPlaceholderText({});
  description_->setObjectName(u"grievanceDescription"_s);
  addField(u"description"_s, description_, [this] { return Json(ss(trimmedText(description_))); });
  connect(subject_, &QLineEdit::textChanged, this, [this] { recheck(); });
  connect(description_, &QPlainTextEdit::textChanged, this, [this] { recheck(); });
  // The sheet starts without a category, so this disables Submit from the beginning.
  recheck();
}

void LodgeSheet::chooseCategory(const QString &key) {
  category_ = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  recheck();
}

// Submit follows the same rules that firstProblem words for the user, so the button and the
// messages cannot disagree.
void LodgeSheet::recheck() { submitButton()->setEnabled(!firstProblem(Json())); }

// Texts are trimmed here just as firstProblem trims them before counting, so what was checked is
// what is sent.
Json LodgeSheet::saveBody() const {
  return Json{{"category", category_ ? Json(ss(*category_)) : Json()},
              {"subject", ss(subject_->text().trimmed())},
              {"description", ss(trimmedText(description_))}};
}

// Gives the first problem in the order of the fields. Lengths count after trimming: a subject of "
// abc  " has 3 characters and is refused, "Marks" has 5 and passes. The argument is unused,
// because the fields themselves are read.
std::optional<QString> LodgeSheet::firstProblem(const Json &) const {
  if (!category_) return u"Choose what it is about"_s;
  if (subject_->text().trimmed().size() < 5) return u"The subject needs at least 5 characters"_s;
  if (trimmedText(description_).size() < 20) return u"Say what happened in at least 20 characters"_s;
  return std::nullopt;
}

// Builds its own body with saveBody and ignores the one handed in. The body is taken before
// waiting, so edits made meanwhile do not change what is sent. A failure is thrown on as a
// sentence.
QCoro::Task<void> LodgeSheet::submit(Json) {
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not submit"_s);
  const Json body = saveBody();
  std::exception_ptr failure;
  try {
    co_await sheetWrites(*base).post(u"/api/erp/college/grievances"_s, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not submit"_s));
  // The grievance has been sent even if the sheet is gone by now; only closing it with a message
  // is left out.
  if (!self) co_return;
  finishWith(u"Grievance submitted"_s);
}

MyGrievancesScreen::MyGrievancesScreen(QWidget *parent) : CollegePage(u"Grievances"_s, parent) {
  setObjectName(u"myGrievancesScreen"_s);
  setLoadingText(u"Loading your grievances"_s);
  intro_ = lede(u"Raise a concern with the college's Student Grievance Redressal Committee."_s);
  choices()->addWidget(intro_);
  QPointer<MyGrievancesScreen> self(this);
  lodge_ = bottomAction(u"plus"_s, u"New grievance"_s, u"newGrievance"_s, [self] {
    if (self) self->lodge();
  });
  // Hidden until a load has succeeded: the sheet needs the categories, which come with the reply.
  lodge_->hide();
}

QCoro::Task<Json> MyGrievancesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  co_return mapOf(co_await readOr(*api, u"/api/erp/college/grievances/mine"_s, u"Grievances could not be loaded."_s));
}

void MyGrievancesScreen::present(const Json &data) {
  reply_ = data;
  // The number of days is known only from the reply, so the introduction set in the constructor is
  // replaced here by one that names it.
  intro_->setText(u"Raise a concern with the college's Student Grievance Redressal Committee, which answers within "_s +
                  str(at(reply_, "response_days")) + u" days."_s);
  lodge_->show();
  clearLayout(body());
  showContent();
  const std::vector<Json> rows = rowsOf(at(reply_, "grievances"));
  if (rows.empty()) {
    QVBoxLayout *box = nullptr;
    // Written with its namespace because inside this class `card` is the member that finds a card
    // by id.
    QWidget *c = college_core::card({}, &box);
    box->addWidget(new Note(u"You have not raised a grievance."_s));
    body()->addWidget(c);
    return;
  }
  for (const Json &g : rows) body()->addWidget(new MyGrievanceCard(g, this));
}

// Hidden cards are passed over, so a card left from an earlier drawing is not returned in place of
// the one on the page.
MyGrievanceCard *MyGrievancesScreen::card(const QString &id) const {
  for (MyGrievanceCard *c : findChildren<MyGrievanceCard *>())
    if (c->objectName() == u"grievance_"_s + id && c->isVisibleTo(this)) return c;
  return nullptr;
}

QCoro::Task<void> MyGrievancesScreen::lodge() {
  // Without a stored reply there are no categories to offer, so the sheet does not open.
  if (!reply_.is_object()) co_return;
  co_await runSheet(new LodgeSheet(rowsOf(at(reply_, "categories")), this));
}

// --- the desk

GrievanceDeskList::GrievanceDeskList(std::vector<Json> committee, std::function<void()> changed, QWidget *parent)
    : QWidget(parent), committee_(std::move(committee)), changed_(std::move(changed)) {
  setObjectName(u"grievanceDeskList"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(10);
  redraw();
}

// Reads the whole list again. Callers start it without waiting for it, so a failure is caught here
// and kept in error_ instead of being thrown.
QCoro::Task<void> GrievanceDeskList::reload() {
  ApiClient *api = sessionClientOf(this);
  if (!api) co_return;
  QPointer<GrievanceDeskList> self(this);
  // Each read takes the next number. If read 1 answers after read 2 has started, 1 no longer
  // equals ticket_ and its answer is dropped, so an old list never covers a newer one.
  const quint64 ticket = ++ticket_;
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await api->fresh().get(u"/api/erp/college/grievances"_s);
  } catch (...) {
    failure = std::current_exception();
  }
  // only the last read started is shown
  if (!self || ticket != ticket_) co_return;
  if (failure) error_ = failureMessage(failure, u"Grievances could not be loaded"_s);
  else {
    // Only a successful read replaces the held rows; after a failed one the list keeps what it
    // showed before.
    held_ = rowsOf(reply);
    error_.clear();
  }
  redraw();
}

void GrievanceDeskList::setShowSettled(bool on) {
  showSettled_ = on;
  redraw();
}

// The page gets a copy of the committee as it is now, so a committee saved later shows in pages
// opened after that. The callback refreshes this list and then lets the owner know through
// changed_, which the principal's page uses for its figures.
void GrievanceDeskList::open(const QString &id) {
  QPointer<GrievanceDeskList> self(this);
  pushPage(this, new GrievanceDeskScreen(id, committee_), [self] {
    if (!self) return;
    self->reload();
    if (self->changed_) self->changed_();
  });
}

void GrievanceDeskList::redraw() {
  clearLayout(box_);
  rows_.clear();
  // Nothing held means no read has succeeded yet: a running bar while waiting, the error once a
  // read has failed. A held but empty list is another case and is told below as "No open
  // grievances."
  if (!held_) {
    if (error_.isEmpty()) {
      auto *busy = new QProgressBar;
      busy->setRange(0, 0);
      busy->setTextVisible(false);
      busy->setMaximumHeight(4);
      busy->setAccessibleName(u"Loading the grievances"_s);
      box_->addWidget(busy);
    } else {
      box_->addWidget(banner(error_, tone::red));
    }
    return;
  }
  qint64 open = 0;
  // The count covers the open ones whatever the box says. With one submitted, one appealed and one
  // resolved grievance the head reads "2 open"; two rows show without "Show settled", three with
  // it.
  for (const Json &g : *held_) {
    const bool awaiting = awaitingResponse(str(at(g, "status")));
    if (awaiting) ++open;
    if (awaiting || showSettled_) rows_.push_back(g);
  }
  auto *head = new QHBoxLayout;
  head->addWidget(plainLine(QString::number(open) + u" open"_s, nullptr, Kv::ink, 14.5, 700), 1);
  auto *settled = new QCheckBox(u"Show settled"_s);
  settled->setObjectName(u"showSettled"_s);
  settled->setChecked(showSettled_);
  QPointer<GrievanceDeskList> self(this);
  connect(settled, &QCheckBox::toggled, this, [self](bool on) {
    if (self) self->setShowSettled(on);
  });
  head->addWidget(settled);
  box_->addLayout(head);
  if (rows_.empty()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    box->addWidget(new Note(u"No open grievances."_s));
    box_->addWidget(c);
    return;
  }
  for (const Json &g : rows_) {
    auto *b = new TapFrame(std::function<void()>());
    b->setAccessibleName(str(at(g, "subject")));
    b->setObjectName(u"deskRow_"_s + str(at(g, "id")));
    auto *line = new QHBoxLayout(b);
    line->setContentsMargins(14, 12, 12, 12);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel *subject = plainLine(str(at(g, "subject")), nullptr, Kv::ink, 14, 600);
    // Room for two lines of the subject, so one long subject does not push the other rows away.
    subject->setMaximumHeight(subject->fontMetrics().lineSpacing() * 2 + 2);
    text->addWidget(subject);
    text->addWidget(faint(str(at(g, "ref_no"))));
    QString who = str(at(g, "student")) + u" · "_s + str(at(g, "category_label"));
    const bool overdue = at(g, "overdue") == Json(true);
    // An overdue grievance gets the red mark instead of its due date, and a settled one gets
    // neither from this line.
    if (!overdue && awaitingResponse(str(at(g, "status")))) who += u" · due "_s + fmtDay(at(g, "due_on"));
    text->addWidget(plainLine(who, nullptr, opaque(0x6B7690), 12));
    // on a line of its own, so a narrow window never splits it from its mark
    if (overdue) text->addWidget(plainLine(u"Overdue"_s, nullptr, kRed, 12, 700));
    line->addLayout(text, 1);
    line->addWidget(grievanceStatusPill(str(at(g, "status"))), 0, Qt::AlignVCenter);
    const QString id = str(at(g, "id"));
    // The id is captured by value, since the row it was read from goes with the next redraw.
    b->setOnTap([self, id] {
      if (self) self->open(id);
    });
    box_->addWidget(new KvTile(b));
  }
}

CommitteeGrievancesScreen::CommitteeGrievancesScreen(QWidget *parent) : CollegePage(u"Student Grievances"_s, parent) {
  setObjectName(u"committeeGrievancesScreen"_s);
  setLoadingText(u"Loading the grievances"_s);
  choices()->addWidget(
      lede(u"As a member of the grievance committee: acknowledge, answer and settle each grievance within the days allowed."_s));
}

// Asks for the role first and for the settings only when the reader is a manager, so another
// member of staff gets the note from present and not an error from a read they do not need. The
// committee is wanted for the "Assign to…" menu.
QCoro::Task<Json> CommitteeGrievancesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  const QString failure = u"Grievances could not be loaded."_s;
  const Json role = co_await readOr(*api, u"/api/erp/college/grievances/role"_s, failure);
  const bool manager = at(role, "manager") == Json(true);
  Json out{{"manager", manager}, {"committee", Json::array()}};
  if (!manager) co_return out;
  const Json settings = co_await readOr(*api, u"/api/erp/college/grievances/settings"_s, failure);
  out["committee"] = Json(rowsOf(at(settings, "committee")));
  co_return out;
}

void CommitteeGrievancesScreen::present(const Json &data) {
  clearLayout(body());
  // The old list goes with the cleared body, and for a reader who is not a manager no new one
  // follows, so the pointer must not linger.
  list_ = nullptr;
  showContent();
  if (at(data, "manager") != Json(true)) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    box->addWidget(new Note(u"Only members of the grievance committee handle grievances."_s, KvIcon::privacy));
    body()->addWidget(c);
    return;
  }
  // No callback is given, as this page has no figures to refresh; the list tests for one before
  // calling it.
  list_ = new GrievanceDeskList(rowsOf(at(data, "committee")), {});
  body()->addWidget(list_);
  // The list looks up its client from its own widget, so it is started only after it has been
  // placed in the page.
  list_->reload();
}

GrievanceDeskScreen::GrievanceDeskScreen(QString id, std::vector<Json> committee, QWidget *parent)
    : CollegePage(u"Grievance"_s, parent), id_(std::move(id)), committee_(std::move(committee)) {
  setObjectName(u"grievanceDeskScreen"_s);
  setLoadingText(u"Loading the grievance"_s);
}

QCoro::Task<Json> GrievanceDeskScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  co_return mapOf(co_await readOr(*api, u"/api/erp/college/grievances/"_s + encodeComponent(id_), u"This grievance could not be loaded"_s));
}

// An unknown name gives null, which recheck relies on: not every status has every button.
QPushButton *GrievanceDeskScreen::button(const QString &name) const { return buttons_.value(name); }

// Draws the page from one grievance, whether it comes from fetch or as the answer to a write. The
// facts and the thread are shown for every status, the actions only while the grievance is not
// closed.
void GrievanceDeskScreen::present(const Json &data) {
  g_ = data;
  // The box and the buttons are about to be removed with the body, so the pointers are dropped
  // first. On a closed grievance they stay empty, and recheck copes with that.
  message_ = nullptr;
  buttons_.clear();
  clearLayout(body());
  showContent();
  if (auto *bar = findChild<KvAppBar *>(); bar && bar->titleLabel()) bar->titleLabel()->setText(str(at(g_, "ref_no")));
  const QString status = str(at(g_, "status"));
  const bool awaiting = awaitingResponse(status);
  const bool overdue = at(g_, "overdue") == Json(true);

  QVBoxLayout *box = nullptr;
  QWidget *facts = card({}, &box);
  facts->setObjectName(u"grievanceFacts"_s);
  auto *row = new QHBoxLayout;
  row->addWidget(faint(str(at(g_, "ref_no")) + u" · "_s + str(at(g_, "category_label"))), 1);
  row->addWidget(grievanceStatusPill(status), 0, Qt::AlignTop);
  box->addLayout(row);
  box->addWidget(plainLine(str(at(g_, "subject")), nullptr, Kv::ink, 16.5, 700));
  box->addWidget(plainLine(deskFactsLine(g_), nullptr, Kv::secondary, 12.5));
  auto *with = new QHBoxLayout;
  with->setSpacing(0);
  const QString assigned = str(at(g_, "assigned_to"));
  if (assigned.trimmed().isEmpty()) with->addWidget(plainLine(u"Not assigned yet"_s, nullptr, Kv::ink, 13));
  else {
    with->addWidget(plainLine(u"With "_s, nullptr, Kv::ink, 13));
    with->addWidget(plainLine(assigned, nullptr, Kv::ink, 13, 700));
  }
  if (awaiting) {
    with->addWidget(plainLine(u" · response due "_s, nullptr, Kv::ink, 13));
    with->addWidget(plainLine(fmtDay(at(g_, "due_on")), nullptr, overdue ? kRed : Kv::ink, 13, 700));
  }
  with->addStretch(1);
  box->addLayout(with);
  body()->addWidget(facts);
  if (overdue) body()->addWidget(banner(u"Past the date a response was due."_s, tone::red, nullptr, u"triangle-alert"_s));
  body()->addWidget(grievanceThread(g_));
  if (status == u"closed") return;

  QWidget *actions = card({}, &box);
  actions->setObjectName(u"deskActions"_s);
  message_ = textBox(awaiting ? u"Write to the student, or the outcome and its reasons"_s : u"Write to the student"_s, 3, 3000);
  message_->setObjectName(u"deskMessage"_s);
  // Puts back what was typed before a redraw. The signal is connected only afterwards, so this
  // does not reach recheck while the buttons are still missing.
  message_->setPlainText(typed_);
  QPointer<GrievanceDeskScreen> self(this);
  connect(message_, &QPlainTextEdit::textChanged, this, [self] {
    if (!self) return;
    self->typed_ = self->message_->toPlainText();
    self->recheck();
  });
  box->addWidget(message_);
  auto *buttons = new QWidget;
  auto *flow = new FlowLayout(buttons, 8);
  // Registers the button under its object name, by which recheck enables and disables it.
  const auto add = [&](QPushButton *b, std::function<void()> press) {
    connect(b, &QPushButton::clicked, this, [self, press] {
      if (self) press();
    });
    buttons_.insert(b->objectName(), b);
    flow->addWidget(b);
  };
  add(actionButton(u"Send"_s, u"send"_s, "outlined"), [this] {
    Json body{{"message", ss(trimmedText(message_))}};
    run(u"reply"_s, body, u"Message sent"_s);
  });
  // Only a new grievance can be acknowledged; one under review or appealed goes straight to an
  // outcome.
  if (status == u"submitted") add(actionButton(u"Acknowledge"_s, u"acknowledge"_s, "outlined"), [this] { act(u"acknowledge"_s); });
  if (awaiting && !committee_.empty()) {
    // Not made with `add`, because a press opens the menu and the choice there starts the action.
    // It is still registered, so that recheck can block it during a write.
    auto *assign = actionButton(u"Assign to…"_s, u"assign"_s, "outlined", opaque(0x0A55EB));
    assign->setToolTip(u"Assign to a committee member"_s);
    // The button owns the menu, so both go together when the page is drawn again.
    auto *menu = new QMenu(assign);
    for (const Json &m : committee_) {
      const QString id = str(at(m, "id"));
      QAction *a = menu->addAction(str(at(m, "name")));
      a->setObjectName(u"assign_"_s + id);
      connect(a, &QAction::triggered, this, [self, id] {
        if (self) self->act(u"assign"_s, id);
      });
    }
    assign->setMenu(menu);
    buttons_.insert(assign->objectName(), assign);
    flow->addWidget(assign);
  }
  if (awaiting) {
    add(actionButton(u"Resolve"_s, u"resolve"_s, "filled", kGreen), [this] { act(u"resolve"_s); });
    add(actionButton(u"Reject"_s, u"reject"_s, "outlined", kRed), [this] { act(u"reject"_s); });
  }
  box->addWidget(buttons);
  if (awaiting)
    box->addWidget(faint(u"Resolve or reject needs the outcome and its reasons written above; the student can accept it or appeal once."_s));
  body()->addWidget(actions);
  recheck();
}

// Runs after each edit and around each write. A message needs 2 characters, an outcome 10, counted
// after trimming: "Done" can be sent as a message but does not enable Resolve or Reject.
// Acknowledge and assign need no text.
void GrievanceDeskScreen::recheck() {
  const qsizetype typed = trimmedText(message_).size();
  const auto set = [&](const QString &name, bool on) {
    if (QPushButton *b = button(name)) b->setEnabled(on);
  };
  set(u"send"_s, !acting_ && typed >= 2);
  set(u"acknowledge"_s, !acting_);
  set(u"assign"_s, !acting_);
  set(u"resolve"_s, !acting_ && typed >= 10);
  set(u"reject"_s, !acting_ && typed >= 10);
}

// All four actions post to the same "action" path and differ in the body. Assign carries the
// member's id and no message; acknowledge carries the text or null, since the text is optional
// there; resolve and reject carry the text, whose length recheck has already required.
QCoro::Task<void> GrievanceDeskScreen::act(QString action, std::optional<QString> staffId) {
  const QString text = trimmedText(message_);
  Json body{{"action", ss(action)}};
  if (action == u"assign") body["staff_id"] = staffId ? Json(ss(*staffId)) : Json();
  else if (action == u"acknowledge") body["message"] = text.isEmpty() ? Json() : Json(ss(text));
  else body["message"] = ss(text);
  const QString success = action == u"acknowledge" ? u"Acknowledged"_s
                          : action == u"assign"    ? u"Assigned"_s
                          : action == u"resolve"   ? u"Resolved"_s
                                                   : u"Rejected"_s;
  co_await run(u"action"_s, body, success);
}

QCoro::Task<void> GrievanceDeskScreen::run(QString pathEnd, Json body, QString success) {
  if (acting_) co_return;
  QPointer<GrievanceDeskScreen> self(this);
  acting_ = true;
  recheck();
  // `acting_` was set before this wait, so a second press returns at the top while the first write
  // is under way.
  const std::optional<Json> reply =
      co_await sendWrite("POST", u"/api/erp/college/grievances/"_s + encodeComponent(id_) + u"/"_s + encodeComponent(pathEnd), body, u"That did not work"_s);
  if (!self) co_return;
  // Reset before present, which ends in recheck and would otherwise leave the new buttons
  // disabled.
  acting_ = false;
  // Without a reply the page stays as it is, typed text included, and only the buttons come back
  // for another try.
  if (!reply) {
    recheck();
    co_return;
  }
  // Cleared before present, which would otherwise put the sent text back into the new box. The
  // reply is the grievance as it now stands, so it is drawn directly without another read.
  typed_.clear();
  present(mapOf(*reply));
  showSnack(this, success);
}

// --- the principal's page

PrincipalGrievancesScreen::PrincipalGrievancesScreen(QWidget *parent) : CollegePage(u"Student Grievances"_s, parent) {
  setObjectName(u"principalGrievancesScreen"_s);
  setLoadingText(u"Loading the grievances"_s);
  choices()->addWidget(
      lede(u"Grievances students lodge, handled by the Student Grievance Redressal Committee within the days allowed."_s));
}

QCoro::Task<Json> PrincipalGrievancesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  // staff and report never fail the page; the settings alone do
  std::function<QCoro::Task<std::vector<StaffRecord>>()> staffRead = [api]() { return ErpApi(*api).allStaff(); };
  // All three reads are set up before the first is awaited, so the page need not ask for them one
  // after the other.
  auto staffTask = tryLoad<std::vector<StaffRecord>>(staffRead);
  auto reportTask = college_core::readChoices(*api, u"/api/erp/college/grievances/report"_s);
  auto settingsTask = college_core::attempt(*api, u"/api/erp/college/grievances/settings"_s);
  const college_core::ReadOutcome settings = co_await std::move(settingsTask);
  const std::optional<Json> report = co_await std::move(reportTask);
  const std::optional<std::vector<StaffRecord>> staff = co_await std::move(staffTask);
  Json out = Json::object();
  // A failed settings read is raised only here, after all three reads have ended.
  out["settings"] = mapOf(college_core::valueOr(settings, u"Grievances could not be loaded."_s));
  out["report"] = report ? mapOf(*report) : Json();
  Json offered = Json::array();
  if (staff)
    for (const StaffRecord &s : *staff) {
      // Only active staff are offered as members. The last name may be missing or empty, and the
      // name is then the first name alone, without a trailing blank.
      if (s.status != u"active") continue;
      QStringList name{s.firstName};
      if (s.lastName && !s.lastName->isEmpty()) name << *s.lastName;
      offered.push_back(Json{{"id", ss(s.id)}, {"name", ss(name.join(u' '))}});
    }
  out["staff"] = offered;
  co_return out;
}

void PrincipalGrievancesScreen::present(const Json &data) {
  settings_ = at(data, "settings");
  // A report that could not be read comes as null; the figures from an earlier load then stay.
  if (!at(data, "report").is_null()) report_ = at(data, "report");
  selected_.clear();
  // The selection starts from the stored ids, not from the chips, so a stored member who is not
  // among the offered staff remains part of what is saved.
  if (const Json &ids = at(settings_, "committee_staff_ids"); ids.is_array())
    for (const Json &id : ids) selected_ << str(id);
  clearLayout(body());
  showContent();

  // The figures have a box of their own, so reloadReport can draw them again without touching the
  // days or members being edited below.
  kpis_ = new QWidget;
  kpiBox_ = new QVBoxLayout(kpis_);
  kpiBox_->setContentsMargins(0, 0, 0, 0);
  body()->addWidget(kpis_);
  drawReport();

  QVBoxLayout *box = nullptr;
  QWidget *committee = card(u"The committee"_s, &box);
  committee->setObjectName(u"committeeCard"_s);
  box->addWidget(faint(u"Members are told of every grievance and handle them in the staff portal."_s));
  const std::vector<Json> staff = rowsOf(at(data, "staff"));
  QPointer<PrincipalGrievancesScreen> self(this);
  if (staff.empty()) box->addWidget(faint(u"No active staff yet."_s));
  else
    box->addWidget(toggleChips(staff, u"member_"_s, selected_, [self](QString id, bool on) {
      if (self) self->toggleMember(id, on);
    }));
  QLabel *label = plainLine(u"Days to respond (UGC: 15 days)"_s, nullptr, Kv::secondary, 12, 600);
  box->addWidget(label);
  days_ = new QLineEdit(str(at(settings_, "response_days")));
  days_->setObjectName(u"responseDays"_s);
  days_->setAccessibleName(u"Days to respond"_s);
  days_->setInputMethodHints(Qt::ImhDigitsOnly);
  label->setBuddy(days_);
  connect(days_, &QLineEdit::textChanged, this, [self] {
    if (self) self->recheck();
  });
  connect(days_, &QLineEdit::returnPressed, this, [self] {
    // Enter follows the same rule as the button: with nothing changed, or a save under way, it
    // does nothing.
    if (self && self->save_->isEnabled()) self->save();
  });
  box->addWidget(days_);
  auto *line = new QHBoxLayout;
  line->addStretch(1);
  save_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::brand)), u"Save"_s);
  save_->setObjectName(u"saveCommittee"_s);
  save_->setProperty("kind", u"outlined"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  line->addWidget(save_);
  box->addLayout(line);
  body()->addWidget(committee);

  // Whenever the list reports a change from a grievance's page the figures may be out of date, so
  // the report is read again.
  list_ = new GrievanceDeskList(rowsOf(at(settings_, "committee")), [self] {
    if (self) self->reloadReport();
  });
  body()->addWidget(list_);
  list_->reload();
  recheck();
}

void PrincipalGrievancesScreen::drawReport() {
  if (!kpiBox_) return;
  clearLayout(kpiBox_);
  // With no report yet the box stays empty instead of showing a row of blank figures.
  if (!report_.is_object()) return;
  // A missing count becomes 0, shown in the brand colour without a mark; from 1 on the tile turns
  // red and gets the warning icon.
  const qint64 overdue = wholeOf(at(report_, "overdue"));
  QList<QWidget *> tiles{
      new KpiTile(u"Received"_s, str(at(report_, "received"))),
      new KpiTile(u"Open"_s, str(at(report_, "open"))),
      new KpiTile(u"Overdue"_s, QString::number(overdue), overdue >= 1 ? std::optional(KvIcon::warning) : std::nullopt,
                  overdue >= 1 ? kRed : Kv::brand),
      new KpiTile(u"Resolved"_s, str(at(report_, "resolved"))),
      new KpiTile(u"Closed"_s, str(at(report_, "closed"))),
      new KpiTile(u"Average days"_s, at(report_, "average_days").is_null() ? u"—"_s : numText(at(report_, "average_days"))),
  };
  auto *row = new KpiRow(tiles);
  row->setObjectName(u"grievanceFigures"_s);
  kpiBox_->addWidget(row);
}

// Compares the form with the stored settings. The members are compared as sets, so switching one
// off and on again, which moves the id to the end, is no change. The days are compared as trimmed
// text: "15 " equals a stored 15, "20" does not.
bool PrincipalGrievancesScreen::changed() const {
  if (!settings_.is_object() || !days_) return false;
  if (days_->text().trimmed() != str(at(settings_, "response_days"))) return true;
  QSet<QString> stored;
  if (const Json &ids = at(settings_, "committee_staff_ids"); ids.is_array())
    for (const Json &id : ids) stored.insert(str(id));
  return QSet<QString>(selected_.begin(), selected_.end()) != stored;
}

void PrincipalGrievancesScreen::toggleMember(const QString &id, bool on) {
  // Removing first keeps an id from standing in the list twice.
  selected_.removeAll(id);
  if (on) selected_ << id;
  recheck();
}

void PrincipalGrievancesScreen::recheck() {
  // Also called by edits in the form, so it tests for the button before using it.
  if (save_) {
    save_->setEnabled(changed() && !saving_);
    save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  }
}

QCoro::Task<void> PrincipalGrievancesScreen::save() {
  if (saving_ || !days_) co_return;
  const DaysRead days = readResponseDays(days_->text());
  if (!days.days) {
    // nothing is sent, and the stored days stay as they were
    showSnack(this, days.problem);
    co_return;
  }
  QPointer<PrincipalGrievancesScreen> self(this);
  saving_ = true;
  recheck();
  Json ids = Json::array();
  for (const QString &id : selected_) ids.push_back(ss(id));
  // The days go out as the number that was read, not as the typed text.
  Json body{{"committee_staff_ids", ids}, {"response_days", *days.days}};
  const std::optional<Json> reply = co_await sendWrite("PUT", u"/api/erp/college/grievances/settings"_s, body, u"Could not save"_s);
  if (!self) co_return;
  saving_ = false;
  if (reply) {
    // The stored settings now match what was saved, so the recheck below finds nothing changed and
    // disables Save. Without a reply they stay as they were, and the same edit can be saved again.
    settings_ = mapOf(*reply);
    // The list hands its committee to each page it opens, so it needs the new one for "Assign
    // to…".
    if (list_) list_->setCommittee(rowsOf(at(settings_, "committee")));
    showSnack(this, u"Committee saved"_s);
  }
  recheck();
}

QCoro::Task<void> PrincipalGrievancesScreen::reloadReport() {
  ApiClient *api = client();
  if (!api) co_return;
  QPointer<PrincipalGrievancesScreen> self(this);
  ApiClient &fresh = api->fresh();
  const std::optional<Json> report = co_await college_core::readChoices(fresh, u"/api/erp/college/grievances/report"_s);
  // A failed read is silent here: the figures already shown stay.
  if (!self || !report) co_return;
  report_ = mapOf(*report);
  drawReport();
}

} // namespace kavrel::college_extras
