/*
 * Offers a class-and-section list and, when withExams is set, the exams of the chosen section.
 * Picking a section resolves its label to an id, reports that through onSection, then reads the
 * exams and filters them by academic year; picking an exam reports it through onExam. Each change
 * of state ends in redraw(), which rebuilds both pickers from the members. A ticket taken per
 * pick, together with a guarded pointer, is checked after each wait.
 */
#include "features/exams/section_exam_picker.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/net/try_load.h"
#include "core/records/options.h"
#include "features/common/kv_picker.h"
#include "features/exams/exams_kit.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kavrel::exams {

SectionExamPicker::SectionExamPicker(SectionExamPickerArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)) {
  setObjectName(u"sectionExamPicker"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(10);
  redraw();
}

void SectionExamPicker::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // started_ limits the read to the first show; hiding and showing the widget again reads nothing.
  if (started_) return;
  started_ = true;
  loadSections();
}

QCoro::Task<void> SectionExamPicker::loadSections() {
  KavrelApi *api = examsApi(this);
  if (!api) co_return;
  QPointer self(this);
  // named: GCC 12 destroys a temporary in a co_await twice
  auto read = tryLoad<QStringList>(
      [api]() -> QCoro::Task<QStringList> { co_return co_await Options::instance().resolve(*api, u"classSections"_s); });
  const std::optional<QStringList> labels = co_await std::move(read);
  // The widget may have been destroyed during the wait, so no member is touched before this check.
  // A read that gave no value leaves the list empty.
  if (!self) co_return;
  labels_ = labels.value_or(QStringList());
  redraw();
}

QCoro::Task<void> SectionExamPicker::pickSection(QString label) {
  // Taking a new ticket makes any earlier pick still waiting give up at its next check.
  const auto ticket = pick_.next();
  label_ = label;
  choices_.clear();
  examId_.reset();
  examsLoading_ = args_.withExams;
  redraw();
  // The caller hears at once that no exam is chosen, so it does not keep the old section's exam
  // while the new section is being resolved.
  if (args_.onExam) args_.onExam(std::nullopt);
  KavrelApi *api = examsApi(this);
  QPointer self(this);
  std::optional<QString> id;
  if (api) {
    try {
      id = co_await resolveSectionId(*api, label);
    } catch (...) {
      // A failed lookup still reaches onSection below, with the label but without an id.
      id.reset();
    }
  }
  if (!self || !pick_.isCurrent(ticket)) co_return;
  if (args_.onSection) args_.onSection(id, label);
  // onSection runs the caller's code, which may destroy this widget or pick another section, so
  // both conditions are tested again.
  if (!self || !pick_.isCurrent(ticket)) co_return;
  if (!args_.withExams || !id || !api) {
    examsLoading_ = false;
    redraw();
    co_return;
  }
  const QString sectionId = *id;
  auto read = tryLoad<QList<academic::ExamChoice>>([api, sectionId]() { return academic::sectionExamChoices(*api, sectionId); });
  const auto choices = co_await std::move(read);
  if (!self || !pick_.isCurrent(ticket)) co_return; // a reply for a label no longer chosen
  choices_.clear();
  for (const academic::ExamChoice &c : choices.value_or(QList<academic::ExamChoice>()))
    if (args_.academicYearId.isEmpty() || academic::textAt(c.exam, "academic_year_id") == args_.academicYearId)
      choices_.push_back(c);
  examsLoading_ = false;
  redraw();
}

void SectionExamPicker::pickExam(const QString &id) {
  examId_ = id;
  std::optional<academic::ExamChoice> chosen;
  // An id that is not among choices_ reaches onExam as nullopt.
  for (const academic::ExamChoice &c : choices_)
    if (c.id == id) {
      chosen = c;
      break;
    }
  if (args_.onExam) args_.onExam(chosen);
}

void SectionExamPicker::setAcademicYearId(const QString &id) {
  if (id == args_.academicYearId) return;
  args_.academicYearId = id;
  // Picking the same label again reads its exams for the new year and drops the chosen exam.
  // Without a label the year just waits for the next pick.
  if (label_) pickSection(*label_);
}

void SectionExamPicker::redraw() {
  while (QLayoutItem *item = box_->takeAt(0)) {
    // takeAt() hands over the layout item but not its widget, so the two are released separately;
    // deleteLater() lets a widget finish the event it is handling.
    if (QWidget *w = item->widget()) w->deleteLater();
    delete item;
  }
  std::vector<Choice> sections;
  for (const QString &l : labels_) sections.push_back({l, l});
  QPointer self(this);
  auto *section = new KvPicker({.label = u"Class & section"_s,
                                .value = label_,
                                .choices = sections,
                                .onChanged = [self](QString l) {
                                  // Queued, so the picker's own callback has returned before
                                  // pickSection() redraws and replaces that picker.
                                  if (self) QMetaObject::invokeMethod(self, [self, l] { if (self) self->pickSection(l); }, Qt::QueuedConnection);
                                },
                                .labelAbove = true},
                               this);
  section->setObjectName(u"pickSection"_s);
  box_->addWidget(section);
  if (!args_.withExams) return;
  std::vector<Choice> exams;
  for (const academic::ExamChoice &c : choices_) exams.push_back({c.id, c.label});
  const QString empty = !label_ ? u"Pick a class & section first"_s
                        : examsLoading_ ? u"Loading…"_s
                                        : u"No exams for this section"_s;
  auto *exam = new KvPicker({.label = u"Exam"_s,
                             .value = examId_,
                             .choices = exams,
                             .onChanged = [self](QString id) {
                               if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->pickExam(id); }, Qt::QueuedConnection);
                             },
                             .emptyHint = empty,
                             .labelAbove = true},
                            this);
  exam->setObjectName(u"pickExam"_s);
  box_->addWidget(exam);
}

} // namespace kavrel::exams
