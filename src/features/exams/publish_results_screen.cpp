/*
 * Shows the exams of a scope as cards and changes their `result_status`, singly or in bulk. A read
 * starts in load, which has the panel run fetchExams and hand the reply to presentExams; redraw
 * then rebuilds the cards from `exams_`. The writes, toggleOne and publishAll, hold `busy_` from
 * the confirmed choice until the list has been read again, so the cards follow the stored state
 * and not a local guess. The section chosen in the picker is shared by the reads and the bulk
 * write, and scopeKnown guards both.
 */
#include "features/exams/publish_results_screen.h"

#include "core/academic/exam_counts.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_panel.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/exams/exams_kit.h"
#include "features/exams/section_exam_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::exams {

using namespace academic;

namespace {

// Only the exact string "published" counts; a null or any other status is treated as held back,
// both on the card and when toggleOne picks the new value.
bool isPublished(const Json &exam) { return member(exam, "result_status") == Json("published"); }

} // namespace

PublishResultsScreen::PublishResultsScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"publishResultsScreen"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto *refresh = new QPushButton(u"Refresh"_s);
  refresh->setObjectName(u"refreshResults"_s);
  refresh->setProperty("kind", u"text"_s);
  refresh->setShortcut(QKeySequence::Refresh);
  // The refresh button asks for a fresh read, while the other calls to load use the session's
  // ordinary client.
  connect(refresh, &QPushButton::clicked, this, [this] { load(true); });
  col->addWidget(new KvAppBar({.title = u"Publish Results"_s, .actions = {refresh}}, this));
  auto *page = new QWidget;
  auto *pc = new QVBoxLayout(page);
  pc->setContentsMargins(16, 12, 16, 16);
  pc->setSpacing(10);
  pc->addWidget(examText(u"Publishing is what makes marks visible to students and parents — until then only staff can see them."_s,
                      page, u"color: #6B7690;"_s));
  // The picker's callback goes through a guarded pointer, so a choice that arrives after the
  // screen is destroyed does nothing.
  QPointer self(this);
  picker_ = new SectionExamPicker({.onSection =
                                       [self](std::optional<QString> id, QString label) {
                                         if (self) self->chooseSection(std::move(id), std::move(label));
                                       }},
                                  page);
  pc->addWidget(new KvCard(picker_));
  panel_ = new LoadingPanel([this] { return fetchExams(); }, [this](LoadingPanel &, const Json &data) { presentExams(data); },
                            page);
  panel_->setLoadingText(u"Loading exams"_s);
  auto *listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  panel_->setContent(listBox);
  pc->addWidget(panel_);
  pc->addStretch(1);
  col->addWidget(readableScroll(page, 860), 1);
  auto *bar = new QWidget(this);
  all_ = barButton(bar, u"Publish every held-back result"_s, u"publishAll"_s);
  connect(all_, &QPushButton::clicked, this, [this] { publishAll(); });
  col->addWidget(bar);
  // Has to come last: redraw uses `list_`, `panel_` and `all_`, which are all created above.
  redraw();
}

void PublishResultsScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the screen appears again; the flag keeps the first read from
  // being repeated on later shows.
  if (started_) return;
  started_ = true;
  load();
}

// Once this has run, `label_` is set, so the scope is known only if an id came with it. Before any
// choice both are unset and the exams are read without a section. With no id and the label "5-B"
// the list is emptied and nothing is read, so the previous section's exams cannot stay on show
// under the new label.
void PublishResultsScreen::chooseSection(std::optional<QString> id, QString label) {
  sectionId_ = std::move(id);
  label_ = std::move(label);
  if (!scopeKnown()) {
    exams_ = Json::array();
    redraw(); // a read still on its way is dropped when it lands
    return;
  }
  load();
}

QCoro::Task<void> PublishResultsScreen::load(bool fresh) {
  if (!scopeKnown()) co_return;
  fresh_ = fresh;
  // Publishing in bulk is shut off while the list is being read; the redraw at the end of
  // presentExams decides again whether it may be used.
  all_->setEnabled(false);
  co_await panel_->reload();
}

QCoro::Task<Json> PublishResultsScreen::fetchExams() {
  AppScope *scope = AppScope::of(this);
  // Thrown outside the try below, so a missing session leaves the fetch as an exception, whereas a
  // failed read is turned into a "kept" reply.
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  const QString section = sectionId_.value_or(QString());
  // The request for a fresh read is used up here, so if the panel runs the fetch again without
  // load it takes the ordinary client.
  const bool fresh = std::exchange(fresh_, false);
  KavrelApi api(fresh ? scope->session->client.fresh() : scope->session->client);
  try {
    ErpApi::ExamFilter filter;
    filter.sectionId = section;
    const auto exams = co_await api.erp.formalExams(filter);
    // The section travels with the reply because the choice may change during the wait;
    // presentExams compares the two.
    co_return Json{{"section", ss(section)}, {"exams", Json(exams)}};
  } catch (const std::exception &) {
  }
  co_return Json{{"section", ss(section)}, {"kept", true}}; // the list keeps what it held
}

void PublishResultsScreen::presentExams(const Json &data) {
  // A reply counts only for the section still chosen. If "A" was asked for and "B" picked
  // meanwhile, "A" differs from "B" and `exams_` is left alone. The test for "kept" must come
  // before `at("exams")`, since a failed read carries no such key and `at` would throw.
  const bool current = scopeKnown() && textAt(data, "section") == sectionId_.value_or(QString());
  if (current && !data.contains("kept")) exams_ = data.at("exams");
  redraw();
}

// The exam is taken by value because the coroutine outlives the click, and the redraws along the
// way delete the card whose button held it. Holding back asks first, as it takes away something
// families can already see; publishing a single exam goes straight through.
QCoro::Task<void> PublishResultsScreen::toggleOne(Json exam) {
  KavrelApi *api = examsApi(this);
  if (!api || busy_) co_return;
  QPointer self(this);
  const bool published = isPublished(exam);
  if (published) {
    ConfirmArgs ask{.title = QString(u"Hold back the results for “"_s + textAt(exam, "name") + u"”?"_s),
                    .text = u"Students will stop seeing them."_s,
                    .confirm = u"Hold back"_s};
    const bool yes = co_await confirmDialog(this, ask);
    // The screen may be destroyed while a dialog or request is awaited, so `self` is checked after
    // each wait before a member is touched.
    if (!self || !yes) co_return;
  }
  busy_ = true;
  redraw();
  try {
    Json body = Json::object();
    // The new value is the opposite of what the card showed when it was clicked, and it is the
    // only field sent.
    body["result_status"] = published ? "not_published" : "published";
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.updateFormalExam(textAt(exam, "id"), body);
    co_await std::move(write);
    if (!self) co_return;
    // Awaited while `busy_` is still set, so the cards drawn from this read have disabled buttons
    // until the final redraw below.
    co_await load();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Could not change that: "_s + failureText(e));
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

QCoro::Task<void> PublishResultsScreen::publishAll() {
  KavrelApi *api = examsApi(this);
  if (!api || busy_ || !scopeKnown()) co_return;
  QPointer self(this);
  ConfirmArgs ask{.title = u"Publish held-back results?"_s,
             .text = u"Every student and guardian in scope will be able to see their marks. Exams with nothing entered are "
                     u"skipped rather than released blank."_s,
             .confirm = u"Publish"_s};
  const bool yes = co_await confirmDialog(this, ask);
  // The scope is tested again because the picker's choice may have changed while the question was
  // open; the write uses the section chosen at this moment.
  if (!self || !yes || !scopeKnown()) co_return;
  busy_ = true;
  redraw();
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.publishExamResults(sectionId_);
    const Json reply = co_await std::move(write);
    if (!self) co_return;
    // With 4 published, 1 skipped and the name "Unit 2" the message reads "Published 4 · skipped 1
    // (Unit 2)". The skipped part is left out at zero, and the brackets when there are no names.
    QString text = u"Published "_s + QString::number(countOf(member(reply, "published")));
    const qint64 skipped = countOf(member(reply, "skipped"));
    if (skipped != 0) text += u" · skipped "_s + QString::number(skipped);
    QStringList names;
    for (const Json &n : listOr(member(reply, "skipped_names"))) names << textOf(n);
    if (!names.join(u", "_s).isEmpty()) text += u" ("_s + names.join(u", "_s) + u")"_s;
    showSnack(this, text);
    co_await load();
  } catch (const std::exception &e) {
    if (!self) co_return;
    showSnack(this, u"Could not publish: "_s + failureText(e));
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

void PublishResultsScreen::redraw() {
  clearBox(list_);
  all_->setEnabled(!panel_->busy() && !busy_ && scopeKnown());
  // Tested before the empty list, because chooseSection also empties `exams_` for an unknown scope
  // and the user would otherwise be told that no exams exist.
  if (!scopeKnown()) {
    panel_->showEmpty(
        {.text = u"That class & section could not be found, so nothing can be published for it."_s, .icon = KvIcon::warning});
    return;
  }
  if (exams_.empty()) {
    panel_->showEmpty({.text = u"No exams have been set up for that scope."_s});
    return;
  }
  panel_->showContent();
  QPointer self(this);
  for (const Json &exam : exams_) {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(examText(textAt(exam, "name"), inner, u"font-weight: 700;"_s), 1);
    const bool published = isPublished(exam);
    top->addWidget(new KvChip(published ? u"Published"_s : u"Held back"_s, published ? KvTone::ok : KvTone::warn, inner));
    texts->addLayout(top);
    QStringList parts;
    // the stored type, first day and status, as the exam holds them
    if (!textAt(exam, "exam_type").isEmpty()) parts << textAt(exam, "exam_type");
    if (!textAt(exam, "start_date").isEmpty()) parts << u"from "_s + textAt(exam, "start_date");
    if (!textAt(exam, "result_status").isEmpty()) parts << textAt(exam, "result_status");
    if (!parts.isEmpty()) texts->addWidget(examText(parts.join(u"  ·  "_s), inner, u"color: #6B7690;"_s));
    row->addLayout(texts, 1);
    // under the exam's lines, so a phone keeps the name, the state and the button in sight
    auto *button = new QPushButton(published ? u"Hold back"_s : u"Publish this exam"_s, inner);
    button->setObjectName(u"toggleResult"_s);
    button->setProperty("kind", u"outlined"_s);
    // The cards share the same button wording, so the exam's name is added for screen readers, as
    // in "Hold back: Unit 2".
    button->setAccessibleName(button->text() + u": "_s + textAt(exam, "name"));
    button->setEnabled(!busy_);
    // Each button keeps its own copy of the exam, since `exams_` may be replaced by a later read
    // while the card is still there.
    connect(button, &QPushButton::clicked, this, [self, exam] {
      if (self) self->toggleOne(exam);
    });
    texts->addSpacing(6);
    texts->addWidget(button, 0, Qt::AlignLeft);
    auto *card = new KvCard(inner);
    card->setObjectName(u"resultCard"_s);
    list_->addWidget(card);
  }
}

} // namespace kavrel::exams
