/*
 * Shows one weekday's periods as rows under a day chooser and a section chooser. fetch() stores
 * the sections and subject names in the shared fetched_, present() copies them into members, and
 * redraw() rebuilds the whole column from those members. Choosing a day or a section changes one
 * member and redraws, without a new read. Each redraw also refills the titles that rowTitles()
 * returns.
 */
#include "features/teacher/teacher_timetable_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "features/common/kv_app_bar.h"
#include "features/common/platform_widgets.h"
#include "features/teacher/desk_kit.h"
#include "features/teacher/teacher_day.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

// Indexed from 0 for Monday to 5 for Saturday; there is no entry for Sunday, so an index must be
// kept within 0 to 5.
const QStringList TeacherTimetableScreen::dayNames{u"Monday"_s,   u"Tuesday"_s, u"Wednesday"_s,
                                                   u"Thursday"_s, u"Friday"_s,  u"Saturday"_s};

namespace {
// Qt numbers Monday 1 to Sunday 7, so this gives 0 to 6, and the 6 of a Sunday lies past the end
// of dayNames.
int todayIndex() { return Clock::today().dayOfWeek() - 1; }
} // namespace

TeacherTimetableScreen::TeacherTimetableScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherTimetableScreen"_s);
  // On a Sunday the index 6 is cut to 5, so the screen opens on Saturday.
  day_ = std::clamp(todayIndex(), 0, 5);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Timetable"_s, .actions = {refreshButton()}}, this));
  // column_ is null until this call fills it in, and redraw() uses it at once, so the two lines
  // must keep this order.
  setContent(deskScroll(column_, 820));
  redraw();
}

QCoro::Task<Json> TeacherTimetableScreen::fetch() {
  Session *session = sessionOf(this);
  if (!session) co_return Json::object();
  // This copy of the shared pointer keeps the result alive while the reads are suspended. After
  // the awaits the code writes only through it and never through the screen, which may be gone by
  // then.
  auto out = fetched_;
  ErpApi erp(readClient(*session, readOnce_));
  // QCoro tasks start when they are called, so both reads are under way before the first is
  // awaited.
  QCoro::Task<TeacherSections> sectionsRead = loadTeacherSections(erp);
  QCoro::Task<std::vector<Json>> subjectsRead = erp.subjects();
  std::exception_ptr failure;
  try {
    out->sections = co_await std::move(sectionsRead);
  } catch (...) {
    // Held back rather than thrown here, so the second read is still awaited while erp lives in
    // this frame. If both fail, the error of the sections read is the one passed on.
    failure = std::current_exception();
  }
  try {
    const std::vector<Json> rows = co_await std::move(subjectsRead);
    // Cleared only once the new rows have arrived, so a failed read leaves the earlier names in
    // place.
    out->subjects.clear();
    for (const Json &s : rows) out->subjects.insert(textAt(s, "id"), textAt(s, "name"));
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return Json::object();
}

void TeacherTimetableScreen::present(const Json &) {
  // Copied, so a later fetch() that writes to fetched_ does not alter what redraw() reads in the
  // meantime.
  sections_ = fetched_->sections;
  subjects_ = fetched_->subjects;
  loaded_ = true;
  redraw();
}

void TeacherTimetableScreen::chooseDay(int day) {
  // Keeps dayNames[day_] in range for any caller: 9 becomes 5 and -1 becomes 0.
  day_ = std::clamp(day, 0, 5);
  redraw();
}

void TeacherTimetableScreen::chooseSection(const QString &sectionId) {
  section_ = sectionId;
  redraw();
}

QStringList TeacherTimetableScreen::rowTitles() const { return shown_; }

void TeacherTimetableScreen::redraw() {
  clearColumn(column_);
  shown_.clear();
  QWidget *host = column_->parentWidget();
  // The chooser and retry callbacks test this pointer, so one that runs after the screen is gone
  // does nothing.
  QPointer self(this);
  // A named local, because the reference below may bind to it and needs it for the rest of the
  // method.
  const std::vector<Json> empty;
  const std::vector<Json> &timetable = sections_ ? sections_->timetable : empty;
  const QHash<QString, QString> labels = sections_ ? sections_->labels : QHash<QString, QString>{};

  auto *choosers = new QWidget(host);
  auto *line = new QHBoxLayout(choosers);
  line->setContentsMargins(0, 0, 0, 4);
  line->setSpacing(10);
  const int today = todayIndex();
  std::vector<int> days{0, 1, 2, 3, 4, 5};
  auto *dayChooser = platformSelect<int>(
      day_, days, [today](const int &d) -> QString { return dayNames[d] + (d == today ? u" · today"_s : QString()); },
      [self](const int &d) {
        if (self) self->chooseDay(d);
      },
      choosers);
  dayChooser->setObjectName(u"dayChooser"_s);
  dayChooser->setAccessibleName(u"Day"_s);
  // The empty id comes first and stands for all of the teacher's classes, which is also how
  // section_ starts.
  std::vector<QString> sectionIds{QString()};
  for (const QString &id : timetableSections(timetable, labels)) sectionIds.push_back(id);
  auto *sectionChooser = platformSelect<QString>(
      section_, sectionIds,
      [labels](const QString &id) { return id.isEmpty() ? u"My classes"_s : u"Class "_s + labels.value(id); },
      [self](const QString &id) {
        if (self) self->chooseSection(id);
      },
      choosers);
  sectionChooser->setObjectName(u"sectionChooser"_s);
  sectionChooser->setAccessibleName(u"Section"_s);
  line->addWidget(dayChooser, 1);
  line->addWidget(sectionChooser, 1);
  column_->addWidget(choosers);

  // Until data is in, only the choosers show, so "No classes" is not claimed before anything was
  // read.
  if (!loaded_) {
    column_->addStretch(1);
    return;
  }
  if (sections_ && !sections_->staff) {
    column_->addWidget(deskErrorRow(
        u"Your login is not linked to a staff record yet, so the app cannot tell which periods are yours."_s,
        [self] {
          if (self) self->reload();
        },
        host));
    column_->addStretch(1);
    return;
  }
  const std::vector<Json> rows = timetableRows(timetable, day_, section_);
  if (rows.empty())
    column_->addWidget(deskNoteRow(u"time-table"_s, u"No classes on "_s + dayNames[day_], QString(), host));
  for (const Json &e : rows) {
    const QString start = shortTime(e, "start_time");
    PlatformRow *row = nullptr;
    if (isBreak(e)) {
      const QString label = textAt(e, "label");
      row = new PlatformRow({.title = label.isEmpty() ? u"Break"_s : label,
                             .trailing = platformFigure(start),
                             .leading = new PlatformIconBox(u"holiday"_s, 44)},
                            host);
      row->setObjectName(u"breakRow"_s);
    } else {
      const QString subject = subjects_.value(textAt(e, "subject_id"));
      // With all parts known the subtitle reads like "8 B · Period 3 · till 10:20". A section
      // without a label or a missing end time drops out together with its separator.
      QStringList parts;
      if (const QString label = labels.value(textAt(e, "section_id")); !label.isEmpty()) parts << label;
      parts << u"Period "_s + textAt(e, "period_no");
      if (const QString end = shortTime(e, "end_time"); !end.isEmpty()) parts << u"till "_s + end;
      row = new PlatformRow({.title = subject.isEmpty() ? u"Period "_s + textAt(e, "period_no") : subject,
                             .subtitle = parts.join(u" · "_s),
                             .trailing = platformFigure(start),
                             .leading = new PlatformIconBox(u"time-table"_s, 44)},
                            host);
      row->setObjectName(u"periodRow"_s);
    }
    shown_ << row->titleLabel()->text(); // before any resize shortens it
    column_->addWidget(row);
  }
  // Tests the whole timetable and not the chosen day, so a free Tuesday in a filled week gets only
  // the "No classes" note.
  if (timetable.empty())
    column_->addWidget(deskText(u"You have no periods on the timetable yet."_s, 13, 400, Kv::muted, host));
  column_->addStretch(1);
}

} // namespace kavrel::teacher
