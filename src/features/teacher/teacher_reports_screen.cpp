/*
 * Shows the teacher's reports page: four figure tiles, this week's attendance bars, the class and
 * section pickers, the report rows and the chosen report. fetch gathers the figures into
 * `fetched_`, present moves them into the members, and redraw builds the page anew from those
 * members. Picking, showing and exporting follow the same pattern: change the state, then call
 * redraw. Showing and exporting both get their rows from table(), which remembers each finished
 * table by kind and section until the next load. Work that waits holds a QPointer to the screen
 * and tests it afterwards, because the screen can be gone by then.
 */
#include "features/teacher/teacher_reports_screen.h"

#include "core/academic/json_read.h"
#include "core/api/kavrel_api.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_table.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/shell/open_by_href.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::teacher {

using namespace Qt::StringLiterals;
using academic::textAt;

namespace {

// Limits only the table on the page; exportReport passes on all rows.
constexpr int kShownRows = 50;

const char *const kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// One day's bar: accent and pct × 110 ÷ 100 high when marked, a pale 4-point stub when not.
class DayBar : public QWidget {
public:
  // `day` indexes kDayNames, so it runs from 0 for Monday to 6 for Sunday, the same order as the
  // `week` array. The tooltip carries the exact figure, which the bar alone doesn't show, and the
  // accessible name repeats it for screen readers. Tab focus lets the keyboard reach each bar.
  DayBar(std::optional<int> pct, int day, QWidget *parent) : QWidget(parent), pct_(pct) {
    const QString tip = QString::fromLatin1(kDayNames[day]) + u" · "_s +
                        (pct ? QString::number(*pct) + u"% present"_s : u"not marked"_s);
    setToolTip(plainToolTip(tip));
    setAccessibleName(tip);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(110);
    setMinimumWidth(8);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Whole-number arithmetic rounds down: 87% gives 95 points. The lower bound keeps small values
    // visible, so 0% and 3% are both 4 points high and differ from an unmarked day by colour
    // alone.
    const int h = pct_ ? std::clamp(*pct_ * 110 / 100, 4, 110) : 4;
    p.setPen(Qt::NoPen);
    p.setBrush(kvColor(pct_ ? Kv::accent : Kv::rim));
    p.drawRoundedRect(QRectF(0, height() - h, width(), h), 4, 4);
  }

private:
  std::optional<int> pct_;
};

// Bars and initials sit in two separate rows. They line up because both use the same spacing and
// the same stretch for each of the seven columns, so a change to one has to be made to the other.
QWidget *weekBars(const std::array<std::optional<int>, 7> &week, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(u"weekBars"_s);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 4, 0, 4);
  col->setSpacing(6);
  auto *bars = new QHBoxLayout;
  bars->setSpacing(10);
  auto *initials = new QHBoxLayout;
  initials->setSpacing(10);
  const QString letters = u"MTWTFSS"_s;
  bool any = false;
  for (int i = 0; i < 7; ++i) {
    // Tests for a value, not for a value above zero: a day marked with nobody present is still a
    // marked day and keeps the "no registers" line away.
    any = any || week[size_t(i)].has_value();
    bars->addWidget(new DayBar(week[size_t(i)], i, box), 1, Qt::AlignBottom);
    QLabel *l = deskText(letters.mid(i, 1), 12, 600, Kv::muted, box);
    l->setAlignment(Qt::AlignCenter);
    initials->addWidget(l, 1);
  }
  col->addLayout(bars);
  if (!any) {
    QLabel *none = deskText(u"No registers marked in your classes this week yet."_s, 12.5, 400, Kv::muted, box);
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    col->addWidget(none);
  }
  col->addLayout(initials);
  return box;
}

// A report row: icon, title and description, "Show" and "Export CSV"; a selected row is
// drawn with a thicker accent border.
class ReportRow : public QWidget {
public:
  // `exporting` means this row's report is being exported, `exportBusy` that some row's is. The
  // first changes this button's icon and label; the second disables the button, so the rows allow
  // one export at a time.
  ReportRow(const ReportKind &kind, bool selected, bool exporting, bool exportBusy, std::function<void()> show,
            std::function<void()> exportIt, QWidget *parent)
      : QWidget(parent), selected_(selected) {
    setObjectName(u"reportRow_"_s + kind.key);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(12);
    line->addWidget(new PlatformIconBox(kind.icon, 40, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(deskText(kind.title, 15, 700, Kv::ink, this));
    QLabel *d = deskText(kind.description, 12.5, 400, Kv::secondary, this);
    d->setWordWrap(true);
    texts->addWidget(d);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *showButton = new QPushButton(selected ? u"Showing"_s : u"Show"_s, this);
    showButton->setObjectName(u"show_"_s + kind.key);
    showButton->setProperty("kind", u"outlined"_s);
    // Each row has the same visible button text, so the accessible name adds the report's title to
    // tell the buttons apart.
    showButton->setAccessibleName(u"Show "_s + kind.title);
    connect(showButton, &QPushButton::clicked, this, std::move(show));
    auto *exportButton = new QPushButton(
        exporting ? QIcon() : kvKeyIcon(u"download"_s, kvColor(Kv::brand)), exporting ? u"Exporting…"_s : u"Export CSV"_s,
        this);
    exportButton->setObjectName(u"export_"_s + kind.key);
    exportButton->setProperty("kind", u"text"_s);
    exportButton->setAccessibleName(u"Export "_s + kind.title + u" as CSV"_s);
    exportButton->setEnabled(!exportBusy);
    connect(exportButton, &QPushButton::clicked, this, std::move(exportIt));
    buttons->addWidget(showButton);
    buttons->addWidget(exportButton);
    buttons->addStretch(1);
    texts->addLayout(buttons);
    line->addLayout(texts, 1);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is drawn centred on its path. Moving the rectangle in by half the pen width, 1 point
    // for a selected row and 0.5 for the rest, keeps the whole border inside the widget, where its
    // outer half would otherwise be clipped.
    const double w = selected_ ? 2.0 : 1.0;
    p.setPen(QPen(kvColor(selected_ ? Kv::accent : Kv::rim), w));
    p.setBrush(kvColor(Kv::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 16, 16);
  }

private:
  bool selected_;
};

// Two pickers side by side, one above the other where the page is narrow.
class PickerPair : public QWidget {
public:
  PickerPair(QWidget *a, QWidget *b, QWidget *parent) : QWidget(parent) {
    line_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(10);
    a->setParent(this);
    b->setParent(this);
    // With no minimum width of their own, the pickers can't force the page wider than a narrow
    // window.
    a->setMinimumWidth(0);
    b->setMinimumWidth(0);
    line_->addWidget(a, 1);
    line_->addWidget(b, 1);
    setMinimumWidth(0);
  }

protected:
  void resizeEvent(QResizeEvent *e) override {
    // Chosen anew at each resize: a width of 519 stacks the pickers, 520 sets them side by side
    // with equal shares.
    line_->setDirection(width() < 520 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QWidget::resizeEvent(e);
  }

private:
  QBoxLayout *line_;
};

} // namespace

TeacherReportsScreen::TeacherReportsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"teacherReportsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Reports"_s, .actions = {refreshButton()}}, this));
  // Has to come before redraw, which fills `column_`. That first redraw runs with nothing loaded,
  // so the tiles show dashes and the pickers are disabled.
  setContent(deskScroll(column_, 880));
  redraw();
}

// Each read fails on its own and leaves its figure out, so the load as a whole does not fail.
QCoro::Task<Json> TeacherReportsScreen::fetch() {
  // A missing session is the one failure raised here on purpose; the reads further down catch
  // their own.
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("not signed in");
  QPointer self(this);
  // Kept in a member because table() picks its client by it later, so reports opened after this
  // load read the same way the load did.
  fresh_ = freshRead();
  ErpApi erp(fresh_ ? session->client.fresh() : session->client);
  // The sections are read ahead of the dashboard figures, which need both the section ids and the
  // staff id found here.
  std::optional<TeacherSections> sections;
  try {
    auto read = loadTeacherSections(erp);
    TeacherSections got = co_await std::move(read);
    sections = std::move(got);
  } catch (const std::exception &) {
  }
  QHash<QString, QString> names;
  try {
    auto read = erp.classes();
    std::vector<Json> classes = co_await std::move(read);
    for (const Json &c : classes) names.insert(textAt(c, "id"), textAt(c, "name"));
  } catch (const std::exception &) {
  }
  // Limits the attendance and exam figures to these sections. attendanceFigures and latestExams
  // take an empty set as no limit.
  QSet<QString> mine;
  if (sections)
    for (const Json &s : sections->pickable()) mine.insert(textAt(s, "id"));
  const QDate today = Clock::today();
  const std::optional<QString> staffId =
      sections && sections->staff ? std::optional(sections->staff->id) : std::nullopt;

  // the three dashboard reads run together; each failure is its own
  auto attendance = [](ErpApi erp, QSet<QString> mine, QDate today) -> QCoro::Task<std::pair<AttendanceFigures, std::vector<AtRisk>>> {
    // This lambda and the two below capture nothing and take their arguments by value, so each
    // coroutine's own frame holds what it uses after a wait. A capture would live in the lambda
    // object instead.
    AttendanceFigures f;
    std::vector<AtRisk> risk;
    try {
      auto read = erp.attendanceRange(isoDate(dashboardStart(today)), isoDate(today));
      std::vector<Json> marks = co_await std::move(read);
      f = attendanceFigures(marks, mine, today);
      // Students are read only to put names to the people at risk, so with nobody at risk those
      // reads are skipped.
      if (f.risk.empty()) co_return std::pair{f, risk};
      QHash<QString, QString> names;
      const QStringList ids(mine.begin(), mine.end());
      for (const QString &id : ids) {
        auto studentsRead = erp.students(100, id);
        std::vector<StudentRecord> students = co_await std::move(studentsRead);
        for (const StudentRecord &s : students) names.insert(s.id, s.name());
      }
      // A person found in none of the section lists is still shown, under a general label.
      for (const RiskGroup &g : f.risk) risk.push_back({names.value(g.personId, u"A student"_s), g.pct});
      // Lowest percentage first; equal ones stay in the order attendanceFigures gave them.
      std::stable_sort(risk.begin(), risk.end(), [](const AtRisk &a, const AtRisk &b) { return a.pct < b.pct; });
    } catch (const std::exception &) {
      risk.clear();
    }
    co_return std::pair{f, risk};
  };
  auto exam = [](ErpApi erp, QSet<QString> mine, QDate today) -> QCoro::Task<std::pair<std::optional<int>, QString>> {
    try {
      auto read = erp.formalExams();
      std::vector<Json> exams = co_await std::move(read);
      const std::vector<Json> latest = latestExams(exams, mine, today);
      // Goes from the newest exam back and stops at the first with a readable percentage, so an
      // exam not yet marked gives way to the one before it. Average and name are returned as a
      // pair, so the tile's caption belongs to its number.
      for (const Json &e : latest) {
        auto resultsRead = erp.formalExamResults(textAt(e, "id"));
        std::vector<Json> results = co_await std::move(resultsRead);
        const auto avg = averagePercent(results);
        if (avg) co_return std::pair{avg, textAt(e, "name")};
      }
    } catch (const std::exception &) {
    }
    // Reached when no exam gave an average or a read failed. The tile then shows a dash and the
    // caption "Gradebook".
    co_return std::pair{std::optional<int>(), QString()};
  };
  auto work = [](ErpApi erp, std::optional<QString> staffId) -> QCoro::Task<std::optional<int>> {
    try {
      auto read = erp.homework();
      std::vector<Json> items = co_await std::move(read);
      co_return teacher::homeworkCount(items, staffId);
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
  };
  // A QCoro task starts running when it is called, so all three have sent their first read before
  // the first wait below. Awaiting them in turn then takes about as long as the slowest, not the
  // sum.
  auto a = attendance(erp, mine, today);
  auto b = exam(erp, mine, today);
  auto c = work(erp, staffId);
  auto att = co_await std::move(a);
  auto ex = co_await std::move(b);
  auto hw = co_await std::move(c);
  // Loaded is filled by position, so this list has to keep the order of its fields.
  if (self)
    self->fetched_ = Loaded{std::move(sections), std::move(names), att.first.month, ex.first, hw, ex.second,
                            std::move(att.second), att.first.week};
  // The results travel in `fetched_`; the JSON value only satisfies the return type, and present
  // ignores it.
  co_return Json::object();
}

void TeacherReportsScreen::present(const Json &) {
  // What fetch left is used up once. A call with nothing new waiting leaves the page as it is.
  if (!fetched_) return;
  Loaded got = std::move(*fetched_);
  fetched_.reset();
  // Has to happen before showReport below, or a refresh would show the table kept from the
  // previous load.
  cache_.clear();
  sections_ = std::move(got.sections);
  classNames_ = std::move(got.classNames);
  monthPct_ = got.monthPct;
  week_ = got.week;
  atRisk_ = std::move(got.atRisk);
  examAvg_ = got.examAvg;
  examName_ = got.examName;
  homework_ = got.homework;
  // From here on the "At risk" tile shows a number, 0 included, where it had a dash.
  loaded_ = true;
  redraw();
  // The teacher's choice of class, section and report outlives a refresh, so the open report is
  // read again.
  if (sectionId_) showReport(kind_);
}

// Both pickers draw on this list, which keeps the order of `sections_`. It is empty until the
// sections have been read.
std::vector<Json> TeacherReportsScreen::mySections() const {
  std::vector<Json> out;
  if (!sections_) return out;
  for (const Json &s : sections_->sections)
    if (sections_->taughtIds.contains(textAt(s, "id"))) out.push_back(s);
  return out;
}

// Sections are turned into classes: two sections of one class give a single choice, placed where
// the first of them stood. A class whose name wasn't read appears as "Class", since the class
// names are a read of their own that can fail.
std::vector<Choice> TeacherReportsScreen::classChoices() const {
  std::vector<Choice> out;
  QSet<QString> seen;
  for (const Json &s : mySections()) {
    const QString id = textAt(s, "class_id", u"null"_s);
    if (seen.contains(id)) continue;
    seen.insert(id);
    out.push_back({id, classNames_.contains(id) ? classNames_.value(id) : u"Class"_s});
  }
  return out;
}

std::vector<Choice> TeacherReportsScreen::sectionChoices() const {
  std::vector<Choice> out;
  if (!classId_) return out;
  // The "null" fallback has to match the one in classChoices, because `classId_` holds the id
  // built there.
  for (const Json &s : mySections())
    if (textAt(s, "class_id", u"null"_s) == *classId_) out.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
  return out;
}

// Returns an empty string when there is no name to give. exportReport then uses the section id,
// and redraw leaves the class out of the title.
QString TeacherReportsScreen::sectionName() const {
  if (!sections_ || !sectionId_) return {};
  return sections_->of(*sectionId_);
}

void TeacherReportsScreen::pickClass(std::optional<QString> classId) {
  classId_ = std::move(classId);
  // A section belongs to one class, so a new class drops the section and the report shown for it.
  sectionId_.reset();
  shown_.reset();
  reportFailed_ = false;
  // A report still loading for the old section finds `sectionId_` changed and returns without
  // touching this flag, so it is cleared here or the page would stay busy.
  reportBusy_ = false;
  redraw();
}

void TeacherReportsScreen::pickSection(std::optional<QString> sectionId) {
  sectionId_ = std::move(sectionId);
  // showReport draws the page itself, so redraw is called directly only when the section was
  // cleared.
  if (sectionId_) showReport(kind_);
  else redraw();
}

// Gives the page and the export the same rows. A kind and section already read come from the cache
// under a key such as "attendance|12", without a session or a read. A failed read throws to the
// caller and stores nothing, so trying again reads again.
QCoro::Task<ReportTable> TeacherReportsScreen::table(QString key, QString sectionId) {
  const QString cacheKey = key + u"|"_s + sectionId;
  if (cache_.contains(cacheKey)) co_return cache_.value(cacheKey);
  Session *session = sessionOf(this);
  if (!session) throw std::runtime_error("no session");
  QPointer self(this);
  // Lives in this coroutine's frame until loadReport is done, as loadReport holds it by reference.
  ErpApi erp(fresh_ ? session->client.fresh() : session->client);
  auto read = loadReport(erp, key, sectionId, Clock::today());
  ReportTable t = co_await std::move(read);
  // Stored even when showReport goes on to drop the table as out of date; choosing that report
  // again then needs no read.
  if (self) self->cache_.insert(cacheKey, t);
  co_return t;
}

QCoro::Task<void> TeacherReportsScreen::showReport(QString key) {
  if (!sectionId_) {
    showSnack(this, u"Pick a class first"_s);
    co_return;
  }
  QPointer self(this);
  kind_ = key;
  reportFailed_ = false;
  reportBusy_ = true;
  // Drawn before the wait so that the spinner and the newly selected row appear at once.
  redraw();
  // A copy of the section asked for, to compare with `sectionId_` when the answer comes.
  const QString section = *sectionId_;
  std::optional<ReportTable> got;
  try {
    auto read = table(key, section);
    ReportTable t = co_await std::move(read);
    got = std::move(t);
  } catch (const std::exception &) {
  }
  // With attendance opened and then the class list, the attendance answer finds `kind_` at
  // "roster" and is dropped. It leaves `reportBusy_` alone, since the newer call is still using
  // it. A cleared section counts as a difference too.
  if (!self || self->sectionId_ != section || self->kind_ != key) co_return; // a newer choice took over
  shown_ = std::move(got);
  // Only a read that threw leaves this empty. A table without rows is a success and shows its own
  // text.
  reportFailed_ = !shown_;
  reportBusy_ = false;
  redraw();
}

// Returns the file name once the CSV has been handed over, and an empty string when no section is
// chosen, the user declines, the report has no rows or something fails. `ask` decides whether the
// personal-data question comes first.
QCoro::Task<QString> TeacherReportsScreen::exportReport(QString key, bool ask) {
  if (!sectionId_) {
    showSnack(this, u"Pick a class first"_s);
    co_return QString();
  }
  const ReportKind &kind = reportKind(key);
  QString name = sectionName();
  if (name.isEmpty()) name = *sectionId_;
  // For a section named "7-A" the class list is saved as "class-list-7-A.csv".
  const QString fileName = kind.stem + u"-"_s + name + u".csv"_s;
  QPointer self(this);
  if (ask) {
    auto question = confirmDialog(
        this, {.title = u"Download this report?"_s,
               .text = kind.title + u" for Class "_s + name + u" will be saved as \""_s + fileName +
                       u"\". It contains students' personal details — keep it somewhere appropriate."_s,
               .confirm = u"Download"_s});
    const bool yes = co_await std::move(question);
    // Leaves before `exporting_` is set, so declining has nothing to undo.
    if (!yes || !self) co_return QString();
  }
  // While this is set, redraw disables each row's export button and labels this one "Exporting…".
  exporting_ = key;
  redraw();
  QString written;
  try {
    auto read = table(key, *sectionId_);
    ReportTable t = co_await std::move(read);
    if (self) {
      // An empty report writes no file; the user gets the report's own explanation instead.
      if (t.rows.isEmpty()) {
        showSnack(this, t.emptyText);
      } else {
        auto save = exportCsv(this, fileName, t.columns, t.rows);
        co_await std::move(save);
        // Set only after exportCsv has finished, so an exception on the way leaves the returned
        // name empty.
        written = fileName;
      }
    }
  } catch (const std::exception &) {
    if (self) showSnack(this, u"Couldn't build that report — try again."_s);
  }
  if (!self) co_return QString();
  // Reached after success, an empty report and a caught failure alike, so the buttons come back in
  // each case.
  exporting_.reset();
  redraw();
  co_return written;
}

// Shows the list gathered by the last load and reads nothing itself. The sheet is created on the
// heap and deletes itself on closing.
void TeacherReportsScreen::showAtRisk() {
  auto *sheet = new BottomSheet(this);
  sheet->setObjectName(u"atRiskSheet"_s);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  auto *box = new QVBoxLayout(sheet->body());
  box->setContentsMargins(20, 14, 20, 16);
  box->setSpacing(8);
  box->addWidget(sheetHeading(u"At risk"_s, sheet));
  box->addWidget(deskText(u"Under 75% attendance in your classes this month."_s, 13, 400, Kv::secondary, sheet->body()));
  if (atRisk_.empty()) {
    box->addWidget(new PlatformRow({.icon = KvIcon::checkCircle, .title = u"Nobody below 75%"_s}, sheet->body()));
  } else {
    for (const AtRisk &r : atRisk_) {
      // The list holds percentages under 75, so the chip has two tones: 58 is shown as danger, 60
      // to 74 as a warning.
      auto *chip = new KvChip(QString::number(r.pct) + u"%"_s, r.pct < 60 ? KvTone::danger : KvTone::warn);
      box->addWidget(new PlatformRow({.title = r.name, .subtitle = u"Attendance this month"_s, .trailing = chip}, sheet->body()));
    }
  }
  box->addStretch(1);
  sheet->open();
}

// Rebuilds the whole column, so a changed member reaches the page only through a call to this. The
// callbacks made here capture `self`, not `this`, and do nothing once the screen is gone.
void TeacherReportsScreen::redraw() {
  setProperty("loading", reportBusy_); // the atlas waits while it is set
  clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);

  // A figure that couldn't be read is a dash, which keeps it apart from a true 0.
  const auto dash = [](std::optional<int> v, const QString &suffix) {
    return v ? QString::number(*v) + suffix : u"—"_s;
  };
  auto *tiles = new DashTileGrid(
      {DashTile{KvIcon::users, dash(monthPct_, u"%"_s), u"Attendance"_s, u"My classes"_s,
                [self] {
                  if (self) openModuleByHref(self, u"/attendance"_s);
                }},
       DashTile{KvIcon::award, dash(examAvg_, {}), u"Avg mark"_s, examName_.isEmpty() ? u"Gradebook"_s : examName_,
                [self] {
                  if (self) openModuleByHref(self, u"/gradebook"_s);
                }},
       DashTile{KvIcon::document, dash(homework_, {}), u"Homework"_s, u"Assigned"_s,
                [self] {
                  if (self) openModuleByHref(self, u"/assignments"_s);
                }},
       DashTile{KvIcon::warning, !loaded_ ? u"—"_s : QString::number(atRisk_.size()), u"At risk"_s, u"Review"_s,
                [self] {
                  if (self) self->showAtRisk();
                }}},
      host);
  tiles->setObjectName(u"reportTiles"_s);
  column_->addWidget(tiles);

  column_->addWidget(new PlatformSection(u"Attendance this week"_s, {}, {}, host));
  column_->addWidget(new KvCard(weekBars(week_, host), {}, {14, 14, 14, 14}, host));

  column_->addWidget(new PlatformSection(u"Reports"_s, {}, {}, host));
  QLabel *hint = deskText(u"Pick a class to see its reports here, or export one as a spreadsheet."_s, 13, 400,
                          Kv::secondary, host);
  hint->setWordWrap(true);
  column_->addWidget(hint);

  const auto classes = classChoices();
  const auto sectionsOfClass = sectionChoices();
  const bool noStaff = !sections_ || !sections_->staff;
  auto *classPick = new KvPicker({.label = u"Class"_s,
                                  .value = classId_,
                                  .choices = classes,
                                  .onChanged =
                                      [self](QString id) {
                                        // The picker reports a cleared choice as an empty id. It
                                        // is stored as no value, because the rest of the class
                                        // tests the optional and not the text.
                                        if (self) self->pickClass(id.isEmpty() ? std::nullopt : std::optional(id));
                                      },
                                  .hint = u"Select class…"_s,
                                  .emptyHint = noStaff ? u"Your login isn't linked to a staff record"_s
                                                       : u"No classes assigned to you"_s,
                                  .enabled = !classes.empty(),
                                  .labelAbove = true},
                                 host);
  classPick->setObjectName(u"reportClass"_s);
  auto *sectionPick = new KvPicker({.label = u"Section"_s,
                                    .value = sectionId_,
                                    .choices = sectionsOfClass,
                                    .onChanged =
                                        [self](QString id) {
                                          if (self) self->pickSection(id.isEmpty() ? std::nullopt : std::optional(id));
                                        },
                                    .hint = u"Select section…"_s,
                                    .emptyHint = classId_ ? std::optional<QString>() : std::optional(u"Pick a class first"_s),
                                    .enabled = !sectionsOfClass.empty(),
                                    .labelAbove = true},
                                   host);
  sectionPick->setObjectName(u"reportSection"_s);
  column_->addWidget(new PickerPair(classPick, sectionPick, host));

  for (const ReportKind &k : reportKinds()) {
    const QString key = k.key;
    // `kind_` names a report even before a section is chosen, so both are tested before a row is
    // marked as selected. With no export running, `exporting_` equals no key.
    column_->addWidget(new ReportRow(
        k, sectionId_ && kind_ == key, exporting_ == key, exporting_.has_value(),
        [self, key] {
          // The returned task isn't awaited. A QCoro coroutine runs on without it, and showReport
          // deals with its own failures.
          if (self) self->showReport(key);
        },
        [self, key] {
          if (self) self->exportReport(key);
        },
        host));
  }

  // the report card
  auto *content = new QWidget(host);
  auto *card = new QVBoxLayout(content);
  card->setContentsMargins(0, 0, 0, 0);
  card->setSpacing(8);
  const ReportKind &kind = reportKind(kind_);
  QString title = kind.title;
  if (sectionId_ && !sectionName().isEmpty()) title += u" · Class "_s + sectionName();
  if (sectionId_ && shown_ && !shown_->note.isEmpty())
    card->addWidget(deskText(shown_->note, 12, 400, Kv::muted, content));
  // The order of these tests matters: while a new report loads, `shown_` still holds the previous
  // one, so busy and failed are checked before its rows.
  if (!sectionId_) {
    card->addWidget(new Note(u"Pick a class and section above to see this report."_s, std::nullopt, content));
  } else if (reportBusy_) {
    card->addWidget(deskSpinner(content));
  } else if (reportFailed_) {
    card->addWidget(new Note(u"Couldn't load that report — try again."_s, std::nullopt, content));
  } else if (!shown_ || shown_->rows.isEmpty()) {
    card->addWidget(new Note(shown_ ? shown_->emptyText : u"Nothing to show."_s, std::nullopt, content));
  } else {
    // Counts the full report, not the part on the page. With 120 rows the heading says "120 rows",
    // the table holds 50 and the line below explains the difference; at exactly 50 that line is
    // left out.
    const int n = int(shown_->rows.size());
    QLabel *count = deskText(rowCountLine(n), 12.5, 600, Kv::secondary, content);
    count->setObjectName(u"reportCount"_s);
    card->addWidget(count);
    auto *tableView = new KvTable(shown_->columns, shown_->rows.mid(0, kShownRows), u"No data available in table"_s, content);
    tableView->setObjectName(u"reportTable"_s);
    card->addWidget(tableView);
    if (n > kShownRows) {
      QLabel *more = deskText(u"Showing the first "_s + QString::number(kShownRows) + u" of "_s + QString::number(n) +
                                  u" rows. Export CSV has them all."_s,
                              12, 400, Kv::muted, content);
      more->setObjectName(u"reportMore"_s);
      more->setWordWrap(true);
      card->addWidget(more);
    }
  }
  auto *reportCard = new KvCard(content, title, {14, 14, 14, 14}, host);
  reportCard->setObjectName(u"reportCard"_s);
  column_->addWidget(reportCard);
  column_->addStretch(1);
}

} // namespace kavrel::teacher
