/*
 * Shows the report cards of one section and term, and prints, issues, releases or withdraws them.
 * A new section or term clears the held reply and issue, then load runs fetchCards through the
 * panel; the typed reply travels in arrived_ to presentCards, which accepts it only if the choice
 * still matches. The widgets that depend on this state are thrown away and rebuilt by redraw, so a
 * method that changes the state must call it afterwards. The longer actions are coroutines, and
 * those that touch the screen after a wait first check through a QPointer that it still exists.
 */
#include "features/exams/report_cards_screen.h"

#include "core/values/month_names.h"
#include "core/academic/report_card_texts.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/app_config.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/flow_layout.h"
#include "features/common/html_preview.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_panel.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/common/length_limit.h"
#include "features/exams/exams_kit.h"
#include "features/exams/report_card_view.h"
#include "features/exams/section_exam_picker.h"
#include "features/print/pdf_print.h"
#include "features/print/print_button.h"
#include "features/shell/open_by_href.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// The amber warning with one link-like action at its right.
QWidget *warnBox(const QString &message, const QString &actionLabel, std::function<void()> action, QWidget *parent) {
  auto *box = new QFrame(parent);
  box->setObjectName(u"cardWarn"_s);
  box->setStyleSheet(u"QFrame#cardWarn { background: #FFFBEB; border-radius: 12px; }"_s);
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 8, 10);
  auto *text = examText(message, box, u"color: #B45309; font-size: 12.5pt;"_s);
  row->addWidget(text, 1);
  auto *button = new QPushButton(actionLabel, box);
  button->setProperty("kind", u"text"_s);
  button->setAccessibleName(actionLabel);
  // The box is the connection's context, so the action cannot fire once redraw has removed the
  // warning.
  QObject::connect(button, &QPushButton::clicked, box, [action = std::move(action)] { action(); });
  row->addWidget(button, 0, Qt::AlignVCenter);
  return box;
}

// Prefers the message an ApiError carries, then the exception's own text; the fallback is used
// just when that text is empty.
QString messageOf(const std::exception &e, const QString &otherwise) {
  if (auto *api = dynamic_cast<const ApiError *>(&e)) return api->message;
  const QString text = QString::fromUtf8(e.what());
  return text.isEmpty() ? otherwise : text;
}

QPushButton *actionButton(const QString &text, const QString &kind, const QString &icon, QWidget *parent) {
  auto *b = new QPushButton(text, parent);
  b->setProperty("kind", kind);
  // A filled button needs a white icon to stand out from its background; the other kinds use the
  // brand colour.
  const QColor colour = kind == u"filled"_s ? QColor(Qt::white) : kvColor(Kv::brand);
  if (icon == u"printer"_s) b->setIcon(outlinedPrinterIcon(colour, 18));
  else if (!icon.isEmpty()) b->setIcon(kvKeyIcon(icon, colour));
  // Button text with "&&" would be read out literally, so callers that use it set the accessible
  // name again with a single ampersand.
  b->setAccessibleName(text);
  return b;
}

} // namespace

// Text that does not parse as a date is shown unchanged instead of being dropped; a parsed time is
// converted to this machine's zone first.
QString releaseWhen(const QString &text) {
  const auto at = parseIsoDateTime(text);
  if (!at) return text;
  return dayTimeText(at->toLocalTime());
}

// Makes two sentences, one on the exams and one on the scale. Exams A and B with scheme S give
// "Built from 2 released exams: A, B. Graded on S."
QString reportCardBasis(const SectionReportCards &cards) {
  QString first;
  if (!cards.exams.isEmpty()) {
    const qsizetype n = cards.exams.size();
    first = u"Built from "_s + QString::number(n) + (n == 1 ? u" released exam"_s : u" released exams"_s) + u": "_s +
            cards.exams.join(u", "_s) + u"."_s;
  } else {
    first = u"No released exam of "_s + cards.classLabel + u" is set to "_s + cards.term + u" yet."_s;
  }
  const QString second = cards.scheme ? u"Graded on "_s + *cards.scheme + u"."_s
                                      : u"Graded on the built-in scale (no default scheme in Grading Setup)."_s;
  return first + u' ' + second;
}

QString issuedPanelText(const ReportCardIssue &issue, const QString &term) {
  QString text = u"Issued on your school's report-card template (Settings › Document Templates)."_s;
  // With reprinted at 0 the first sentence stands alone; 1 adds "1 was already issued", 3 adds "3
  // were already issued".
  if (issue.reprinted >= 1)
    text += u' ' + QString::number(issue.reprinted) + (issue.reprinted == 1 ? u" was"_s : u" were"_s) +
            u" already issued for "_s + term + u", so this is the stored copy."_s;
  return text;
}

// Only builds the dialog; the caller opens it, reads the "reason" property after acceptance and
// deletes it. The property is set on the accepting path alone, so a cancelled dialog leaves it
// empty.
QDialog *buildReissueDialog(QWidget *context, const QString &term) {
  auto *dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(u"reissueDialog"_s);
  dialog->setWindowTitle(u"Reissue report cards?"_s);
  dialog->setAccessibleName(u"Reissue report cards?"_s);
  auto *box = new QVBoxLayout(dialog);
  box->setContentsMargins(20, 18, 20, 14);
  box->setSpacing(10);
  auto *title = examText(u"Reissue report cards?"_s, dialog);
  title->setFont(kvFont(17, 700));
  box->addWidget(title);
  auto *text = examText(u"The cards already issued for "_s + term +
                         u" are revoked (they stay on record, and their QR check says so) and new numbered cards are "
                         u"issued from today's marks."_s,
                     dialog, u"font-size: 13.5pt;"_s);
  text->setMinimumWidth(280);
  box->addWidget(text);
  auto *caption = examText(u"Reason"_s, dialog);
  box->addWidget(caption);
  auto *reason = new QLineEdit(dialog);
  reason->setObjectName(u"reissueReason"_s);
  reason->setAccessibleName(u"Reason"_s);
  reason->setPlaceholderText(u"e.g. Science marks corrected"_s);
  // The limit is written again in the counter's starting text and in its update below, so the
  // three must change together.
  limitLength(reason, 300);
  caption->setBuddy(reason);
  box->addWidget(reason);
  auto *counter = examText(u"0/300"_s, dialog, u"color: #6B7690; font-size: 11pt;"_s);
  counter->setAlignment(Qt::AlignRight);
  box->addWidget(counter);
  auto *row = new QHBoxLayout;
  row->addStretch(1);
  auto *cancel = new QPushButton(u"Cancel"_s, dialog);
  cancel->setObjectName(u"reissueCancel"_s);
  cancel->setProperty("kind", u"text"_s);
  auto *ok = new QPushButton(u"Revoke && reissue"_s, dialog); // "&&": a plain ampersand, not a mnemonic
  ok->setAccessibleName(u"Revoke & reissue"_s);
  ok->setObjectName(u"reissueOk"_s);
  ok->setStyleSheet(u"QPushButton { background: #E11D48; color: white; border-radius: 10px; padding: 8px 16px; }"
                    u"QPushButton:disabled { background: %1; }"_s.arg(kvCss(Kv::neutralFill)));
  ok->setEnabled(false);
  row->addWidget(cancel);
  row->addWidget(ok);
  box->addLayout(row);
  // The button looks at the trimmed text and the counter at the raw length: three spaces show
  // 3/300 and leave the button disabled.
  QObject::connect(reason, &QLineEdit::textChanged, dialog, [ok, counter](const QString &t) {
    ok->setEnabled(!t.trimmed().isEmpty());
    counter->setText(QString::number(t.size()) + u"/300"_s);
  });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, reason] {
    if (reason->text().trimmed().isEmpty()) return;
    // A dialog's result is just a number, so the trimmed reason travels as a dynamic property. It
    // must be set before accept(), which ends the caller's wait.
    dialog->setProperty("reason", reason->text().trimmed());
    dialog->accept();
  });
  reason->setFocus();
  return dialog;
}

// Builds the frame that lasts as long as the screen: app bar, section picker, loading panel and
// the three boxes that redraw empties and refills. The closing redraw uses print_, panel_ and all
// three boxes, so it has to stay after their creation.
ReportCardsScreen::ReportCardsScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"reportCardsScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  print_ = new PrintButton(u"Print working copy"_s, [this] { printWorkingCopy(); });
  print_->setObjectName(u"printWorkingCopyBar"_s);
  print_->hide();
  auto *refresh = kvBarButton(KvIcon::refresh, u"refreshCards"_s, u"Refresh"_s);
  refresh->setShortcut(QKeySequence::Refresh);
  connect(refresh, &QToolButton::clicked, this, [this] { load(true); });
  col->addWidget(new KvAppBar({.title = u"Report Cards"_s, .actions = {print_, refresh}}, this));

  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 24);
  pc->setSpacing(10);
  pc->addWidget(examText(u"A card per student for the term: the term's released exams on your grading scheme, co-scholastic "
                      u"grades, remarks and attendance. Print a working copy, issue numbered cards, then release them to "
                      u"families."_s,
                      page, u"color: #4B5A75;"_s));
  auto *choiceBox = new QWidget(page);
  auto *cb = new QVBoxLayout(choiceBox);
  cb->setContentsMargins(0, 0, 0, 0);
  cb->setSpacing(10);
  QPointer self(this);
  picker_ = new SectionExamPicker({.onSection =
                                       [self](std::optional<QString> id, QString label) {
                                         if (self) self->pickSection(std::move(id), std::move(label));
                                       }},
                                  choiceBox);
  cb->addWidget(picker_);
  // The term and student pickers get a box of their own because redraw clears it. The section
  // picker stands outside, so it keeps its state through every redraw.
  auto *rest = new QWidget(choiceBox);
  choices_ = new QVBoxLayout(rest);
  choices_->setContentsMargins(0, 0, 0, 0);
  choices_->setSpacing(10);
  cb->addWidget(rest);
  // the read's progress, failure and notes stand in the card, under the choices
  panel_ = new LoadingPanel([this] { return fetchCards(); }, [this](LoadingPanel &, const Json &) { presentCards(); },
                            choiceBox);
  panel_->setObjectName(u"cardsPanel"_s);
  panel_->setLoadingText(u"Working out the report cards…"_s);
  // The message is shown as it comes, since fetchCards has already turned the failure into text
  // for the reader.
  panel_->setFailureText([](const QString &message) { return message; });
  panel_->setRetry(u"Pull down to try again"_s, RetryShape::line);
  auto *notesBox = new QWidget;
  notes_ = new QVBoxLayout(notesBox);
  notes_->setContentsMargins(0, 0, 0, 0);
  notes_->setSpacing(10);
  panel_->setContent(notesBox);
  cb->addWidget(panel_);
  pc->addWidget(new KvCard(choiceBox));
  auto *bodyBox = new QWidget(page);
  body_ = new QVBoxLayout(bodyBox);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(10);
  pc->addWidget(bodyBox);
  pc->addStretch(1);
  col->addWidget(readableScroll(page, 960), 1);
  redraw();
}

// All four conditions are needed. A refresh keeps the old reply_ while the new read runs, so
// having a reply does not by itself mean that the screen is settled.
bool ReportCardsScreen::ready() const { return sectionId_ && !panel_->busy() && !panel_->error() && reply_; }

const std::optional<QString> &ReportCardsScreen::errorText() const { return panel_->error(); }

// Uses the names in the reply rather than the pickers, and is empty while there is no reply.
QString ReportCardsScreen::label() const { return reply_ ? reply_->classLabel + u" · "_s + reply_->term : QString(); }

QString ReportCardsScreen::school() const { return schoolNameOf(this); }

// An empty studentId_ stands for the whole section. Counts, printing and the preview all go
// through this filter, so they follow the student picker together.
QList<ReportCard> ReportCardsScreen::cards() const {
  QList<ReportCard> out;
  if (!reply_) return out;
  for (const ReportCard &c : reply_->cards)
    if (studentId_.isEmpty() || c.studentId == studentId_) out.push_back(c);
  return out;
}

int ReportCardsScreen::withResults() const {
  int n = 0;
  for (const ReportCard &c : cards()) n += c.hasResults() ? 1 : 0;
  return n;
}

// A student belongs to one section, so that choice is cleared with the reply and the issue. The
// redraw before load takes the old section's cards off the screen before the new read starts;
// without an id, the load only resets the panel.
void ReportCardsScreen::pickSection(std::optional<QString> id, QString) {
  sectionId_ = std::move(id);
  studentId_.clear();
  reply_.reset();
  issue_.reset();
  redraw();
  load();
}

void ReportCardsScreen::pickTerm(const QString &term) {
  // Picking the current term again would otherwise discard the reply and any issued cards for
  // nothing.
  if (term.isEmpty() || term == term_) return;
  // The student choice survives a change of term here; presentCards drops it later if the new
  // reply lacks that student.
  term_ = term;
  reply_.reset();
  issue_.reset();
  redraw();
  load();
}

// No read is needed, because reply_ holds every student of the section. The issue result is
// dropped since it belonged to the previous choice of students.
void ReportCardsScreen::pickStudent(const QString &id) {
  studentId_ = id;
  issue_.reset();
  redraw();
}

QCoro::Task<void> ReportCardsScreen::load(bool fresh) {
  // Must be set before reload, because fetchCards takes the flag from the member.
  fresh_ = fresh;
  auto read = panel_->reload(); // without a section, a read of nothing that clears a failure
  // Drawn after the read is started and before it is awaited, so that the screen reflects the busy
  // panel in the meantime.
  redraw();
  co_await std::move(read);
}

QCoro::Task<Json> ReportCardsScreen::fetchCards() {
  // Taking the flag also clears it, so one forced refresh does not make later reads fresh too. The
  // panel can ask for a fresh read on its own account.
  const bool fresh = std::exchange(fresh_, false) || panel_->freshRead();
  if (!sectionId_) co_return Json::object();
  // Copied before the wait, since the user may pick another section or term while the request is
  // running. The copies also form the key that marks the reply.
  const QString section = *sectionId_, term = term_;
  AppScope *scope = AppScope::of(this);
  QPointer self(this);
  try {
    // Thrown inside the try so that it takes the same route to the panel as a failed request.
    if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
    KavrelApi api(fresh ? scope->session->client.fresh() : scope->session->client);
    SectionReportCards read = co_await api.erp.sectionReportCards(section, term);
    // The panel's Json result is just an empty object; the real reply is left in arrived_ with its
    // section and term. presentCards picks it up from there.
    if (self) self->arrived_.emplace(section + u"\n"_s + term, std::move(read));
    co_return Json::object();
  } catch (const std::exception &e) {
    // a section or term no longer chosen says nothing of its failure
    if (self && (self->sectionId_ != section || self->term_ != term)) co_return Json::object();
    // Rethrown with its final wording, because the panel passes the message on unchanged.
    throw std::runtime_error(messageOf(e, u"Couldn't load the report cards."_s).toStdString());
  }
}

// Takes the reply out of arrived_, leaving it empty, and compares its key with the present choice.
// If section 7 was asked for and section 8 is now chosen, the keys differ and reply_ stays as it
// was.
void ReportCardsScreen::presentCards() {
  auto got = std::exchange(arrived_, std::nullopt);
  // a reply for a section or term no longer chosen is dropped
  if (got && sectionId_ && got->first == *sectionId_ + u"\n"_s + term_) {
    bool kept = false;
    for (const ReportCard &c : got->second.cards) kept = kept || c.studentId == studentId_;
    // A student missing from the new cards would filter everything out and leave an empty screen,
    // so the choice falls back to the whole section.
    if (!kept) studentId_.clear();
    reply_ = std::move(got->second);
  }
  redraw();
}

// Releases or withdraws the cards of the entire section and term; the student picker has no
// influence on it. The steps are confirm, write, then read again, and nothing is written if the
// user declines.
QCoro::Task<void> ReportCardsScreen::release(bool publish) {
  if (!reply_ || !sectionId_ || releasing_) co_return;
  QPointer self(this);
  // Copied before the dialog opens, so the section and term written are the ones named in the
  // question, even if the pickers change meanwhile.
  const QString cls = reply_->classLabel, term = reply_->term, section = *sectionId_;
  ConfirmArgs ask = publish ? ConfirmArgs{.title = u"Release report cards?"_s,
                                          .text = u"Students and parents of "_s + cls + u" will see their "_s + term +
                                                  u" report card in their portal and app."_s,
                                          .confirm = u"Release"_s}
                            : ConfirmArgs{.title = u"Withdraw report cards?"_s,
                                          .text = u"Students and parents of "_s + cls + u" will no longer see their "_s +
                                                  term + u" report card."_s,
                                          .confirm = u"Withdraw"_s,
                                          .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  if (!self || !yes) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  // Set only after the early returns above, which would otherwise leave the flag on and the button
  // disabled for good.
  releasing_ = true;
  redraw();
  try {
    // Taken before the write because label() becomes empty if a new pick clears reply_ during the
    // wait.
    const QString said = label();
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.setReportCardRelease(section, term, publish);
    co_await std::move(write);
    if (!self) co_return;
    showSnack(this, publish ? u"Report cards released for "_s + said + u". Students and parents can see them now."_s
                            : u"Report cards withdrawn for "_s + said + u"."_s);
    // The new reply carries the changed publishedAt, which swaps the chip and the release or
    // withdraw button. releasing_ stays on until this read ends, so the button cannot be pressed
    // on the old state.
    auto reread = load(true);
    co_await std::move(reread);
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, messageOf(e, u"Couldn't change the release"_s));
  }
  if (!self) co_return;
  // Reached after success and after a reported failure alike, so the button comes back in both
  // cases.
  releasing_ = false;
  redraw();
}

// Prints the cards the student picker currently allows, leaving out those without results; if none
// remain, no job is started.
QCoro::Task<void> ReportCardsScreen::printWorkingCopy() {
  if (!reply_) co_return;
  QList<ReportCard> chosen;
  for (const ReportCard &c : cards())
    if (c.hasResults()) chosen.push_back(c);
  if (chosen.isEmpty()) co_return;
  auto job = printReportCards(this, chosen, *reply_, school());
  co_await std::move(job);
}

// Issues cards for the chosen student or the whole section. A reason turns the request into a
// reissue, and issuing_ refuses a second request while one is running.
QCoro::Task<void> ReportCardsScreen::issue(std::optional<QString> reissueReason) {
  if (!sectionId_ || issuing_) co_return;
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  issuing_ = true;
  redraw();
  std::optional<QStringList> students;
  // No list at all means the whole section; a single pick sends a list of one.
  if (!studentId_.isEmpty()) students = QStringList{studentId_};
  const QString verify = AppConfig::portalFor(u"principal"_s) + u"/verify"_s;
  try {
    ErpApi onceApi(once(this, api->client));
    // The reissue flag is derived from the reason being present, so the two cannot disagree.
    auto send = onceApi.issueReportCards(reissueReason, reissueReason.has_value(), *sectionId_, students, term_, verify);
    ReportCardIssue result = co_await std::move(send);
    if (!self) co_return;
    // Stored only on success; after a failure an earlier result and its panel remain.
    issue_ = std::move(result);
    showSnack(this, issueSummary(*issue_));
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, messageOf(e, u"Couldn't issue the report cards"_s));
  }
  if (!self) co_return;
  issuing_ = false;
  redraw();
}

QCoro::Task<void> ReportCardsScreen::reissue() {
  QPointer self(this);
  // The dialog is a child of the window and may be destroyed with it during the wait, hence the
  // guarded pointer.
  QPointer<QDialog> dialog = buildReissueDialog(this, term_);
  const int answer = co_await openAndWait(dialog);
  // Read before deleteLater, and only if the dialog still exists; otherwise the reason is empty
  // and the check below stops the reissue.
  const QString reason = dialog ? dialog->property("reason").toString() : QString();
  if (dialog) dialog->deleteLater();
  if (!self || answer != QDialog::Accepted || reason.isEmpty()) co_return;
  auto again = issue(reason);
  co_await std::move(again);
}

QCoro::Task<void> ReportCardsScreen::printIssued() {
  if (!issue_) co_return;
  QPointer self(this);
  const QString job = u"Report cards · "_s + label();
  // Job title and HTML are copied because a new pick can reset issue_ while the print is awaited,
  // and the preview below still needs both.
  const QString html = issue_->html;
  const bool printed = co_await printHtml(this, html, job);
  if (!self || printed) co_return;
  // this machine cannot turn HTML into print: show the cards instead
  auto *page = new QWidget;
  page->setObjectName(u"issuedCardsPreview"_s);
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new KvAppBar({.title = job}, page));
  col->addWidget(new HtmlPreview(html, page), 1);
  openExamPage(this, page);
}

// Builds the explanation of what the cards rest on, plus a warning for each group of exams left
// off them. Neither warning appears when its list is empty.
QWidget *ReportCardsScreen::notes(const SectionReportCards &reply) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto *basis = examText(reportCardBasis(reply), w, u"color: #4B5A75; font-size: 12.5pt;"_s);
  basis->setObjectName(u"cardBasis"_s);
  col->addWidget(basis);
  QPointer self(this);
  // Held-back exams and exams without a term are separate cases with separate remedies, so each
  // box links to its own module.
  if (!reply.heldBack.isEmpty())
    col->addWidget(warnBox(u"Not on these cards yet — results still held back: "_s + reply.heldBack.join(u", "_s) +
                               u". Release them under Publish Exam Result."_s,
                           u"Publish Exam Result"_s,
                           [self] {
                             if (self) openModuleByHref(self, u"/result-management/publish-exam-result"_s);
                           },
                           w));
  if (!reply.noTerm.isEmpty())
    col->addWidget(warnBox(u"These released exams have no term, so they are on no report card: "_s +
                               reply.noTerm.join(u", "_s) + u". Set their term in Manage Exam."_s,
                           u"Manage Exam"_s,
                           [self] {
                             if (self) openModuleByHref(self, u"/exam-management/manage-exam"_s);
                           },
                           w));
  return w;
}

// The counts come from redraw and cover the current student choice. With a single student picked
// who has no results, results is 0 and printing, issuing and releasing are all disabled.
QWidget *ReportCardsScreen::actions(const SectionReportCards &reply, int count, int results) {
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  col->addWidget(examText(label(), w, u"font-weight: 700;"_s));
  auto *countLine = examText(QString::number(count) + (count == 1 ? u" student"_s : u" students"_s) + u" · "_s +
                              QString::number(results) + u" with results"_s,
                          w, u"color: #4B5A75;"_s);
  countLine->setObjectName(u"cardCount"_s);
  col->addWidget(countLine);
  // publishedAt alone decides the state: it picks the chip here and the release or withdraw button
  // further down.
  auto *chip = reply.publishedAt ? new KvChip(u"Released "_s + releaseWhen(*reply.publishedAt), KvTone::ok, w)
                                 : new KvChip(u"Not released to families"_s, KvTone::warn, w);
  chip->setObjectName(u"releaseChip"_s);
  col->addWidget(chip, 0, Qt::AlignLeft);
  auto *row = new QWidget(w);
  auto *flow = new FlowLayout(row, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  QPointer self(this);
  auto *printCopy = actionButton(u"Print working copy"_s, u"outlined"_s, u"printer"_s, row);
  printCopy->setObjectName(u"printWorkingCopy"_s);
  printCopy->setEnabled(results > 0);
  connect(printCopy, &QPushButton::clicked, this, [self] {
    if (self) self->printWorkingCopy();
  });
  flow->addWidget(printCopy);
  auto *issueButton = actionButton(issuing_ ? u"Issuing…"_s : u"Issue numbered cards"_s, u"tonal"_s, u"award"_s, row);
  issueButton->setObjectName(u"issueCards"_s);
  // The accessible name stays fixed while the visible text changes to "Issuing…".
  issueButton->setAccessibleName(u"Issue numbered cards"_s);
  issueButton->setEnabled(results > 0 && !issuing_);
  connect(issueButton, &QPushButton::clicked, this, [self] {
    if (self) self->issue();
  });
  flow->addWidget(issueButton);
  if (!reply.publishedAt) {
    auto *b = actionButton(u"Release to students && parents"_s, u"filled"_s, u"arrow-forward"_s, row);
    b->setAccessibleName(u"Release to students & parents"_s);
    b->setObjectName(u"releaseCards"_s);
    b->setEnabled(results > 0 && !releasing_);
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->release(true);
    });
    flow->addWidget(b);
  } else {
    auto *b = actionButton(u"Withdraw from families"_s, u"outlined"_s, u"back"_s, row);
    b->setObjectName(u"withdrawCards"_s);
    // Unlike release, withdrawing does not depend on results, so released cards can be taken back
    // even when the current choice has none.
    b->setEnabled(!releasing_);
    connect(b, &QPushButton::clicked, this, [self] {
      if (self) self->release(false);
    });
    flow->addWidget(b);
  }
  col->addWidget(row);
  if (issue_) {
    auto *panel = new QFrame(w);
    panel->setObjectName(u"issuedPanel"_s);
    panel->setStyleSheet(u"QFrame#issuedPanel { background: #E7EEFE; border-radius: 12px; }"_s);
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(12, 10, 12, 10);
    pl->setSpacing(8);
    auto *said = examText(issuedPanelText(*issue_, term_), panel);
    said->setObjectName(u"issuedText"_s);
    pl->addWidget(said);
    auto *buttons = new QWidget(panel);
    auto *bf = new FlowLayout(buttons, 8);
    bf->setContentsMargins(0, 0, 0, 0);
    auto *printIssuedButton = actionButton(u"Print issued cards"_s, u"filled"_s, u"printer"_s, buttons);
    printIssuedButton->setObjectName(u"printIssued"_s);
    connect(printIssuedButton, &QPushButton::clicked, this, [self] {
      if (self) self->printIssued();
    });
    bf->addWidget(printIssuedButton);
    // A count above 0 means that some of the returned cards were stored copies, whose figures may
    // be older than the marks. Newly issued cards offer no reissue.
    if (issue_->reprinted > 0) {
      auto *again = actionButton(u"Reissue with current figures"_s, u"outlined"_s, u"award"_s, buttons);
      again->setObjectName(u"reissueCards"_s);
      again->setEnabled(!issuing_);
      connect(again, &QPushButton::clicked, this, [self] {
        if (self) self->reissue();
      });
      bf->addWidget(again);
    }
    pl->addWidget(buttons);
    col->addWidget(panel);
  }
  return new KvCard(w);
}

// Rebuilds everything that depends on the current state. The pickers are always made again, while
// notes and cards are added only once the screen is ready, so the early returns below leave those
// two boxes empty.
void ReportCardsScreen::redraw() {
  for (QVBoxLayout *box : {choices_, notes_, body_})
    clearBox(box);
  // A local copy that lives to the end of the method; the preview pointer below refers into it.
  const QList<ReportCard> shown = cards();
  const int results = withResults();
  print_->setVisible(ready() && results > 0);
  QPointer self(this);

  std::vector<Choice> terms;
  for (const QString &t : kCardTerms) terms.push_back({t, t});
  auto *term = new KvPicker({.label = u"Term"_s,
                             .value = term_,
                             .choices = terms,
                             .onChanged = [self](QString t) {
                               // pickTerm redraws, which clears away the very picker that is
                               // calling. Queuing lets this callback return first, and the call is
                               // dropped if the screen is destroyed before it runs.
                               if (self) QMetaObject::invokeMethod(self, [self, t] { if (self) self->pickTerm(t); }, Qt::QueuedConnection);
                             },
                             .labelAbove = true});
  term->setObjectName(u"pickTerm"_s);
  choices_->addWidget(term);
  // The empty id matches an empty studentId_, so "Whole section" is the selected entry until a
  // student is picked.
  std::vector<Choice> students{{QString(), u"Whole section"_s}};
  if (reply_)
    for (const ReportCard &c : reply_->cards) students.push_back({c.studentId, c.studentName});
  // Without a reply there are no names to offer, so the picker is disabled and has no value; the
  // hint is given only while the section is missing as well.
  auto *student = new KvPicker({.label = u"Students"_s,
                                .value = reply_ ? std::optional<QString>(studentId_) : std::nullopt,
                                .choices = students,
                                .onChanged = [self](QString id) {
                                  if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->pickStudent(id); }, Qt::QueuedConnection);
                                },
                                .emptyHint = sectionId_ ? std::nullopt : std::optional<QString>(u"Pick a class & section first"_s),
                                .enabled = reply_.has_value(),
                                .labelAbove = true});
  student->setObjectName(u"pickStudent"_s);
  choices_->addWidget(student);
  panel_->setVisible(sectionId_.has_value()); // the card keeps to its pickers until a section is chosen
  if (!ready()) {
    panel_->showContent(); // the busy bar while the section is read
    return;
  }
  // Returning here also guarantees that shown has a first element for the preview.
  if (shown.isEmpty()) {
    panel_->showEmpty({.text = u"No students in this section."_s, .icon = KvIcon::users});
    return;
  }
  panel_->showContent();
  notes_->addWidget(notes(*reply_));
  body_->addWidget(actions(*reply_, int(shown.size()), results));
  QList<QStringList> rows;
  for (const ReportCard &c : shown) rows.push_back(reportCardSummaryRow(c));
  auto *table = new KvTable(reportCardSummaryColumns(), rows);
  table->setObjectName(u"cardSummary"_s);
  auto *summary = new KvCard(table, u"Result Summary — "_s + label());
  summary->setObjectName(u"cardSummaryCard"_s);
  if (summary->titleLabel()) summary->titleLabel()->setWordWrap(true); // a long class label on a narrow window
  body_->addWidget(summary);
  auto *heading = examText(u"Preview"_s, nullptr, u"font-weight: 700; font-size: 14pt;"_s);
  body_->addWidget(heading);
  // Starts with the first card so that a section without any results still gets a preview, then
  // moves to the first card that has some. If only the second and third of three have results, the
  // second is shown.
  const ReportCard *preview = &shown.front();
  for (const ReportCard &c : shown)
    if (c.hasResults()) {
      preview = &c;
      break;
    }
  body_->addWidget(new ReportCardView(school(), *reply_, *preview));
}

} // namespace kavrel::exams
