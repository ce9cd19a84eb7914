// The progress tabs of the staff profile: results, attendance, conduct and the overview tiles.
#include "core/values/month_names.h"
#include "core/values/count_text.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_table.h"
#include "features/common/profile_blocks.h"
#include "features/students/student_progress.h"
#include "features/students/ui_bits.h"

#include "core/academic/mark_sheet.h"
#include "core/values/bounded_number.h"
#include "core/values/field_read.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

namespace kavrel::students {

namespace {

// Adding a part to the layout makes it a child of w, so deleting w deletes the parts too. The wide
// gap of 12 is meant between panels; stackStudentProgress sets the closer gaps inside one.
QWidget *column(QList<QWidget *> parts) {
  auto *w = new QWidget;
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(12);
  for (QWidget *p : parts) box->addWidget(p);
  return w;
}

QWidget *spinnerPanel() {
  auto *bar = new QProgressBar;
  // A range of 0 to 0 turns the bar into Qt's busy indicator, as there is no progress figure to
  // show.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setMaximumHeight(6);
  bar->setAccessibleName(u"Loading"_s);
  auto *panel = new ProfilePanel(bar);
  panel->setProperty("loading", true);
  return panel;
}

QWidget *failedPanel(const QString &sentence) { return new ProfilePanel(new ProfileEmpty(sentence)); }

// Picks the failure sentence, the spinner or the real content, in that order. content runs before
// this returns, so callers may capture by reference, but nothing it builds may hold on to the
// value it is given: the load is often a temporary.
template <typename T, typename F> QWidget *awaitLoad(const Load<T> &load, const QString &sentence, F content) {
  if (load.failed) return failedPanel(sentence);
  if (!load.value) return spinnerPanel();
  return content(*load.value);
}

// "Loading…" in a panel's body; marked so that waiting tools see the panel is not done.
QWidget *loadingText() {
  auto *l = new ProfileEmpty(u"Loading…"_s);
  l->setProperty("loading", true);
  return l;
}

// Made to end a sentence: callers put it after "for this student " or "family " and add the full
// stop themselves.
QString when(const SessionRange &range) { return range.current ? u"this session"_s : u"in "_s + range.label; }

using academic::numberText;

QString asText(const Json &row, const char *key) { return fieldText(row, key); }

// Only a JSON true counts; 1, "true", null and a missing key are all false. contains() has to come
// before row[key], because a const Json must not be indexed by a key it lacks.
bool isTrueStudentProgress(const Json &row, const char *key) { return row.is_object() && row.contains(key) && row[key].is_boolean() && row[key].get<bool>(); }

QWidget *stackStudentProgress(QList<QWidget *> parts, int spacing = 6) {
  auto *w = new QWidget;
  auto *box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  for (QWidget *p : parts) box->addWidget(p);
  return w;
}

// ---- results ---------------------------------------------------------------------------------

QString sessionLabelOf(const QString &year) {
  bool ok = false;
  const int y = year.toInt(&ok);
  // A year that is not a number is shown unchanged.
  if (!ok) return year;
  // The last two digits of the next year follow the dash: "2024" gives "2024-25" and "1999" gives
  // "1999-00".
  return year + u'-' + QString::number(y + 1).right(2);
}

// Builds one row per paper. Fields that are missing or null become a dash, so a half-filled result
// still lines up under the five headings.
QWidget *paperTable(const ExamGroup &g) {
  QList<QStringList> rows;
  for (const Json &r : g.rows) {
    QString marks;
    // Absence is tested first, so this column says "Absent" even when the row also carries marks.
    if (isTrueStudentProgress(r, "is_absent")) marks = u"Absent"_s;
    else if (!r.contains("marks_obtained") || r["marks_obtained"].is_null()) marks = u"—"_s;
    else marks = academic::markText(r["marks_obtained"]) + u'/' +
                 (r.contains("max_marks") && !r["max_marks"].is_null() ? academic::markText(r["max_marks"]) : u"null"_s);
    std::optional<int> pct;
    if (r.contains("marks_obtained") && !r["marks_obtained"].is_null()) {
      // A missing or unreadable maximum becomes 0, and the test below then leaves the percentage
      // empty instead of dividing by zero. With 20 marks of 30 the quotient is 66.67, which rounds
      // to 67.
      const double max = r.contains("max_marks") ? readNumber(textOf(r["max_marks"])).value_or(0) : 0;
      if (max > 0) pct = boundedInt(Json(std::round(readNumber(textOf(r["marks_obtained"])).value_or(0) / max * 100)));
    }
    const QString subject = r.contains("subject") && !r["subject"].is_null() ? textOf(r["subject"]) : u"—"_s;
    const QString grade = r.contains("grade_letter") && !r["grade_letter"].is_null() ? textOf(r["grade_letter"]) : u"—"_s;
    const QString remarks = asText(r, "remarks").isEmpty() ? u"—"_s : asText(r, "remarks");
    rows << QStringList{subject, marks, pctText(pct), grade, remarks};
  }
  return new KvTable({u"Subject"_s, u"Marks"_s, u"%"_s, u"Grade"_s, u"Remarks"_s}, rows);
}

// Puts the exam's facts in one wrapping line above its table of papers. The chip, the date and the
// total are each left out when the group has nothing for them.
QWidget *examPanel(const ExamGroup &g) {
  auto *body = new QWidget;
  auto *box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  // the exam's facts wrap onto a second line on a phone
  auto *facts = new QWidget;
  auto *line = new FlowLayout(facts, 6);
  line->setContentsMargins(0, 0, 0, 0);
  if (g.unpublished) line->addWidget(new KvChip(u"Not released to family"_s, KvTone::warn));
  QString type = g.examType;
  // Turns a stored type such as "unit_test" into "unit test", which capFirst then shows as "Unit
  // test".
  type.replace(u'_', u' ');
  line->addWidget(textLabel(capFirst(type), 13, 400, Kv::muted));
  if (g.date) line->addWidget(textLabel(u"· "_s + dayText(*g.date), 13, 400, Kv::muted));
  // Without a percentage the whole total is skipped, marks included. A total of exactly 75 keeps
  // the normal ink; 74 is drawn in the danger colour.
  if (const auto pct = g.pct()) {
    line->addWidget(textLabel(u"· "_s + numberText(g.obtained) + u'/' + numberText(g.maxMarks) + u" ("_s + QString::number(*pct) + u"%)"_s,
                              13, 700, *pct >= 75 ? Kv::ink : Kv::danger));
  }
  box->addWidget(facts);
  box->addWidget(paperTable(g));
  auto *panel = new ProfilePanel(body, g.exam, KvIcon::school);
  panel->setObjectName(u"results-exam"_s);
  return panel;
}

// ---- attendance ------------------------------------------------------------------------------

std::optional<int> totalsPct(const AttendanceTotals &t) { return pctOf(double(t.present + t.late), double(t.workingDays)); }

QWidget *attendanceTiles(const SessionAttendance &a, const SessionRange &range) {
  // totalsPct adds late days to present ones: 18 present and 2 late in 25 working days count as 20
  // of 25. The last tile's note, "Counted as present", tells the reader so.
  const std::optional<int> session = totalsPct(a.totals);
  const std::optional<MonthResult> month = a.thisMonth();
  // A month that exists but has no working day marked gets the same note as no month at all.
  const QString monthNote = month && month->totals.workingDays >= 1
                                ? QString::number(month->totals.present + month->totals.late) + u" of "_s +
                                      QString::number(month->totals.workingDays) + u" days"_s
                                : u"Nothing marked yet"_s;
  // The captions follow range.current: for a past session the figure from thisMonth() is headed
  // "Last Month". The low-attendance condition needs a known percentage, so a session with nothing
  // marked does not trigger it.
  return new ProfileStatGrid(
      {new ProfileStatTile(range.current ? u"This Session"_s : u"Session "_s + range.label, pctText(session), KvIcon::checkCircle,
                           Kv::okFill, u"Since "_s + dayText(a.since), session && *session < 75),
       new ProfileStatTile(range.current ? u"This Month"_s : u"Last Month"_s, pctText(month ? totalsPct(month->totals) : std::nullopt),
                           KvIcon::layers, Kv::brandTint, monthNote),
       new ProfileStatTile(u"Days Absent"_s, QString::number(a.totals.absent), KvIcon::personRemove, Kv::dangerFill,
                           range.current ? u"This session"_s : u"Session "_s + range.label),
       new ProfileStatTile(u"Days Late"_s, QString::number(a.totals.late), KvIcon::document, Kv::warnFill, u"Counted as present"_s)});
}

QWidget *monthsPanel(const SessionAttendance &a, const SessionRange &range) {
  QWidget *body;
  // The session total decides between the table and the sentence, so a table is built only when
  // some day was marked.
  if (a.totals.workingDays != 0) {
    QList<QStringList> rows;
    for (const MonthResult &m : a.months) {
      // Months without a marked day would be rows of zeros. The note under the table tells the
      // reader they are left out.
      if (m.totals.workingDays <= 0) continue;
      const QString label = monthYear(m.ym);
      const std::optional<int> pct = totalsPct(m.totals);
      rows << QStringList{label,
                          QString::number(m.totals.workingDays),
                          QString::number(m.totals.present),
                          QString::number(m.totals.late),
                          QString::number(m.totals.absent),
                          pct ? QString::number(*pct) + u'%' : u"—"_s};
    }
    body = stackStudentProgress({new KvTable({u"Month"_s, u"Days"_s, u"Present"_s, u"Late"_s, u"Absent"_s, u"%"_s}, rows),
                  textLabel(u"Only months with attendance marked are listed."_s, 12, 400, Kv::muted, true)});
  } else {
    body = new ProfileEmpty(u"No attendance has been marked for this student "_s + when(range) + u'.');
  }
  auto *panel = new ProfilePanel(body, u"Month by Month"_s, KvIcon::layers);
  panel->setObjectName(u"attendance-months"_s);
  return panel;
}

// Reads its own load from the store, apart from the session totals, so this panel can still say
// "Loading…" while the tiles and months above it are already drawn.
QWidget *subjectsPanel(StudentProgressStore &store, const SessionRange &range) {
  const Load<std::vector<Json>> load = store.subjectAttendance(range);
  QWidget *body;
  // The order of the tests matters: load.value may be dereferenced only once pending and failed
  // are both ruled out.
  if (load.pending()) {
    body = loadingText();
  } else if (load.failed || load.value->empty()) {
    body = new ProfileEmpty(u"Period-wise attendance hasn't been taken for this student's class, so there is no split by subject."_s);
  } else {
    QList<QStringList> rows;
    for (const Json &s : *load.value) {
      // A missing or null count is shown as 0, while a missing percentage below becomes a dash.
      const QString held = s.contains("held") && !s["held"].is_null() ? textOf(s["held"]) : u"0"_s;
      const QString attended = s.contains("attended") && !s["attended"].is_null() ? textOf(s["attended"]) : u"0"_s;
      // Uses the percentage in the reply rather than working it out from held and attended; 66.6
      // is shown as 67%. A value that is not a number gives a dash.
      const auto percent = s.contains("percent") && s["percent"].is_number()
                               ? wholeNumber(std::round(s["percent"].get<double>()))
                               : std::nullopt;
      const QString pct = percent ? QString::number(*percent) + u'%' : u"—"_s;
      rows << QStringList{asText(s, "subject"), held, attended, pct};
    }
    body = new KvTable({u"Subject"_s, u"Periods"_s, u"Attended"_s, u"%"_s}, rows);
  }
  return new ProfilePanel(body, u"Subject-wise"_s, KvIcon::graduationCap);
}

QWidget *leavePanel(StudentProgressStore &store, const SessionRange &range) {
  // The store asks for leave without naming a student, so the list can hold other students'
  // requests. The loop below keeps this student's, and only from_date decides whether a request
  // belongs to the session.
  const Load<std::vector<Json>> load = store.leave();
  std::vector<Json> mine;
  if (load.value)
    for (const Json &r : *load.value)
      if (asText(r, "student_id") == store.studentId() && inSession(asText(r, "from_date"), range)) mine.push_back(r);
  // Newest first. The dates are compared as text, which matches time order as long as the year
  // comes first and the parts are padded. Requests starting on the same day keep the order of the
  // reply.
  std::stable_sort(mine.begin(), mine.end(), [](const Json &a, const Json &b) { return asText(a, "from_date") > asText(b, "from_date"); });
  QWidget *body;
  if (load.pending()) {
    body = loadingText();
  } else if (mine.empty()) {
    body = new ProfileEmpty(u"No leave requests from this student's family "_s + when(range) + u'.');
  } else {
    QList<QWidget *> lines;
    for (const Json &r : mine) {
      // A day count that is missing or unreadable is shown as 0.
      const qint64 days = readWhole(r.value("days", Json(0))).value_or(0);
      auto *row = new QWidget;
      auto *h = new QHBoxLayout(row);
      h->setContentsMargins(0, 4, 0, 4);
      // the lines wrap: a long pair of dates beside the status chip would widen a phone's page
      QList<QWidget *> left{textLabel(capFirst(asText(r, "leave_type")) + u" · "_s + countText(days, u"day"_s), 14, 700, Kv::ink, true),
                            textLabel(dayText(asText(r, "from_date")) + u" to "_s + dayText(asText(r, "to_date")), 12, 400, Kv::muted, true)};
      if (!asText(r, "reason").isEmpty()) left << textLabel(asText(r, "reason"), 13, 400, Kv::ink, true);
      // The stretch of 1 gives the text all spare width, so the status chip keeps its own size at
      // the right edge.
      h->addWidget(stackStudentProgress(left, 2), 1);
      const QString status = asText(r, "status");
      // The raw lower-case status is what is compared; capFirst changes only the text shown. Any
      // status other than approved or pending gets the neutral tone.
      h->addWidget(new KvChip(capFirst(status), status == u"approved"_s ? KvTone::ok
                                                : status == u"pending"_s ? KvTone::warn
                                                                         : KvTone::neutral));
      lines << row;
    }
    body = stackStudentProgress(lines, 2);
  }
  return new ProfilePanel(body, u"Leave Requests"_s, KvIcon::document);
}

// ---- conduct ---------------------------------------------------------------------------------

struct Kind {
  // kind goes into the store's request and the panel's object name, href is what ModuleLinks is
  // asked about and opens, and empty is the sentence for a session without records. The text is
  // kept as UTF-16 literals and wrapped in a QString where it is used.
  const char16_t *kind, *title, *href, *empty;
  KvIcon icon;
};
// The order here is the order of the panels on the conduct tab, and each entry adds one request to
// the store the first time the tab is drawn.
const Kind kinds[] = {
    {u"achievement", u"Achievements", u"/achievements", u"No achievements recorded.", KvIcon::award},
    {u"activity", u"Co-curricular Activities", u"/activities/participation", u"No activities recorded.", KvIcon::sparkles},
    {u"behaviour", u"Behaviour", u"/behaviour", u"No behaviour notes.", KvIcon::person},
    {u"discipline", u"Discipline", u"/discipline", u"No discipline entries.", KvIcon::warning},
    {u"healthcare", u"Healthcare", u"/healthcare", u"No health records.", KvIcon::checkCircle},
    {u"medical", u"Medical Room Visits", u"/medical-room", u"No medical room visits.", KvIcon::plus},
};

// Joins whichever parts exist: category "Sports", 5 points and the note "Won" give "Sports · 5
// points · Won". Points of 0 are still shown, since only a missing or null value is skipped.
QString recordDetail(const Json &r) {
  QStringList parts;
  if (!asText(r, "category").isEmpty()) parts << asText(r, "category");
  if (r.contains("points") && !r["points"].is_null()) parts << textOf(r["points"]) + u" points"_s;
  if (!asText(r, "note").isEmpty()) parts << asText(r, "note");
  return parts.join(u" · "_s);
}

QWidget *kindPanel(StudentProgressStore &store, const SessionRange &range, const Kind &k, const ModuleLinks &links) {
  const QString title = QString::fromUtf16(k.title);
  const Load<std::vector<Json>> load = store.records(QString::fromUtf16(k.kind));
  // A pending or failed load counts as no rows here, so the heading further down shows no number
  // until the records have arrived.
  const std::vector<Json> rows = recordsInSession(load.value.value_or(std::vector<Json>{}), range);
  std::optional<ProfilePanel::Action> open;
  const QString href = QString::fromUtf16(k.href);
  // The button exists only if mayOpen is set and accepts the address. The lambda copies links and
  // href because the click comes long after this call, when the caller's references may be gone.
  if (links.mayOpen && links.mayOpen(href)) open = ProfilePanel::Action{u"Open"_s, [links, href] { links.open(href); }};
  QWidget *body;
  if (load.failed) body = new ProfileEmpty(u"Couldn't load these just now."_s);
  else if (load.pending()) body = loadingText();
  else if (rows.empty()) body = new ProfileEmpty(QString::fromUtf16(k.empty));
  else {
    QList<QWidget *> lines;
    // At most eight records are listed. With 11 rows the panel shows 8, then "and 3 more", while
    // the heading gives the full 11.
    for (size_t i = 0; i < rows.size() && i < 8; ++i) {
      const Json &r = rows[i];
      const QString detail = recordDetail(r);
      QList<QWidget *> value{textLabel(asText(r, "title"), 14, 700, Kv::ink, true)};
      if (!detail.isEmpty()) value << textLabel(detail, 12, 400, Kv::muted, true);
      // The cast is unchecked, so value must hold nothing but labels made by textLabel; another
      // kind of widget added to the list would break it.
      for (QWidget *v : value) static_cast<QLabel *>(v)->setAlignment(Qt::AlignRight);
      lines << new ProfileKeyValue(dayText(asText(r, "occurred_on")), {}, stackStudentProgress(value, 2));
    }
    // The test also protects the subtraction: size() is unsigned, so with fewer than 8 rows it
    // would wrap to a huge number.
    if (rows.size() > 8)
      lines << textLabel(u"and "_s + QString::number(rows.size() - 8) + u" more on the "_s + title + u" page."_s, 12, 400, Kv::muted, true);
    body = stackStudentProgress(lines, 4);
  }
  const QString shown = rows.empty() ? title : title + u" ("_s + QString::number(rows.size()) + u')';
  auto *panel = new ProfilePanel(body, shown, k.icon, open);
  panel->setObjectName(u"conduct-"_s + QString::fromUtf16(k.kind));
  return panel;
}

} // namespace

// Narrows the loaded results to the session, then builds the summary tiles, a strip with one tab
// per exam and the panel of the chosen exam. A click on a tab changes only chosenExam and calls
// redraw; the results themselves stay in the store.
QWidget *resultsTab(StudentProgressStore &store, const SessionRange &range, QString &chosenExam, std::function<void()> redraw) {
  return awaitLoad(store.results(), u"Couldn't load results just now."_s, [&](const std::vector<Json> &all) -> QWidget * {
    const std::vector<Json> rows = resultsInSession(all, range);
    const std::vector<ExamGroup> groups = groupExams(rows);
    const std::vector<SubjectStanding> standing = subjectStanding(rows);
    // The average leaves out unpublished results, but the tile's "marked" count below it takes
    // every row of the session, so the two can cover different papers.
    const std::optional<int> average = averageOf(publishedResults(rows)); // the figure the family sees
    qint64 missed = 0;
    for (const Json &r : rows)
      if (isTrueStudentProgress(r, "is_absent")) ++missed;
    const QString missedText = missed > 0 ? countText(missed, u"paper"_s) + u" missed"_s : QString();
    QString attentionNote;
    // With a single subject, front() and back() are the same entry, and it would be named both
    // strongest and in need of attention. Both tiles rely on subjectStanding putting the best
    // subject first.
    if (standing.size() >= 2) {
      attentionNote = QString::number(standing.back().pct) + u"% overall"_s;
      if (missed > 0) attentionNote += u" · "_s + missedText;
    } else {
      // With fewer than two subjects the note can only mention missed papers, and is empty if
      // there are none.
      attentionNote = missedText;
    }
    QList<QWidget *> parts;
    parts << new ProfileStatGrid(
        {new ProfileStatTile(u"Average Score"_s, pctText(average), KvIcon::school, Kv::brandTint,
                             countText(qint64(rows.size()), u"paper"_s) + u" marked"_s),
         new ProfileStatTile(u"Exams"_s, QString::number(groups.size()), KvIcon::document, Kv::neutralFill,
                             groups.empty() ? u"None yet"_s : u"Latest: "_s + groups.front().exam),
         new ProfileStatTile(u"Strongest Subject"_s, standing.empty() ? u"—"_s : standing.front().subject, KvIcon::award, Kv::okFill,
                             standing.empty() ? QString() : QString::number(standing.front().pct) + u"% overall"_s),
         new ProfileStatTile(u"Needs Attention"_s, standing.size() >= 2 ? standing.back().subject : u"—"_s, KvIcon::warning,
                             Kv::warnFill, attentionNote, true)});
    // Returning here is what lets the code below call groups.front().
    if (groups.empty()) {
      parts << new ProfilePanel(new ProfileEmpty(u"No marks have been recorded for this student "_s +
                                                 (range.current ? u"yet"_s : u"in "_s + range.label) + u'.'));
      return column(parts);
    }
    std::set<QString> years;
    // Exams without a date add an empty string to the set. One dated session beside them already
    // makes two entries, so the dated tabs then show their year.
    for (const ExamGroup &g : groups) years.insert(g.date ? sessionYearOf(*g.date) : QString());
    QList<ProfileTab> tabs;
    // groups has its latest exam at the front, as the "Latest: " tile assumes, so walking it
    // backwards puts the newest tab last.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
      QStringList label{it->exam};
      const QString year = it->date ? sessionYearOf(*it->date) : QString();
      if (years.size() > 1 && !year.isEmpty()) label << sessionLabelOf(year);
      // A full label reads like "Term 1 · 2024-25 · 82%". The percentage is left out when the exam
      // has no maximum marks or no result.
      if (it->maxMarks > 0 && it->pct()) label << QString::number(*it->pct()) + u'%';
      tabs << ProfileTab{std::nullopt, it->key, label.join(u" · "_s)};
    }
    // Starts from the latest exam, so an empty chosenExam, or a key from another session, falls
    // back to it. chosenExam itself is left as it was.
    const ExamGroup *chosen = &groups.front();
    for (const ExamGroup &g : groups)
      if (g.key == chosenExam) chosen = &g;
    // chosenExam is captured by reference, so the caller's string must outlive the strip. redraw
    // is copied, since the parameter ends with this call. The key is stored before redraw runs, so
    // that the new drawing can pick it up.
    auto *strip = new ProfileTabs(tabs, chosen->key, [&chosenExam, redraw](const QString &key) {
      chosenExam = key;
      redraw();
    });
    strip->setObjectName(u"results-exams"_s);
    parts << strip << examPanel(*chosen);
    return column(parts);
  });
}

// Nothing but the spinner or the failure sentence shows until the session totals are in. The
// requests for subjects and leave are made by the panels built here, so this tab does not send
// them before that.
QWidget *attendanceTab(StudentProgressStore &store, const SessionRange &range) {
  return awaitLoad(store.attendance(range), u"Couldn't load attendance just now."_s, [&](const SessionAttendance &a) -> QWidget * {
    return column({attendanceTiles(a, range), monthsPanel(a, range), subjectsPanel(store, range), leavePanel(store, range)});
  });
}

// The panels are not wrapped in awaitLoad: each kind waits or fails in its own panel, and the
// others are drawn regardless.
QWidget *conductTab(StudentProgressStore &store, const SessionRange &range, const ModuleLinks &links) {
  QList<QWidget *> panels;
  for (const Kind &k : kinds) panels << kindPanel(store, range, k, links);
  return column(panels);
}

QWidget *progressTiles(StudentProgressStore &store, const SessionRange &range) {
  // All four loads are read before any is tested, so their requests go out together on the first
  // drawing instead of one after another.
  const Load<SessionAttendance> att = store.attendance(range);
  const Load<std::vector<Json>> res = store.results();
  const Load<std::vector<Json>> ach = store.records(u"achievement"_s);
  const Load<std::vector<Json>> dis = store.records(u"discipline"_s);
  // One pending load is enough to show dots in all four tiles, so the figures appear together. A
  // failed load is not pending and does not hold the others back.
  const bool waiting = att.pending() || res.pending() || ach.pending() || dis.pending();
  // the average the family sees too: over the published exams only
  const std::vector<Json> rows =
      waiting ? std::vector<Json>{} : publishedResults(resultsInSession(res.value.value_or(std::vector<Json>{}), range));
  const std::vector<Json> achievements = waiting ? std::vector<Json>{} : recordsInSession(ach.value.value_or(std::vector<Json>{}), range);
  // The tile below calls front() the latest entry, so it relies on recordsInSession returning the
  // newest record first.
  const std::vector<Json> discipline = waiting ? std::vector<Json>{} : recordsInSession(dis.value.value_or(std::vector<Json>{}), range);
  const AttendanceTotals total = !waiting && att.value ? att.value->totals : AttendanceTotals{};
  // The same sum as totalsPct: late days count as present. Without marked days there should be no
  // percentage to compare with 75, so the test in the tile checks pct first.
  const std::optional<int> pct = pctOf(double(total.present + total.late), double(total.workingDays));
  const QString dots = u"…"_s;
  auto *grid = new ProfileStatGrid(
      {new ProfileStatTile(range.current ? u"Attendance This Session"_s : u"Attendance "_s + range.label, waiting ? dots : pctText(pct),
                           KvIcon::checkCircle, Kv::okFill,
                           total.workingDays >= 1 ? QString::number(total.present + total.late) + u" of "_s +
                                                        QString::number(total.workingDays) + u" days · "_s +
                                                        QString::number(total.absent) + u" absent"_s
                                                  : u"Nothing marked yet"_s,
                           pct && *pct < 75),
       new ProfileStatTile(u"Average Score"_s, waiting ? dots : pctText(averageOf(rows)), KvIcon::school, Kv::brandTint,
                           rows.empty() ? u"No marks yet"_s : u"Across "_s + countText(qint64(groupExams(rows).size()), u"exam"_s)),
       new ProfileStatTile(u"Achievements"_s, waiting ? dots : QString::number(achievements.size()), KvIcon::award, Kv::warnFill),
       new ProfileStatTile(u"Discipline Entries"_s, waiting ? dots : QString::number(discipline.size()), KvIcon::warning, Kv::dangerFill,
                           discipline.empty() ? QString() : u"Latest "_s + dayText(asText(discipline.front(), "occurred_on")), true)});
  grid->setObjectName(u"progress-tiles"_s);
  // The mark covers the whole grid and is set either way: true while any of the four loads is
  // pending, false on the drawing after the last one settles.
  grid->setProperty("loading", waiting);
  return grid;
}

} // namespace kavrel::students
