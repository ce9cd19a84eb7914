#include "features/teacher/gradebook_screen.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/platform_format.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/class_test_marks_screen.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_marks_screen.h"
#include "features/teacher/teacher_parity.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::teacher {

using academic::member;
using academic::textAt;

QString gradebookFigure(const Json &value) {
  const auto n = academic::typedNumber(academic::textOr(value));
  if (!n) return {};
  const double v = n->get<double>();
  if (v == std::trunc(v)) return academic::numberText(v);
  // one decimal, halves away from zero on the tenth
  return QString::number(roundHalfAway(v * 10) / 10, 'f', 1);
}

std::vector<Json> gradebookExams(const std::vector<Json> &ofSection, const std::vector<Json> &ofClass,
                                 const QString &sectionId) {
  std::vector<Json> out;
  QHash<QString, size_t> at;
  for (const auto *list : {&ofSection, &ofClass})
    for (const Json &e : *list) {
      const Json &sec = member(e, "section_id");
      if (!sec.is_null() && textOf(sec) != sectionId) continue;
      const QString id = textAt(e, "id");
      if (auto it = at.constFind(id); it != at.cend()) out[*it] = e;
      else {
        at.insert(id, out.size());
        out.push_back(e);
      }
    }
  std::stable_sort(out.begin(), out.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "start_date") > textAt(b, "start_date"); });
  return out;
}

QStringList gradebookSubjectNames(const std::vector<Json> &results) {
  QStringList names;
  for (const Json &r : results)
    for (const Json &s : academic::listOr(member(r, "subjects"))) {
      const QString n = textAt(s, "subject");
      if (!n.isEmpty() && !names.contains(n)) names << n;
    }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

bool hasMarks(const std::vector<Json> &results) {
  for (const Json &r : results)
    for (const Json &s : academic::listOr(member(r, "subjects")))
      if (!member(s, "marks_obtained").is_null() || academic::isTrueAt(s, "is_absent")) return true;
  return false;
}

} // namespace

GradebookScreen::GradebookScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"gradebookScreen"_s);
  auto *body = deskScroll(column_, 880);
  QPointer self(this);
  auto *scaffold = new PlatformScaffold(u"Gradebook"_s, body, [self] {
    if (!self) return;
    showPlatformActions(self,
                        {PlatformAction{false, KvIcon::document, u"Exam marks — a paper at a time"_s,
                                        [self] {
                                          if (self) self->enterExamMarks();
                                        }},
                         PlatformAction{false, KvIcon::plus, u"A class test"_s,
                                        [self] {
                                          if (self) self->openSheet(std::nullopt);
                                        }}},
                        u"Enter marks"_s);
  });
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(scaffold);
  redraw();
}

// the session is found through the window, so loading waits until the screen is shown
void GradebookScreen::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (started_) return;
  started_ = true;
  boot(false);
}

void GradebookScreen::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F5) {
    refresh();
    return;
  }
  QWidget::keyPressEvent(e);
}

QCoro::Task<void> GradebookScreen::refresh() {
  if (!sections_) co_await boot(true);
  else co_await loadExams(true);
}

std::optional<Json> GradebookScreen::exam() const {
  if (!examId_) return std::nullopt;
  for (const Json &e : exams_)
    if (textAt(e, "id") == *examId_) return e;
  return std::nullopt;
}

QCoro::Task<void> GradebookScreen::boot(bool fresh) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  busy_ = true;
  error_.reset();
  redraw();
  try {
    ErpApi erp(fresh ? session->client.fresh() : session->client);
    auto read = loadTeacherSections(erp);
    TeacherSections sections = co_await std::move(read);
    if (!self) co_return;
    sections_ = std::move(sections);
    const auto pickable = sections_->pickable();
    sectionId_ = pickable.empty() ? std::nullopt : std::optional(textAt(pickable.front(), "id"));
    co_await loadExams(fresh);
  } catch (const std::exception &) {
    if (self) error_ = u"Could not load your classes."_s;
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

QCoro::Task<void> GradebookScreen::loadExams(bool fresh) {
  if (!sectionId_) co_return;
  Session *session = sessionOf(this);
  if (!session) co_return;
  const QString sectionId = *sectionId_;
  QPointer self(this);
  busy_ = true;
  error_.reset();
  redraw();
  QString classId;
  for (const Json &s : sections_->sections)
    if (textAt(s, "id") == sectionId) classId = textAt(s, "class_id");
  ApiClient &client = fresh ? session->client.fresh() : session->client;
  ErpApi erp(client);
  TeacherApi teacher(client);
  std::vector<Json> sheets;
  try {
    auto read = teacher.markSheets(sectionId);
    sheets = co_await std::move(read);
  } catch (const std::exception &) {
    sheets.clear(); // nothing said: the list is empty
  }
  if (!self) co_return;
  if (sectionId_ == sectionId) sheets_ = std::move(sheets);
  try {
    auto a = erp.formalExams(ErpApi::ExamFilter{.sectionId = sectionId});
    std::optional<QCoro::Task<std::vector<Json>>> b;
    if (!classId.isEmpty()) b.emplace(erp.formalExams(ErpApi::ExamFilter{.classId = classId}));
    std::vector<Json> ofSection = co_await std::move(a);
    std::vector<Json> ofClass;
    if (b) ofClass = co_await std::move(*b);
    if (!self || sectionId_ != sectionId) co_return;
    exams_ = gradebookExams(ofSection, ofClass, sectionId);
    if (exams_.empty()) {
      examId_.reset();
      setResults({});
    } else {
      // the newest of the first four exams that has any marks in, else the last one tried
      const size_t tries = std::min<size_t>(4, exams_.size());
      std::vector<Json> rows;
      QString chosen;
      for (size_t i = 0; i < tries; ++i) {
        chosen = textAt(exams_[i], "id");
        auto read = erp.formalExamResults(chosen);
        rows = co_await std::move(read);
        if (!self || sectionId_ != sectionId) co_return;
        if (hasMarks(rows)) break;
      }
      examId_ = chosen;
      setResults(std::move(rows));
    }
  } catch (const std::exception &) {
    if (self) error_ = u"Could not load the marks."_s;
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

QCoro::Task<void> GradebookScreen::loadResults(QString examId) {
  Session *session = sessionOf(this);
  if (!session) co_return;
  QPointer self(this);
  busy_ = true;
  examId_ = examId;
  error_.reset();
  redraw();
  try {
    auto read = session->api.erp.formalExamResults(examId);
    std::vector<Json> rows = co_await std::move(read);
    if (!self) co_return;
    if (examId_ == examId) setResults(std::move(rows));
  } catch (const std::exception &) {
    if (self) error_ = u"Could not load the marks."_s;
  }
  if (!self) co_return;
  busy_ = false;
  redraw();
}

void GradebookScreen::setResults(std::vector<Json> rows) {
  results_ = std::move(rows);
  const QStringList names = gradebookSubjectNames(results_);
  if (!names.contains(subject_)) subject_ = names.isEmpty() ? QString() : names.front();
}

void GradebookScreen::chooseSection(const QString &id) {
  sectionId_ = id;
  loadExams(false);
}

void GradebookScreen::chooseSubject(const QString &name) {
  subject_ = name;
  redraw();
}

void GradebookScreen::enterExamMarks() {
  auto *page = new TeacherMarksScreen;
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (!self) return;
    if (self->examId_) self->loadResults(*self->examId_);
    else self->loadExams(false);
  });
  pushPage(this, page);
}

void GradebookScreen::openSheet(std::optional<Json> sheet) {
  auto *page = new ClassTestMarksScreen(std::move(sheet));
  QPointer self(this);
  connect(page, &QObject::destroyed, this, [self] {
    if (self && self->sectionId_) self->reloadSheets();
  });
  pushPage(this, page);
}

QCoro::Task<void> GradebookScreen::reloadSheets() {
  Session *session = sessionOf(this);
  if (!session || !sectionId_) co_return;
  const QString sectionId = *sectionId_;
  QPointer self(this);
  std::vector<Json> sheets;
  try {
    auto read = session->api.teacher.markSheets(sectionId);
    sheets = co_await std::move(read);
  } catch (const std::exception &) {
    sheets.clear();
  }
  if (!self || sectionId_ != sectionId) co_return;
  sheets_ = std::move(sheets);
  redraw();
}

void GradebookScreen::redraw() {
  setProperty("loading", busy_); // the atlas waits while it is set
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);

  // the two selects
  auto *selects = new QWidget(host);
  auto *sl = new QHBoxLayout(selects);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->setSpacing(10);
  const std::vector<Json> pickable = sections_ ? sections_->pickable() : std::vector<Json>{};
  if (pickable.empty()) {
    sl->addWidget(new PlatformTapField(u"No classes"_s, {}, KvIcon::school), 1);
  } else {
    std::vector<QString> ids;
    for (const Json &s : pickable) ids.push_back(textAt(s, "id"));
    const TeacherSections *t = &*sections_;
    auto *pick = platformSelect<QString>(
        sectionId_.value_or(QString()), ids, [t](const QString &id) -> QString { return u"Class "_s + t->of(id); },
        [self](const QString &id) {
          if (self) self->chooseSection(id);
        });
    pick->setObjectName(u"gradebookSection"_s);
    pick->setAccessibleName(u"Section"_s);
    sl->addWidget(pick, 1);
  }
  const QStringList names = gradebookSubjectNames(results_);
  if (names.isEmpty()) {
    sl->addWidget(new PlatformTapField(u"No subjects"_s, {}, KvIcon::layers), 1);
  } else {
    std::vector<QString> options(names.begin(), names.end());
    auto *pick = platformSelect<QString>(
        subject_, options, [](const QString &n) { return n; },
        [self](const QString &n) {
          if (self) self->chooseSubject(n);
        });
    pick->setObjectName(u"gradebookSubject"_s);
    pick->setAccessibleName(u"Subject"_s);
    sl->addWidget(pick, 1);
  }
  column_->addWidget(selects);

  if (sectionId_ && !busy_) {
    column_->addWidget(new PlatformSection(u"Class test sheets"_s, u"New sheet"_s, [self] {
      if (self) self->openSheet(std::nullopt);
    }));
    if (sheets_.empty())
      column_->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No sheets saved for this class yet"_s,
                                          .subtitle = u"Tap New sheet to record a class test"_s}));
    for (const Json &sheet : sheets_) {
      QStringList parts;
      const QString date = platformShortDate(textAt(sheet, "exam_date"));
      if (!date.isEmpty()) parts << date;
      parts << u"out of "_s + gradebookFigure(member(sheet, "max_marks"));
      const QString title = member(sheet, "title").is_null() ? u"Sheet"_s : textAt(sheet, "title");
      auto *row = new PlatformRow({.icon = KvIcon::document, .title = title, .subtitle = parts.join(u" · "_s),
                                   .trailing = new PlatformIconBox(KvIcon::chevron, 18),
                                   .onTap = [self, sheet] {
                                     if (self) self->openSheet(sheet);
                                   }});
      row->setObjectName(u"gradebookSheet"_s);
      column_->addWidget(row);
    }
  }

  const auto shown = exam();
  if (!exams_.empty()) {
    const QString name = shown ? textAt(*shown, "name") : QString();
    std::function<void()> change;
    if (exams_.size() >= 2)
      change = [self]() -> void {
        if (!self) return;
        QList<PlatformAction> actions;
        for (const Json &e : self->exams_) {
          QStringList parts{textAt(e, "name").isEmpty() ? u"Exam"_s : textAt(e, "name")};
          const QString date = platformShortDate(textAt(e, "start_date"));
          if (!date.isEmpty()) parts << date;
          const QString id = textAt(e, "id");
          const bool on = self->examId_ == id;
          actions.push_back({false, on ? KvIcon::checkCircle : KvIcon::chevron, parts.join(u" · "_s), [self, id] {
                               if (self) self->loadResults(id);
                             }});
        }
        showPlatformActions(self, actions, u"Pick an exam"_s);
      };
    column_->addWidget(new PlatformSection(name.isEmpty() ? u"Exam"_s : name, change ? u"Change exam"_s : QString(), change));
  }

  if (busy_) {
    column_->addWidget(deskSpinner(host));
  } else if (error_) {
    column_->addWidget(deskErrorRow(*error_, [self] {
      if (self) self->refresh();
    }, host));
  } else if (!sectionId_) {
    column_->addWidget(new PlatformRow({.icon = KvIcon::school, .title = u"No classes yet"_s,
                                        .subtitle = u"You have no sections on your timetable"_s}));
  } else if (exams_.empty()) {
    column_->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No exams for this class yet"_s,
                                        .subtitle = u"Tap + to record a class test"_s}));
  } else if (!results_.empty() && !names.isEmpty()) {
    const QString examName = shown ? textAt(*shown, "name") : QString();
    for (const Json &r : results_) {
      QStringList parts;
      const QString roll = textAt(r, "roll_no");
      const QString who = roll.isEmpty() ? textAt(r, "admission_no") : u"Roll "_s + roll;
      if (!who.isEmpty()) parts << who;
      if (!examName.isEmpty()) parts << examName;
      std::optional<Json> entry;
      for (const Json &s : academic::listOr(member(r, "subjects")))
        if (textAt(s, "subject") == subject_) {
          entry = s;
          break;
        }
      QWidget *trailing;
      if (!entry) {
        trailing = deskText(u"—"_s, 14, 600, Kv::secondary);
      } else if (academic::isTrueAt(*entry, "is_absent")) {
        trailing = new KvChip(u"Absent"_s, KvTone::danger);
      } else if (member(*entry, "marks_obtained").is_null()) {
        trailing = new KvChip(u"Not marked"_s, KvTone::neutral);
      } else {
        trailing = platformFigure(gradebookFigure(member(*entry, "marks_obtained")) + u" / "_s +
                                  gradebookFigure(member(*entry, "max_marks")));
      }
      const QString student = member(r, "student_name").is_null() ? u"Student"_s : textAt(r, "student_name");
      auto *row = new PlatformRow({.icon = KvIcon::person, .title = student, .subtitle = parts.join(u" · "_s),
                                   .trailing = trailing});
      row->setObjectName(u"gradebookRow"_s);
      column_->addWidget(row);
    }
  } else {
    column_->addWidget(new PlatformRow({.icon = KvIcon::document, .title = u"No marks in yet"_s,
                                        .subtitle = u"Tap + to enter them"_s}));
  }
  column_->addStretch(1);
}

} // namespace kavrel::teacher
