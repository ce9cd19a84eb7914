/*
 * Shows a teacher one section's report cards for one term and prints the cards that have results.
 * Picking a section or term drops the held reply, redraws and reloads; fetch() then reads the
 * cards and present() stores them in reply_, from which redraw() builds the whole body. The typed
 * reply travels through the shared holder fetched_, while the Json that fetch() returns only tells
 * present() whether a section was picked at all. Printing and the preview work from reply_, so
 * neither has anything to show between a new choice and its answer.
 */
#include "features/exams/teacher_report_cards_screen.h"

#include "core/academic/report_card_texts.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/exams/exam_pick_kit.h"
#include "features/exams/exams_kit.h"
#include "features/exams/report_card_view.h"
#include "features/print/print_button.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// Keeps the order of the reply and leaves out cards without results. With 30 cards of which 28
// have results, the summary table still lists 30 rows, while print() sends 28 and the preview
// takes the first of those 28.
QList<ReportCard> withResultsOf(const SectionReportCards &reply) {
  QList<ReportCard> out;
  for (const ReportCard &c : reply.cards)
    if (c.hasResults()) out.push_back(c);
  return out;
}

} // namespace

// The day is taken after conversion to local time, so it can differ from the day in the text:
// 2025-03-05T20:00:00Z reads as 6 Mar 2025 at UTC+5:30. The C locale keeps the month name in
// English whatever the system language is.
QString TeacherReportCardsScreen::releaseDay(const QString &when) {
  const auto at = parseIsoDateTime(when);
  if (!at) return {};
  const QDate day = at->toLocalTime().date();
  return QString::number(day.day()) + u' ' + QLocale::c().monthName(day.month(), QLocale::ShortFormat) + u' ' +
         QString::number(day.year());
}

TeacherReportCardsScreen::TeacherReportCardsScreen(std::vector<Choice> sections, QWidget *parent)
    : LoadingScreen(parent), sections_(std::move(sections)) {
  setObjectName(u"teacherReportCardsScreen"_s);
  // A teacher with a single section gets it preselected, so the first load already reads cards.
  // With two or more, sectionId_ stays empty and fetch() has nothing to read until one is picked.
  if (sections_.size() == 1) sectionId_ = sections_.front().id;
  setRetry(u"Try again"_s, RetryShape::line);
  setLoadingText(u"Working out the report cards"_s);
  barPrint_ = new PrintButton(u"Print report cards"_s, [this] { print(); });
  barPrint_->setObjectName(u"printTeacherCardsBar"_s);
  barPrint_->hide();
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Report Cards"_s, .actions = {barPrint_, refreshButton()}}, this));
  // the line and the choices stay above a failed or empty read, so another class can be picked
  auto *top = new QWidget;
  auto *tc = new QVBoxLayout(top);
  tc->setContentsMargins(16, 12, 16, 0);
  tc->setSpacing(10);
  tc->addWidget(examText(u"Your classes, from released results."_s, top, u"color: #4B5A75;"_s));
  auto *choiceBox = new QWidget(top);
  choices_ = new QVBoxLayout(choiceBox);
  choices_->setContentsMargins(0, 0, 0, 0);
  choices_->setSpacing(10);
  // Without sections the box stays hidden and drawChoices() adds no pickers, so the toolbar shows
  // just its one line of text.
  if (sections_.empty()) choiceBox->hide();
  else tc->addWidget(new KvCard(choiceBox));
  setToolbar(readableBand(top, 960));
  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 24);
  pc->setSpacing(10);
  auto *bodyBox = new QWidget(page);
  body_ = new QVBoxLayout(bodyBox);
  body_->setContentsMargins(0, 0, 0, 0);
  body_->setSpacing(10);
  pc->addWidget(bodyBox);
  pc->addStretch(1);
  setContent(readableScroll(page, 960));
  drawChoices();
}

// An empty id or the section already shown is ignored, which avoids a needless read.
void TeacherReportCardsScreen::pickSection(const QString &id) {
  if (id.isEmpty() || sectionId_ == id) return;
  sectionId_ = id;
  // Must come before redraw(): the old section's cards would otherwise stay on screen, and
  // printable, under the newly picked name until the new reply arrives.
  reply_.reset();
  redraw();
  reload();
}

// Works as pickSection() does, for the term. With no section picked yet the new term is still
// kept, and the reload ends in the hint to pick a class.
void TeacherReportCardsScreen::pickTerm(const QString &term) {
  if (term.isEmpty() || term_ == term) return;
  term_ = term;
  reply_.reset();
  redraw();
  reload();
}

QCoro::Task<Json> TeacherReportCardsScreen::fetch() {
  if (!sectionId_) co_return Json(); // nothing to read until a class is picked
  // Copied before the await, because sectionId_ and term_ can change through the pickers while the
  // read is under way.
  const QString section = *sectionId_, term = term_;
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  // The holder is shared between this coroutine and the member. A later read puts a new holder in
  // fetched_, so an earlier one that finishes late writes into its own holder and can't overwrite
  // the newer reply.
  auto out = std::make_shared<std::optional<SectionReportCards>>();
  fetched_ = out; // each read hands over its own reply
  KavrelApi api(freshRead() ? scope->session->client.fresh() : scope->session->client);
  try {
    SectionReportCards read = co_await api.erp.sectionReportCards(section, term);
    *out = std::move(read);
  } catch (const ApiError &) {
    // An ApiError passes through unchanged so that its own message reaches the teacher, since
    // failureText() returns the message as it is. Other exceptions are replaced below by one with
    // a fixed text.
    throw;
  } catch (...) {
    throw ApiError(0, u"Couldn't load the report cards."_s);
  }
  // This object only has to be non-null; present() takes the cards from fetched_ and doesn't read
  // the section from it.
  co_return Json{{"section", ss(section)}};
}

void TeacherReportCardsScreen::present(const Json &data) {
  // Null comes from fetch() when no section is picked. The text then depends on whether the
  // teacher has no sections at all or just hasn't chosen one.
  if (data.is_null()) {
    reply_.reset();
    redraw();
    showEmpty(sections_.empty()
                  ? EmptyState{.text = u"No classes assigned yet. Report cards show here for the sections you teach."_s,
                               .icon = KvIcon::school}
                  : EmptyState{.text = u"Pick one of your classes to see its report cards for the term."_s});
    return;
  }
  reply_ = *fetched_;
  redraw();
}

QCoro::Task<void> TeacherReportCardsScreen::print() {
  // Both print buttons end here, and the checks are repeated because the reply may have been
  // dropped since the button was drawn. With no reply, or no card with results, nothing is
  // printed.
  if (!reply_) co_return;
  const QList<ReportCard> cards = withResultsOf(*reply_);
  if (cards.isEmpty()) co_return;
  auto job = printReportCards(this, cards, *reply_, schoolNameOf(this));
  co_await std::move(job);
}

// Builds the lines above the summary: release state, the exams the cards are built from and, if
// there are any, the results held back. The returned widget has no parent; redraw() gives it one
// by adding it to body_.
QWidget *TeacherReportCardsScreen::notes(const SectionReportCards &reply) {
  auto *w = new QWidget;
  auto *c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(8);
  auto *chip = reply.publishedAt
                   ? new KvChip(u"Released to families "_s + releaseDay(*reply.publishedAt), KvTone::ok, w)
                   : new KvChip(u"Not released to families yet"_s, KvTone::warn, w);
  chip->setObjectName(u"teacherCardsRelease"_s);
  c->addWidget(chip, 0, Qt::AlignLeft);
  const QString line = reply.exams.isEmpty()
                           ? QString(u"No released exam of "_s + reply.classLabel + u" is set to "_s + reply.term + u" yet."_s)
                           : QString(u"Built from "_s + reply.exams.join(u", "_s) + u"."_s);
  auto *built = examText(line, w, u"color: #4B5A75; font-size: 12.5pt;"_s);
  built->setObjectName(u"teacherCardsBuilt"_s);
  c->addWidget(built);
  if (!reply.heldBack.isEmpty()) {
    auto *held = examText(u"Not on these cards yet — results the office has not released: "_s +
                              reply.heldBack.join(u", "_s) + u"."_s,
                          w, u"background: #FFFBEB; color: #B45309; border-radius: 12px; padding: 10px;"_s);
    held->setObjectName(u"teacherCardsHeldBack"_s);
    c->addWidget(held);
  }
  return w;
}

void TeacherReportCardsScreen::drawChoices() {
  // The pickers are rebuilt on each redraw, so their shown values follow sectionId_ and term_.
  clearBox(choices_);
  if (sections_.empty()) return;
  QPointer self(this);
  auto *sp = new KvPicker({.label = u"Class & section"_s,
                           .value = sectionId_,
                           .choices = sections_,
                           .onChanged =
                               [self](QString id) {
                                 // The call is queued because pickSection() redraws and so clears
                                 // away the very picker that is reporting the change. The picker's
                                 // handler can return first. self is tested again inside, since
                                 // the screen may be gone by the time the queued call runs.
                                 if (self)
                                   QMetaObject::invokeMethod(
                                       self, [self, id] { if (self) self->pickSection(id); }, Qt::QueuedConnection);
                               },
                           .hint = u"Pick a class & section"_s,
                           .labelAbove = true});
  sp->setObjectName(u"teacherCardsSection"_s);
  choices_->addWidget(sp);
  auto *tp = new KvPicker({.label = u"Term"_s,
                           .value = term_,
                           .choices = termChoices(examTerms()),
                           .onChanged =
                               [self](QString t) {
                                 // Queued for the same reason as the section picker: pickTerm()
                                 // clears this picker too.
                                 if (self)
                                   QMetaObject::invokeMethod(
                                       self, [self, t] { if (self) self->pickTerm(t); }, Qt::QueuedConnection);
                               },
                           .labelAbove = true});
  tp->setObjectName(u"teacherCardsTerm"_s);
  choices_->addWidget(tp);
}

void TeacherReportCardsScreen::redraw() {
  drawChoices();
  clearBox(body_);
  const bool isReady = ready();
  const bool printable = isReady && reply_ && reply_->withResults() > 0;
  // Set before the early returns below, so the bar button also disappears when the body is left
  // empty.
  barPrint_->setVisible(printable);
  if (sections_.empty()) return;
  if (!isReady || !reply_) return;
  body_->addWidget(notes(*reply_));
  // The notes are already added at this point, so a section without students still shows its
  // release state.
  if (reply_->cards.isEmpty()) {
    body_->addWidget(new Note(u"No students in "_s + reply_->classLabel + u"."_s, KvIcon::users));
    return;
  }
  auto *inner = new QWidget;
  auto *ic = new QVBoxLayout(inner);
  ic->setContentsMargins(0, 0, 0, 0);
  ic->setSpacing(10);
  QList<QStringList> rows;
  // Students without results get a row here as well; only printing and the preview leave them out.
  for (const ReportCard &c : reply_->cards) rows.push_back(reportCardSummaryRow(c));
  auto *table = new KvTable(reportCardSummaryColumns(), rows);
  table->setObjectName(u"teacherCardSummary"_s);
  ic->addWidget(table);
  auto *printBtn = new QPushButton(printable ? u"Print"_s : u"No released results on these cards yet"_s, inner);
  printBtn->setObjectName(u"printTeacherCards"_s);
  printBtn->setProperty("kind", u"outlined"_s);
  printBtn->setIcon(outlinedPrinterIcon(QColor(0x1E, 0x3A, 0x8A), 18));
  // The button stays visible but disabled when no card has results, and its label gives the
  // reason. The one in the bar is hidden instead.
  printBtn->setEnabled(printable);
  connect(printBtn, &QPushButton::clicked, this, [this] { print(); });
  ic->addWidget(printBtn, 0, Qt::AlignLeft);
  auto *summary = new KvCard(inner, reply_->classLabel + u" · "_s + reply_->term);
  summary->setObjectName(u"teacherCardSummaryCard"_s);
  if (summary->titleLabel()) summary->titleLabel()->setWordWrap(true);
  body_->addWidget(summary);
  const QList<ReportCard> results = withResultsOf(*reply_);
  if (results.isEmpty()) return;
  body_->addWidget(examText(u"Preview"_s, nullptr, u"font-weight: 700; font-size: 14pt;"_s));
  body_->addWidget(new ReportCardView(schoolNameOf(this), *reply_, results.front()));
}

} // namespace kavrel::exams
