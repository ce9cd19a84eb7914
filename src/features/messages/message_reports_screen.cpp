/*
 * Lists reported messages as cards with their kept evidence and sends the decision taken on each.
 * fetch() reads the reports, present() keeps them in reports_, and drawFigures() and drawList()
 * rebuild the counts and the cards from there. The search text, the status filter and the id being
 * written come from the ReviewList base, as does act(), which resolve() hands its write to. Note
 * fields are kept by report id in notes_, outside the life of the cards that show them.
 */
#include "features/messages/message_reports_screen.h"

#include "core/values/twelve_hour.h"
#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "features/common/field_parts.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/messages/report_sheet.h"
#include "features/messages/teacher_feedback_screen.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kavrel::messages {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// The first text of a pair is the value compared with a report's status, the second its label.
// "all" is no status of a report: filterReports() tests for it before comparing.
const std::pair<QString, QString> kStatuses[] = {{u"open"_s, u"Open"_s},
                                                 {u"reviewed"_s, u"Reviewed"_s},
                                                 {u"dismissed"_s, u"Dismissed"_s},
                                                 {u"all"_s, u"All statuses"_s}};

constexpr Argb amberMessageReports = opaque(0xD97706);
constexpr Argb green = opaque(0x16A34A);
constexpr Argb blue = opaque(0x2563EB);
constexpr int kNoteLimit = 1000;

// Entries that are not objects are dropped here, so the search and the cards can read fields by
// name without checking again.
std::vector<Json> evidenceOf(const Json &report) {
  std::vector<Json> out;
  for (const Json &e : academic::listOr(academic::member(report, "evidence")))
    if (e.is_object()) out.push_back(e);
  return out;
}

// A missing or unreadable number counts as 0, which hides the line about earlier reports. A
// fraction is cut, so 2.9 becomes 2.
qint64 priorOf(const Json &report) {
  const std::optional<double> n = readNumber(academic::member(report, "prior_reports"));
  return n ? qint64(*n) : 0;
}

QString capitalised(const QString &s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

QLabel *pill(const QString &text, Argb color, QWidget *parent) {
  QLabel *l = teacher::deskText(text, 11.5, 700, color, parent);
  l->setWordWrap(false);
  return l;
}

} // namespace

// The status must match exactly, while the text may match in the names, the note or a kept message
// body. A search for " LATE " is trimmed and lowered to "late" and finds a report whose kept
// message says "Came late again". A search of spaces alone counts as no search.
std::vector<Json> filterReports(const std::vector<Json> &reports, const QString &search, const QString &status) {
  const QString needle = search.trimmed().toLower();
  std::vector<Json> out;
  for (const Json &r : reports) {
    if (status != u"all" && textAt(r, "status") != status) continue;
    if (!needle.isEmpty()) {
      bool hit = textAt(r, "reported_name").toLower().contains(needle) || textAt(r, "reporter_name").toLower().contains(needle) ||
                 textAt(r, "note").toLower().contains(needle);
      // Once something has matched, the short circuit leaves the remaining bodies unread.
      for (const Json &e : evidenceOf(r)) hit = hit || textAt(e, "body").toLower().contains(needle);
      if (!hit) continue;
    }
    out.push_back(r);
  }
  return out;
}

QString reportPerson(const QString &name, const QString &role) {
  QString out = name.isEmpty() ? u"A school member"_s : name;
  if (!role.isEmpty()) out += u", "_s + role;
  return out;
}

// The value is moved to local time before the date is taken, because the day itself can change:
// 20:30 UTC on 4 March is 2:00 am on 5 March at UTC+5:30.
QString reportWhen(const Json &value) {
  const std::optional<QDateTime> at = value.is_string() ? parseIsoDateTime(textOf(value)) : std::nullopt;
  if (!at || !at->isValid()) return {};
  const QDateTime local = at->toLocalTime();
  return dayMonthYear(local.date(), true) + u", "_s + twelveHourText(local.time(), {.twoDigitHour = false});
}

// An unknown key is returned as it stands, so a report with a reason outside the known list still
// shows something.
QString reasonLabel(const QString &key) {
  for (const ReportReason &r : reportReasons())
    if (r.key == key) return r.label;
  return key;
}

MessageReportsScreen::MessageReportsScreen(QWidget *parent) : ReviewList(u"open"_s, parent) {
  setObjectName(u"messageReportsScreen"_s);
  setHeader(new KvAppBar({.title = u"Message Reports"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  setLoadingText(u"Loading reports"_s);
  // the counts, search and filter stay above a failed or empty list
  auto *top = new QWidget;
  figures_ = new QVBoxLayout(top);
  figures_->setContentsMargins(16, 16, 16, 0);
  figures_->setSpacing(10);
  auto *rows = new QWidget;
  list_ = new QVBoxLayout(rows);
  list_->setContentsMargins(16, 16, 16, 24);
  list_->setSpacing(8);
  setContent(listPageContent(this, top, rows, 880));
  // Drawn once with no reports, so the counts stand at 0 and the filters are in place before the
  // first reply.
  drawFigures();
}

QCoro::Task<Json> MessageReportsScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw ApiError(0, u"you are not signed in"_s);
  // The coroutine's frame holds this pointer, so the API object lasts while the read is suspended.
  auto api = std::make_shared<KavrelApi>(freshRead() ? client->fresh() : *client);
  std::vector<Json> list;
  try {
    list = co_await api->comm.messageReports();
  } catch (const ApiError &e) {
    // The status is passed on unchanged; the message is replaced just when it is blank.
    throw ApiError(e.status, e.message.trimmed().isEmpty() ? u"Could not load reports"_s : e.message);
  } catch (...) {
    // Other exceptions become an ApiError with status 0, so a failure leaves here as one type with
    // a readable sentence.
    throw ApiError(0, u"Could not load reports"_s);
  }
  co_return Json(list);
}

void MessageReportsScreen::present(const Json &data) {
  reports_.clear();
  for (const Json &r : academic::listOr(data))
    if (r.is_object()) reports_.push_back(r);
  drawFigures();
  drawList();
}

void MessageReportsScreen::drawFigures() {
  teacher::clearColumn(figures_);
  QWidget *host = figures_->parentWidget();
  figures_->addWidget(teacher::deskText(
      u"Messages people reported to you. The messages shown are the copy kept when the report was made."_s, 14, 500,
      Kv::secondary, host));
  // The counts run over every report held, whatever the search and filter say. Each comparison
  // adds 0 or 1. A report with some fourth status adds to the total alone, so three open, two
  // reviewed and one other show as 3, 2, 0 and 6.
  qint64 open = 0, reviewed = 0, dismissed = 0;
  for (const Json &r : reports_) {
    const QString s = textAt(r, "status");
    open += s == u"open";
    reviewed += s == u"reviewed";
    dismissed += s == u"dismissed";
  }
  figures_->addWidget(new KpiRow({new KpiTile(u"Open"_s, QString::number(open), KvIcon::warning, amberMessageReports),
                                  new KpiTile(u"Reviewed"_s, QString::number(reviewed), KvIcon::warning, green),
                                  new KpiTile(u"Dismissed"_s, QString::number(dismissed), KvIcon::warning, blue),
                                  new KpiTile(u"Total received"_s, QString::number(reports_.size()), KvIcon::warning, blue)},
                                 host));
  // The filter controls share the column emptied above, so they have to be added again on each
  // draw.
  addFilters(host, u"Search by name, note or message"_s, kStatuses, u"report"_s);
}

void MessageReportsScreen::drawList() {
  // the note fields outlive the redraw, with what was typed in them
  for (QPlainTextEdit *note : std::as_const(notes_)) {
    note->hide();
    // A Qt parent deletes its children. Moving the field from its card to the screen before the
    // cards are cleared keeps it alive, and keeps the pointers in notes_ valid.
    note->setParent(this);
  }
  teacher::clearColumn(list_);
  const std::vector<Json> rows = shown();
  if (rows.empty()) {
    // The order of the tests picks the sentence: nothing held at all, then a changed filter or a
    // typed search that matched nothing, then the plain open view with no open reports left.
    showEmpty({.text = reports_.empty() ? u"No reports. When someone reports a message in Messages, it appears here and on your bell."_s
                       : status_ != u"open" || !search_.trimmed().isEmpty() ? u"Nothing matches that filter."_s
                                                                            : u"No open reports."_s});
    return;
  }
  showContent();
  QWidget *host = list_->parentWidget();
  for (const Json &r : rows) list_->addWidget(card(r, host));
  list_->addStretch(1);
}

// Builds one report from top to bottom: who and why, who reported it, the evidence, then either
// the decision form or the outcome. An open report gets the note field with two buttons; one with
// another status gets its outcome and a way to open it again.
QWidget *MessageReportsScreen::card(const Json &r, QWidget *host) {
  const QString id = textAt(r, "id");
  const QString status = textAt(r, "status");
  // Just the card whose decision is being sent has its buttons disabled; the others stay usable.
  const bool busy = busyId_ && *busyId_ == id;
  auto *box = new QWidget(host);
  box->setObjectName(u"reportCard"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border and background on this box; a rule without it would pass down
  // to the child widgets.
  box->setStyleSheet(u"#reportCard { background: white; border: 1px solid %1; border-radius: 16px; }"_s.arg(kvCss(Kv::rim)));
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(8);

  auto *head = new QHBoxLayout;
  head->setSpacing(8);
  const QString reported = reportPerson(textAt(r, "reported_name"), textAt(r, "reported_role"));
  QLabel *who = teacher::deskText(reported, 14.5, 700, Kv::ink);
  head->addWidget(who, 1);
  head->addWidget(pill(reasonLabel(textAt(r, "reason")), Kv::danger, box));
  QLabel *statusPill =
      pill(capitalised(status), status == u"open" ? amberMessageReports : status == u"reviewed" ? green : Kv::muted, box);
  statusPill->setObjectName(u"reportStatusPill"_s);
  head->addWidget(statusPill);
  col->addLayout(head);
  // One earlier report reads "Reported 1 time before", three read "Reported 3 times before", and
  // none adds no line.
  if (const qint64 prior = priorOf(r); prior > 0) {
    QLabel *before = teacher::deskText(u"Reported "_s + QString::number(prior) + (prior == 1 ? u" time"_s : u" times"_s) +
                                           u" before"_s,
                                       12.5, 600, Kv::danger);
    before->setObjectName(u"priorReports"_s);
    col->addWidget(before);
  }
  // A report that names a message is about that message; one without an id is about the whole
  // chat.
  const bool oneMessage = !textAt(r, "message_id").isEmpty();
  col->addWidget(plainLine(u"Reported by "_s + reportPerson(textAt(r, "reporter_name"), textAt(r, "reporter_role")) + u" on "_s +
                               reportWhen(academic::member(r, "created_at")) + u", "_s +
                               (oneMessage ? u"about one message."_s : u"about the chat."_s),
                           box, Kv::muted, 12.5));
  if (const QString note = textAt(r, "note"); !note.isEmpty())
    col->addWidget(plainLine(u"\""_s + note + u"\""_s, box, Kv::ink, 13.5));

  auto *evidence = new QWidget(box);
  evidence->setObjectName(u"reportEvidence"_s);
  evidence->setAttribute(Qt::WA_StyledBackground);
  evidence->setStyleSheet(u"#reportEvidence { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::neutralFill)));
  auto *ev = new QVBoxLayout(evidence);
  ev->setContentsMargins(10, 10, 10, 10);
  ev->setSpacing(8);
  const std::vector<Json> kept = evidenceOf(r);
  if (kept.empty()) ev->addWidget(plainLine(u"No message text was kept with this report."_s, evidence, Kv::muted, 12.5));
  for (const Json &m : kept) {
    // The check of oneMessage comes first because, in a report about the chat, the report's id is
    // empty and would equal that of a kept message without one.
    const bool theOne = oneMessage && textAt(m, "message_id") == textAt(r, "message_id");
    auto *block = new QWidget(evidence);
    block->setObjectName(theOne ? u"reportedMessage"_s : u"keptMessage"_s);
    block->setAttribute(Qt::WA_StyledBackground);
    // The selector is built from the object name, so the name has to be set before this line. The
    // reported message gets a thicker amber border than the messages around it.
    block->setStyleSheet(u"#%1 { background: white; border: %2px solid %3; border-radius: 10px; }"_s.arg(
        block->objectName(), theOne ? u"1.4"_s : u"1"_s, theOne ? kvCss(amberMessageReports) : kvCss(Kv::rim)));
    auto *bl = new QVBoxLayout(block);
    bl->setContentsMargins(10, 8, 10, 8);
    bl->setSpacing(3);
    // A sender who is not the reported person is shown as the reporter. If the report lacks that
    // side's name, a general word stands in for it.
    const bool byReported = textAt(m, "sender_id") == textAt(r, "reported_user_id");
    QString sender = byReported ? textAt(r, "reported_name") : textAt(r, "reporter_name");
    if (sender.isEmpty()) sender = byReported ? u"Reported person"_s : u"Reporter"_s;
    bl->addWidget(plainLine(sender + u" · "_s + reportWhen(academic::member(m, "created_at")), block, Kv::secondary, 11.5, 700));
    const QString body = textAt(m, "body");
    // A message without text is shown as an attachment, so its block is not left blank.
    bl->addWidget(plainLine(body.isEmpty() ? u"(a photo or file)"_s : body, block, Kv::ink, 13.5));
    ev->addWidget(block);
  }
  col->addWidget(evidence);

  if (status == u"open") {
    // Indexing adds a null entry for a new id, and the reference lets the field made below be
    // stored in it. Nothing may be added to the hash while the reference is in use. A report drawn
    // before finds its old field here, typed text included.
    QPlainTextEdit *&note = notes_[id];
    if (!note) {
      note = new QPlainTextEdit(this);
      note->setObjectName(u"reportNote"_s);
      note->setPlaceholderText(u"What you did (optional, kept with the report)"_s);
      note->setAccessibleName(u"What you did (optional, kept with the report)"_s);
      note->setTabChangesFocus(true);
      // Room for two lines of text plus 18 pixels: a line spacing of 17 gives 52.
      note->setFixedHeight(note->fontMetrics().lineSpacing() * 2 + 18);
    }
    auto *counter = plainLine({}, box, Kv::muted, 11.5);
    counter->setAlignment(Qt::AlignRight);
    // The counter is made anew with each card while the field is kept, so the two are joined again
    // on every draw.
    limitText(note, counter, kNoteLimit);
    col->addWidget(note);
    // drawList() hid the field before clearing the cards, and adding it to a layout does not undo
    // that, so it must be shown again.
    note->show();
    col->addWidget(counter);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(kvIcon(KvIcon::checkCircle, green), u"Reviewed"_s, box);
    ok->setObjectName(u"markReviewed"_s);
    auto *no = new QPushButton(kvIcon(KvIcon::close, Kv::muted), u"Dismiss"_s, box);
    no->setObjectName(u"dismissReport"_s);
    ok->setEnabled(!busy);
    no->setEnabled(!busy);
    // The id is captured by value because the row belongs to a list that ends with drawList(). The
    // dropped task still runs to its end, as QCoro tasks do.
    connect(ok, &QPushButton::clicked, this, [this, id] { (void)resolve(id, u"reviewed"_s); });
    connect(no, &QPushButton::clicked, this, [this, id] { (void)resolve(id, u"dismissed"_s); });
    buttons->addWidget(ok);
    buttons->addWidget(no);
    buttons->addStretch(1);
    col->addLayout(buttons);
  } else {
    auto *line = new QHBoxLayout;
    // With a note the line reads like "Reviewed 05 Mar 2026, 9:05 am: Spoke to both".
    QString done = (status == u"reviewed" ? u"Reviewed"_s : u"Dismissed"_s) + u" "_s + reportWhen(academic::member(r, "resolved_at"));
    if (const QString how = textAt(r, "resolution_note"); !how.isEmpty()) done += u": "_s + how;
    QLabel *doneLine = plainLine(done, box, Kv::secondary, 12.5);
    doneLine->setObjectName(u"reportResolution"_s);
    line->addWidget(doneLine, 1);
    auto *again = textButton(u"Open again"_s, box, KvIcon::refresh);
    again->setObjectName(u"openAgain"_s);
    again->setEnabled(!busy);
    connect(again, &QPushButton::clicked, this, [this, id] { (void)resolve(id, u"open"_s); });
    line->addWidget(again);
    col->addLayout(line);
  }
  box->setAccessibleName(reported + u", "_s + reasonLabel(textAt(r, "reason")) + u", "_s + capitalised(status));
  return box;
}

// Both texts are taken by value, since the coroutine can outlive the click that started it.
QCoro::Task<void> MessageReportsScreen::resolve(QString id, QString status) {
  // Stops a second decision on the same report while the first is being sent; a decision on
  // another report passes this check.
  if (busyId_ == id) co_return;
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  // A report that was not shown as open since the screen was made has no field, and value() then
  // gives null. That case and a blank note both send no note at all.
  QPlainTextEdit *field = notes_.value(id);
  const QString typed = field ? field->toPlainText().trimmed() : QString();
  const std::optional<QString> note = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
  // named: GCC 12 destroys a temporary in a co_await twice
  std::function<QCoro::Task<void>(ApiClient &)> send = [id, status, note](ApiClient &writes) -> QCoro::Task<void> {
    CommApi comm(writes);
    co_await comm.resolveMessageReport(id, status, note);
  };
  const QString done = status == u"reviewed" ? u"Marked reviewed"_s : status == u"dismissed" ? u"Dismissed"_s : u"Opened again"_s;
  co_await act(id, *client, std::move(send), done);
}

} // namespace kavrel::messages
