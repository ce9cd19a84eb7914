/*
 * Shows one class's exams with their summary and starts what can be done with them: scheduling,
 * editing, datesheets, marks, publishing, deleting and CSV export. Data takes one path: fetch()
 * reads it into a JSON object, present() stores it in the members, and redraw() rebuilds the page
 * from them. Picking a class or section stores an id and reloads, and fetch() settles which
 * section is really shown. Publishing and deleting hold busy_ during their writes and reload after
 * success; they check a QPointer before using the screen again.
 */
#include "features/exams/exams_screen.h"

#include "core/academic/exam_mgmt.h"
#include "core/academic/exam_counts.h"
#include "core/academic/exam_summary.h"
#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/forms/entity_form.h"
#include "core/forms/exam_form_rules.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "features/common/app_scope.h"
#include "features/common/confirm_dialog.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/once_writes.h"
#include "features/exams/datesheet_screen.h"
#include "features/exams/exams_kit.h"
#include "features/exams/mark_entry_screen.h"
#include "features/shell/engine_form_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::exams {

using namespace academic;

namespace {

// Colours the dots of the result statuses in the summary card; a status not listed here gets the
// neutral grey.
QString statusColour(const QString &status) {
  if (status == u"upcoming"_s) return u"#94A3B8"_s;
  if (status == u"draft"_s) return u"#F59E0B"_s;
  if (status == u"not_published"_s) return u"#EF4444"_s;
  if (status == u"published"_s) return u"#10B981"_s;
  return u"#6B7690"_s;
}

// Good is the ok tone, not good the warn tone; no verdict is slate grey. Corners of 8, light type.
KvChip *tag(const QString &text, std::optional<bool> good, QWidget *parent) {
  // Three cases in one optional: no value is grey, true is the ok tone, false the warn tone.
  // `!good` asks whether a value is there, not whether it is true.
  const KvToneColors c = !good ? KvToneColors{opaque(0xF1F5F9), opaque(0x475569)} : Kv::tone(*good ? KvTone::ok : KvTone::warn);
  auto *chip = new KvChip(text, c, parent);
  chip->setType(11, 400);
  chip->setCornerRadius(8);
  return chip;
}

QWidget *dotLine(const QString &label, qint64 count, const QString &colour, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *l = new QHBoxLayout(w);
  l->setContentsMargins(0, 2, 0, 2);
  auto *dot = new QLabel(w);
  dot->setFixedSize(10, 10);
  dot->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(colour));
  l->addWidget(dot);
  l->addWidget(examText(label, w), 1);
  l->addWidget(examText(QString::number(count), w, u"font-weight: 700;"_s));
  // The dot's colour can't be heard, so the line is named by its label and count, such as
  // "Ongoing: 3".
  w->setAccessibleName(label + u": "_s + QString::number(count));
  return w;
}

} // namespace

ExamsScreen::ExamsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"examsScreen"_s);
  // Export (and, on a narrow window, publishing) sit in one menu so the bar fits at 390 wide.
  more_ = kvBarButton(KvIcon::menu, u"examsMore"_s, u"More actions"_s);
  more_->setIcon(kvKeyIcon(u"more"_s, kvColor(Kv::ink)));
  more_->setPopupMode(QToolButton::InstantPopup);
  // Appended to the button's present style, which would be lost if it were replaced.
  more_->setStyleSheet(more_->styleSheet() + u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
  auto *menu = new QMenu(more_);
  // Has no text yet; redraw() sets it with the number of drafts.
  publishAction_ = menu->addAction(QString());
  publishAction_->setObjectName(u"publishDraftsAction"_s);
  connect(publishAction_, &QAction::triggered, this, [this] { publishDrafts(); });
  export_ = menu->addAction(kvKeyIcon(u"download"_s, kvColor(Kv::ink)), u"Export CSV"_s);
  export_->setObjectName(u"exportExams"_s);
  connect(export_, &QAction::triggered, this, [this] { exportList(); });
  more_->setMenu(menu);
  // Publishing has two controls, this bar button and the menu entry above. Both run
  // publishDrafts(), and the window's width decides which one is visible.
  publish_ = new QToolButton;
  publish_->setObjectName(u"publishDrafts"_s);
  publish_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(publish_, &QToolButton::clicked, this, [this] { publishDrafts(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Exams & Results"_s, .actions = {publish_, refreshButton(), more_}}, this));
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 12, 16, 88);
  body_->setSpacing(10);
  setContent(readableScroll(page, 960));
  schedule_ = addFloatingButton(this, u"plus"_s, u"Schedule exam"_s, u"scheduleExam"_s);
  connect(schedule_, &QPushButton::clicked, this, [this] { scheduleExam(); });
  // Comes last because redraw() uses the body, the bar controls and the floating button.
  redraw();
}

void ExamsScreen::resizeEvent(QResizeEvent *e) {
  LoadingScreen::resizeEvent(e);
  const bool narrow = width() < kNarrowBar;
  // Acts just when the width crosses kNarrowBar, so dragging the window's edge doesn't update the
  // controls at each step.
  if (narrow == narrow_) return;
  narrow_ = narrow;
  const int drafts = draftCount();
  // The two conditions differ in narrow_ alone, so at most one of the publish controls shows, and
  // neither does without drafts. redraw() applies the same rule.
  publish_->setVisible(drafts > 0 && !narrow_);
  publishAction_->setVisible(drafts > 0 && narrow_);
}

QCoro::Task<Json> ExamsScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  // A fresh read goes through the client's fresh() variant. The API object below is built on the
  // chosen client and lives in this coroutine through all its waits.
  ApiClient &client = freshRead() ? scope->session->client.fresh() : scope->session->client;
  KavrelApi api(client);
  Json out = Json::object();
  // The members are copied because the screen may close during a wait; the result goes back
  // through `out` alone.
  Json classes = classes_;
  QString classId = classId_;
  const QString wanted = sectionId_;
  const bool booted = booted_; // nothing of the screen is read after the first await
  // Classes and staff are read until one load has been presented. Later loads reuse the stored
  // classes and leave these keys out of `out`.
  if (!booted) {
    try {
      const ErpApi::List read = co_await api.erp.classes();
      classes = Json(read);
    } catch (const std::exception &) {
      // Without classes there is nothing to pick from, so this failure ends the load, whereas a
      // failed staff read below does not.
      throw ApiError(0, u"Could not load classes."_s);
    }
    Json staff = Json::array();
    try {
      const std::vector<StaffRecord> people = co_await api.erp.staff();
      for (const StaffRecord &s : people)
        staff.push_back(Json{{"id", ss(s.id)}, {"name", ss(QString(s.firstName + u' ' + s.lastName.value_or(QString())).trimmed())}});
    } catch (const std::exception &) {
      // coordinators then show "—"
    }
    out["staff"] = staff;
    // The first load starts on the first class; a school without classes gives an empty id.
    classId = classes.empty() ? QString() : textAt(classes[0], "id");
    out["classes"] = classes;
    out["class_id"] = ss(classId);
  }
  try {
    Json sections = Json::array();
    QStringList ids;
    const ErpApi::List allSections = co_await api.erp.sections();
    // The sections of all classes are read and filtered here. `ids` runs parallel to `sections`,
    // and its order decides which section counts as the first.
    for (const Json &s : allSections)
      if (textAt(s, "class_id") == classId) {
        sections.push_back(s);
        ids << textAt(s, "id");
      }
    // Three cases, with sections s1 and s2. A wanted s2 is in the class and is kept. An empty id
    // after the first load is the user's "All sections" and stays empty. Anything else, such as an
    // id from another class or the empty id of the first load, becomes s1. A class without
    // sections gives an empty id as well.
    QString chosen = ids.contains(wanted) ? wanted : (wanted.isEmpty() && booted) ? QString() : ids.value(0);
    // An empty choice reads every section of the class, a chosen one reads itself alone.
    const QStringList reading = chosen.isEmpty() ? ids : QStringList{chosen};
    std::vector<std::vector<Json>> results;
    // A class without sections is asked for by its own id. No summary is read in this case, so
    // `summary` stays null and redraw() shows its empty figures.
    if (reading.isEmpty()) {
      ErpApi::ExamFilter filter;
      filter.classId = classId;
      ErpApi::List list = co_await api.erp.formalExams(filter);
      results.push_back(std::move(list));
    }
    // every section's exams and summary are asked for at once, not one round trip after another
    std::vector<QCoro::Task<ErpApi::List>> listing;
    std::vector<QCoro::Task<Json>> summing;
    for (const QString &id : reading) {
      ErpApi::ExamFilter filter;
      filter.sectionId = id;
      listing.push_back(api.erp.formalExams(filter));
    }
    for (const QString &id : reading) summing.push_back(api.erp.examsSummary(id));
    // Awaited in section order, so the list comes out the same whichever request answers first.
    for (auto &list : listing) results.push_back(co_await std::move(list));
    Json exams = Json::array();
    // Maps an exam id to its place in `exams`. An exam returned under two sections is listed once:
    // lists a, b and b, c give a, b, c, with b in its first place but holding the later copy.
    QHash<QString, int> at;
    for (const auto &list : results)
      for (const Json &e : list) {
        const QString id = textAt(e, "id");
        if (at.contains(id)) {
          exams[size_t(at[id])] = e;
          continue;
        }
        // Taken before the append, when the size equals the index the exam is about to get.
        at[id] = int(exams.size());
        exams.push_back(e);
      }
    Json summary;
    // One section's summary is used directly. This also covers "All sections" in a class that has
    // a single section.
    if (reading.size() == 1) {
      const Json one = co_await std::move(summing[0]);
      summary = normaliseExamsSummary(one);
    } else if (!reading.isEmpty()) {
      std::vector<SectionSummary> parts;
      for (qsizetype i = 0; i < reading.size(); ++i) {
        const QString &id = reading[i];
        Json one = co_await std::move(summing[size_t(i)]);
        SectionSummary part;
        // Counted from the merged exams, so this loop has to come after the merge above.
        part.passCount = sectionPassCount(exams, id);
        part.summary = std::move(one);
        parts.push_back(std::move(part));
      }
      summary = combineExamSummaries(parts);
    }
    out["sections"] = sections;
    // The settled section goes back with the data, so the picker shows what was really loaded and
    // not merely what was asked for.
    out["section_id"] = ss(chosen);
    out["exams"] = exams;
    out["summary"] = summary;
  } catch (const std::exception &) {
    throw ApiError(0, u"Could not load exams."_s);
  }
  co_return out;
}

void ExamsScreen::present(const Json &data) {
  // These keys come with a first load. booted_ is set here and not in fetch(), so a first load
  // that fails at the exams reads the classes again next time.
  if (data.contains("classes")) {
    classes_ = data["classes"];
    classId_ = textOf(data["class_id"]);
    staff_.clear();
    // Kept by id, so the exam details and the CSV can turn a staff id into a name.
    for (const Json &s : data["staff"]) staff_.insert(textAt(s, "id"), textAt(s, "name"));
    booted_ = true;
  }
  sections_ = data["sections"];
  sectionId_ = textOf(data["section_id"]);
  exams_ = data["exams"];
  summary_ = data["summary"];
  redraw();
}

QString ExamsScreen::className() const {
  for (const Json &c : classes_)
    if (textAt(c, "id") == classId_) return textAt(c, "name");
  return {};
}

int ExamsScreen::draftCount() const {
  int n = 0;
  // Counts the loaded exams, so with one section chosen the publish button shows that section's
  // drafts and not the class's.
  for (const Json &e : exams_) n += textAt(e, "result_status") == u"draft"_s ? 1 : 0;
  return n;
}

void ExamsScreen::chooseClass(const QString &classId) {
  classId_ = classId;
  sectionId_ = u"\x01"_s; // an id no section has: the load lands on the class's first section
  reload();
}

void ExamsScreen::chooseSection(const QString &sectionId) {
  // An empty id means all sections of the class.
  sectionId_ = sectionId;
  reload();
}

// busy_ stands for a write and turns off the actions. LoadingScreen::busy() is separate and turns
// off the class and section pickers. redraw() reads both.
void ExamsScreen::setBusy(bool busy) {
  busy_ = busy;
  redraw();
}

void ExamsScreen::openPage(QWidget *page) {
  QPointer self(this);
  // The opened page may change exams, so the list is read again once it closes, provided this
  // screen still lives.
  openExamPage(this, page, [self] {
    if (self) self->reload();
  });
}

void ExamsScreen::scheduleExam() {
  const EntityForm *form = entityFormFor(u"/exams/schedule"_s);
  // The form is filled with the class, so nothing opens until one is known; redraw() hides the
  // button in that case.
  if (!form || classId_.isEmpty()) return;
  openPage(entityFormBuilder(*form, Json{{"_class_id", ss(classId_)}, {"_class_name", ss(className())}})(this));
}

// The action ids are those given to the menu entries in redraw(). An id not handled here does
// nothing.
void ExamsScreen::act(const Json &exam, const QString &action) {
  if (action == u"view"_s) {
    // Details appear in a snack, one fact per line, with "—" for an empty value; no page opens and
    // nothing reloads.
    QStringList lines;
    for (const auto &[label, value] : examDetailFacts(exam, staff_))
      lines << label + u": "_s + (value.isEmpty() ? u"—"_s : value);
    showSnack(this, textAt(exam, "name") + u" · "_s + examTypeLabel(member(exam, "exam_type")) + u" · "_s + className() +
                        u"\n"_s + lines.join(u"\n"_s));
  } else if (action == u"datesheet"_s) {
    openPage(new DatesheetScreen(exam));
  } else if (action == u"edit"_s) {
    const EntityForm *form = entityFormFor(u"/exams/edit"_s);
    if (form) openPage(entityFormBuilder(*form, forms::formalExamEditPrefill(exam))(this));
  } else if (action == u"marks"_s) {
    openPage(new MarkEntryScreen);
  } else if (action == u"publish"_s) {
    publishResults(exam);
  } else if (action == u"delete"_s) {
    remove(exam);
  }
}

// `exam` is a copy because setBusy() redraws the list, which removes the menu entry that held the
// original while the id is still needed here.
QCoro::Task<void> ExamsScreen::publishResults(Json exam) {
  KavrelApi *api = examsApi(this);
  if (!api || busy_) co_return;
  QPointer self(this);
  setBusy(true);
  try {
    Json body = Json::object();
    body["result_status"] = "published";
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.updateFormalExam(textAt(exam, "id"), body);
    co_await std::move(write);
    if (!self) co_return;
    showSnack(this, u"Results published"_s);
    reload();
  } catch (const std::exception &) {
    if (!self) co_return;
    showSnack(this, u"Could not publish those results."_s);
  }
  // Both success and a caught failure arrive here. The early returns skip it because they mean the
  // screen is gone.
  setBusy(false);
}

QCoro::Task<void> ExamsScreen::publishDrafts() {
  KavrelApi *api = examsApi(this);
  if (!api || busy_) co_return;
  QPointer self(this);
  // The question is put before setBusy(), so saying no leaves the screen just as it was.
  ConfirmArgs ask{.title = u"Publish draft results?"_s,
             .text = QString(u"Students and parents of "_s + className() +
                             u" will see every draft result. Exams with no marks entered are skipped."_s),
             .confirm = u"Publish"_s};
  const bool go = co_await confirmDialog(this, ask);
  if (!self || !go) co_return;
  setBusy(true);
  try {
    QStringList ids;
    // Publishes what the screen shows: the chosen section, or each section of the class when all
    // are shown.
    if (!sectionId_.isEmpty()) ids << sectionId_;
    else
    {
      // Copied before the wait, because the loop after it runs before `self` is checked again.
      const QString classId = classId_;
      const ErpApi::List all = co_await api->erp.sections();
      for (const Json &s : all)
        if (textAt(s, "class_id") == classId) ids << textAt(s, "id");
    }
    qint64 total = 0;
    for (const QString &id : ids) {
      // never without a section: an empty id would publish the whole school's drafts
      if (id.isEmpty()) continue;
      // Checked on every pass, since the next write is made in the name of this screen. Closing it
      // stops the remaining sections.
      if (!self) co_return;
      ErpApi onceApi(once(this, api->client));
      auto write = onceApi.publishExamResults(id);
      const Json reply = co_await std::move(write);
      // Adds up the replies: 3, 0 and 2 are reported as "Published 5 results". A total of 1 reads
      // "1 result", and 0 says there was nothing to publish.
      total += countOf(member(reply, "published"));
    }
    if (!self) co_return;
    showSnack(this, total == 0 ? u"No draft results to publish"_s
                               : u"Published "_s + QString::number(total) + (total == 1 ? u" result"_s : u" results"_s));
    reload();
  } catch (const std::exception &) {
    if (!self) co_return;
    showSnack(this, u"Could not publish results."_s);
  }
  setBusy(false);
}

// Takes a copy of the exam, for the dialog and the write outlast the menu entry that started them.
QCoro::Task<void> ExamsScreen::remove(Json exam) {
  KavrelApi *api = examsApi(this);
  if (!api || busy_) co_return;
  QPointer self(this);
  ConfirmArgs ask{.title = u"Delete this exam?"_s,
             .text = QString(u"“"_s + textAt(exam, "name") +
                             u"” and its datesheet. Marks already entered against it go too. This cannot be undone."_s),
             .confirm = u"Delete"_s,
             .danger = true};
  const bool go = co_await confirmDialog(this, ask);
  if (!self || !go) co_return;
  // Set after the answer, so a cancelled delete never disables the actions.
  setBusy(true);
  try {
    ErpApi onceApi(once(this, api->client));
    auto write = onceApi.deleteFormalExam(textAt(exam, "id"));
    co_await std::move(write);
    if (!self) co_return;
    // The card isn't taken out by hand; the reload brings the list without the exam along with new
    // summary figures.
    reload();
  } catch (const std::exception &) {
    if (!self) co_return;
    showSnack(this, u"Could not delete that exam."_s);
  }
  setBusy(false);
}

QCoro::Task<void> ExamsScreen::exportList() {
  // The rows are built from the loaded exams before the wait, so the export holds what was on
  // screen when it was chosen.
  auto task = exportCsv(this, u"exam-results.csv"_s, examsCsvColumns(), examsCsvRows(exams_, className(), staff_));
  co_await std::move(task);
}

void ExamsScreen::redraw() {
  // The body is rebuilt from nothing each time. The bar's controls and the floating button live
  // outside it and are updated in place.
  clearBox(body_);
  const int drafts = draftCount();
  publish_->setVisible(drafts > 0 && !narrow_);
  publish_->setText(u"Publish "_s + QString::number(drafts));
  publish_->setAccessibleName(u"Publish "_s + QString::number(drafts) + u" draft results"_s);
  publish_->setEnabled(!busy_);
  publishAction_->setVisible(drafts > 0 && narrow_);
  publishAction_->setText(u"Publish "_s + QString::number(drafts) + (drafts == 1 ? u" draft result"_s : u" draft results"_s));
  publishAction_->setEnabled(!busy_);
  export_->setEnabled(!exams_.empty());
  schedule_->setVisible(!classId_.isEmpty());
  schedule_->setEnabled(!busy_);

  // An absent summary is replaced by a normalised empty one, so the tiles below read the same keys
  // in either case.
  const Json s = summary_.is_object() ? summary_ : normaliseExamsSummary(Json::object());
  const qint64 total = countOf(member(s, "total"));
  const qint64 published = countOf(member(s, "results_published"));
  // The percentage is rounded to a whole number: 7 published of 9 is 77.8 and shows as 78%. With
  // no exams the share is left out, which also avoids dividing by zero.
  const QString publishedLabel =
      total > 0 ? u"Results Published · "_s + QString::number(std::llround(double(published) * 100.0 / double(total))) + u"%"_s
                : u"Results Published"_s;
  const Json &rate = member(s, "avg_pass_rate");
  // A rate that is not a number shows as "—", so a missing rate can't be taken for 0%.
  const QString rateText = rate.is_number() ? textOf(rate) + u"%"_s : u"—"_s;
  body_->addWidget(new KpiRow(QList<QWidget *>{new KpiTile(u"Scheduled Exams"_s, QString::number(total)),
                               new KpiTile(publishedLabel, QString::number(published)),
                               new KpiTile(u"Pending Marks Entry"_s, QString::number(countOf(member(s, "pending_marks")))),
                               new KpiTile(u"Average Pass Rate"_s, rateText)}));
  // With no exams every line would be zero, so the card is left out.
  if (total > 0) {
    auto *card = new QWidget;
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(dotLine(u"Scheduled"_s, countOf(member(s, "scheduled")), u"#0A55EB"_s, card));
    cl->addWidget(dotLine(u"Ongoing"_s, countOf(member(s, "ongoing")), u"#3B82F6"_s, card));
    cl->addWidget(dotLine(u"Published"_s, countOf(member(s, "published")), u"#10B981"_s, card));
    cl->addWidget(dotLine(u"Pending Review"_s, countOf(member(s, "pending_review")), u"#F97316"_s, card));
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: #E2E8F0;"_s);
    cl->addWidget(line);
    // These lines follow the summary's own list, so their number and order depend on the data,
    // unlike the four above.
    for (const Json &r : listOr(member(s, "results")))
      cl->addWidget(dotLine(resultStatusLabel(member(r, "status")), countOf(member(r, "value")),
                            statusColour(textAt(r, "status")), card));
    auto *k = new KvCard(card, u"Exam Summary"_s);
    k->setObjectName(u"examSummary"_s);
    body_->addWidget(k);
  }
  if (!classes_.empty()) {
    std::vector<Choice> classes;
    for (const Json &c : classes_) classes.push_back({textAt(c, "id"), textAt(c, "name")});
    QPointer self(this);
    auto *pick = new KvPicker({.label = u"Class"_s,
                               .value = classId_,
                               .choices = classes,
                               .onChanged = [self](QString id) {
                                 // Queued, because choosing a class reloads and a redraw removes
                                 // this very picker; it must have returned from its signal first.
                                 if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseClass(id); }, Qt::QueuedConnection);
                               },
                               .enabled = !LoadingScreen::busy(),
                               .labelAbove = true});
    pick->setObjectName(u"examClass"_s);
    body_->addWidget(pick);
    if (!sections_.empty()) {
      std::vector<Choice> sections;
      for (const Json &c : sections_) sections.push_back({textAt(c, "id"), textAt(c, "name")});
      // All sections is an empty id in sectionId_ and "\x02" inside this picker. The value below
      // turns empty into "\x02" and the handler turns it back, so fetch() sees the empty id.
      sections.push_back({u"\x02"_s, u"All sections"_s});
      auto *sp = new KvPicker({.label = u"Section"_s,
                               .value = sectionId_.isEmpty() ? u"\x02"_s : sectionId_,
                               .choices = sections,
                               .onChanged = [self](QString id) {
                                 const QString chosen = id == u"\x02"_s ? QString() : id;
                                 if (self) QMetaObject::invokeMethod(self, [self, chosen] { if (self) self->chooseSection(chosen); }, Qt::QueuedConnection);
                               },
                               .enabled = !LoadingScreen::busy(),
                               .labelAbove = true});
      sp->setObjectName(u"examSection"_s);
      body_->addWidget(sp);
    }
  }
  if (exams_.empty()) {
    body_->addWidget(new Note(u"No exams for this class yet."_s));
  }
  for (const Json &exam : exams_) {
    auto *inner = new QWidget;
    auto *il = new QVBoxLayout(inner);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(6);
    auto *top = new QHBoxLayout;
    const QString name = textAt(exam, "name");
    top->addWidget(examText(name.isEmpty() ? u"Untitled exam"_s : name, inner, u"font-weight: 700; font-size: 14pt;"_s), 1);
    auto *menuButton = new QToolButton(inner);
    menuButton->setText(u"Actions"_s);
    menuButton->setAccessibleName(u"Actions for "_s + (name.isEmpty() ? u"Untitled exam"_s : name));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setEnabled(!busy_);
    auto *menu = new QMenu(menuButton);
    QPointer self(this);
    auto item = [&](const QString &label, const QString &action) {
      QAction *a = menu->addAction(label);
      // The entry keeps copies of the exam and the action. A reference into exams_ would dangle
      // once present() stores a new list.
      connect(a, &QAction::triggered, this, [self, exam, action] {
        if (self) self->act(exam, action);
      });
      return a;
    };
    item(u"View details"_s, u"view"_s);
    item(u"Datesheet"_s, u"datesheet"_s);
    item(u"Edit exam"_s, u"edit"_s);
    const QString status = textAt(exam, "result_status");
    // Marks can be entered until the results are published or the marks are locked; either one
    // removes the entry.
    if (status != u"published"_s && member(exam, "marks_locked_at").is_null()) item(u"Enter marks"_s, u"marks"_s);
    // Offered for drafts alone, the same status that draftCount() counts.
    if (status == u"draft"_s) item(u"Publish results"_s, u"publish"_s);
    item(u"Delete exam"_s, u"delete"_s);
    menuButton->setMenu(menu);
    top->addWidget(menuButton, 0, Qt::AlignTop);
    il->addLayout(top);
    QStringList parts;
    // the type's id, its days and its status read as the exam holds them
    if (!textAt(exam, "exam_type").isEmpty()) parts << textAt(exam, "exam_type");
    QStringList dates;
    // A missing day is skipped, so an exam with a start alone shows that day without an arrow.
    for (const char *k : {"start_date", "end_date"})
      if (!textAt(exam, k).isEmpty()) dates << textAt(exam, k);
    if (!dates.isEmpty()) parts << dates.join(u" → "_s);
    if (!parts.isEmpty()) il->addWidget(examText(parts.join(u" · "_s), inner, u"color: #6B7690;"_s));
    auto *tags = new QHBoxLayout;
    // This tag reads the results_published flag, while the grey one after it shows the
    // result_status text as stored. They are two separate fields of the exam.
    tags->addWidget(isTrueAt(exam, "results_published") ? tag(u"Results published"_s, true, inner)
                                                         : tag(u"Not published"_s, false, inner));
    if (!status.isEmpty()) tags->addWidget(tag(status, std::nullopt, inner));
    tags->addStretch(1);
    il->addLayout(tags);
    auto *card = new KvCard(inner);
    card->setObjectName(u"examCard"_s);
    card->setAccessibleName(name);
    body_->addWidget(card);
  }
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  body_->addStretch(1);
}

} // namespace kavrel::exams
