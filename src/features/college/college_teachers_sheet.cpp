/*
 * Lets the user choose which staff teach one course in each running batch, and saves the batches
 * whose choice differs from what was loaded. The first showEvent() starts load(), which fills
 * rows_, staff_ and chosen_, and redraw() turns them into one group of chips for each batch.
 * Clicks go through toggle(), which edits chosen_ alone; rows_ keeps the loaded state, so
 * changedRows() can compare the two. That comparison drives both the Save button and the requests
 * sent by submit().
 */
#include "features/college/college_teachers_sheet.h"

#include "features/common/clamp_text.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/college/college_departments_screen.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

QStringList loadedTeacherIds(const Json &batchRow) {
  QStringList out;
  for (const Json &t : rowsOf(at(batchRow, "teachers"))) out << str(at(t, "id"));
  return out;
}

// Compares the lists as sets, so order does not matter: a, b against b, a is no change, while a, b
// against a, c is one. Checking one direction is enough once the sizes match, provided neither
// list repeats an id.
bool teachersChanged(const QStringList &loaded, const QStringList &chosen) {
  if (loaded.size() != chosen.size()) return true;
  return std::any_of(loaded.begin(), loaded.end(), [&](const QString &id) { return !chosen.contains(id); });
}

TeachersSheet::TeachersSheet(Json course, QWidget *parent)
    : CollegeSheet(QString(u"Teachers · "_s + str(at(course, "code")) + u" "_s + str(at(course, "title"))), u"Save"_s, parent),
      course_(std::move(course)) {
  setObjectName(u"teachersSheet"_s);
  setFailureInSheet(true);
  QLabel *sub = plainLine(u"They record class attendance and marks for this course in the staff portal."_s, nullptr, Kv::muted, 12.5);
  sub->setWordWrap(true);
  addWidget(sub);
  auto *holder = new QWidget;
  rowsBox_ = new QVBoxLayout(holder);
  rowsBox_->setContentsMargins(0, 0, 0, 0);
  rowsBox_->setSpacing(12);
  addWidget(holder);
  redraw();
}

// A widget can be shown more than once. The flag keeps a later show from loading again, which
// would replace chosen_ and lose unsaved ticks.
void TeachersSheet::showEvent(QShowEvent *e) {
  CollegeSheet::showEvent(e);
  if (std::exchange(started_, true)) return;
  load();
}

// The teachers' read is started before the staff list is awaited, so the two overlap. A staff
// failure is stored rather than thrown, so that the other read is still awaited; if both fail, the
// message is that of the teachers' read.
QCoro::Task<void> TeachersSheet::load() {
  ApiClient *api = sessionClientOf(parentWidget());
  if (!api) co_return;
  QPointer<TeachersSheet> self(this);
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(str(at(course_, "id"))) + u"/teachers"_s;
  auto rows = attempt(*api, path);
  std::function<QCoro::Task<std::vector<Choice>>()> readStaff = [api]() { return sessionStaff(*api); };
  std::exception_ptr staffFailure;
  std::vector<Choice> staff;
  try {
    staff = co_await readStaff();
  } catch (...) {
    staffFailure = std::current_exception();
  }
  const ReadOutcome r = co_await std::move(rows);
  if (!self) co_return;
  const std::exception_ptr failure = r.failure ? r.failure : staffFailure;
  if (failure) {
    // either read failing shows no batches, even when the other arrived
    rows_ = std::vector<Json>{};
    setFormError(problemLabel(), failureMessage(failure, u"Could not load the teachers"_s));
  } else {
    rows_ = rowsOf(r.value);
    staff_ = std::move(staff);
    chosen_.clear();
    for (const Json &row : *rows_) chosen_.insert(str(at(row, "batch_id")), loadedTeacherIds(row));
  }
  redraw();
}

void TeachersSheet::toggle(const QString &batchId, const QString &staffId) {
  // Ignores batches that were not loaded; without this the index operator below would add an entry
  // for them.
  if (!chosen_.contains(batchId)) return;
  QStringList &set = chosen_[batchId];
  // an id taken out and ticked again counts as ticked anew: it goes last
  if (set.contains(staffId)) set.removeAll(staffId);
  else set << staffId;
  recheck();
}

// Returns the rows as loaded, not as chosen, so callers look up the new ids in chosen_. Before
// loading has finished there are none, which keeps Save disabled.
std::vector<Json> TeachersSheet::changedRows() const {
  std::vector<Json> out;
  if (!rows_) return out;
  for (const Json &row : *rows_)
    if (teachersChanged(loadedTeacherIds(row), chosen_.value(str(at(row, "batch_id"))))) out.push_back(row);
  return out;
}

// An unset rows_ means still loading and shows the bar. An empty one shows the hint about opening
// a batch only if the problem label is blank, since a failed load also leaves rows_ empty.
void TeachersSheet::redraw() {
  clearLayout(rowsBox_);
  if (!rows_) {
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Loading the teachers"_s);
    rowsBox_->addWidget(bar);
  } else if (rows_->empty() && problemLabel()->text().isEmpty()) {
    rowsBox_->addWidget(plainLine(u"This programme has no running batch yet. Open one in Batches & Semesters."_s, nullptr, Kv::muted, 13));
  }
  QPointer<TeachersSheet> self(this);
  for (const Json &row : rows_.value_or(std::vector<Json>{})) {
    const QString batchId = str(at(row, "batch_id"));
    auto *line = new QLabel;
    // The label is rich text, so the batch name and semester are escaped; otherwise a "<" in them
    // would be read as markup.
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    line->setText(u"<b>"_s + str(at(row, "batch")).toHtmlEscaped() + u"</b><span style=\"color:#6B7690\"> · now in semester "_s +
                  plain(at(row, "current_semester")).toHtmlEscaped() + u"</span>"_s);
    line->setAccessibleName(str(at(row, "batch")) + u" · now in semester "_s + plain(at(row, "current_semester")));
    rowsBox_->addWidget(line);
    if (staff_.empty()) {
      rowsBox_->addWidget(plainLine(u"No active staff yet."_s, nullptr, Kv::muted, 12.5));
      continue;
    }
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Choice &c : staff_) {
      auto *chip = new QPushButton(c.label);
      chip->setObjectName(u"teacherChip_"_s + batchId + u"_"_s + c.id);
      chip->setCheckable(true);
      chip->setChecked(chosen_.value(batchId).contains(c.id));
      chip->setProperty("kind", chip->isChecked() ? u"filled"_s : u"outlined"_s);
      chip->setAccessibleName(c.label + u", "_s + str(at(row, "batch")));
      // a long name and designation break onto a second line in a narrow sheet
      twoLineButton(chip);
      const QString staffId = c.id;
      connect(chip, &QPushButton::clicked, this, [self, chip, batchId, staffId] {
        if (!self) return;
        self->toggle(batchId, staffId);
        // The button has already flipped its own check mark on the click, so the state is read
        // back from chosen_, which is what gets saved.
        const bool on = self->chosen(batchId).contains(staffId);
        chip->setChecked(on);
        chip->setProperty("kind", on ? u"filled"_s : u"outlined"_s);
        // Qt does not apply style sheet rules again when a dynamic property changes; unpolishing
        // and polishing makes the new kind visible.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
      });
      flow->addWidget(chip);
    }
    rowsBox_->addWidget(chips);
  }
  recheck();
}

void TeachersSheet::recheck() { submitButton()->setEnabled(!busy() && !changedRows().empty()); }

// Sends each changed batch its complete list of staff ids, in the order held in chosen_. rows_ is
// not updated along the way, so after a failure on the second of three batches the first still
// counts as changed and is sent again on the next try.
QCoro::Task<void> TeachersSheet::submit(Json) {
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not save"_s);
  QPointer<TeachersSheet> self(this);
  ApiClient &writes = sheetWrites(*base);
  const QString path = u"/api/erp/college/courses/"_s + encodeComponent(str(at(course_, "id"))) + u"/teachers"_s;
  // one batch after another; the first failure stops the rest
  for (const Json &row : changedRows()) {
    Json ids = Json::array();
    for (const QString &id : chosen_.value(str(at(row, "batch_id")))) ids.push_back(ss(id));
    Json body = Json::object();
    body["batch_id"] = at(row, "batch_id");
    body["staff_ids"] = std::move(ids);
    std::exception_ptr failure;
    try {
      co_await writes.put(path, body);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
      // The queued call runs from the event loop, after the exception below has left this
      // function, and sets the button from the state at that time.
      QMetaObject::invokeMethod(this, [self] { if (self) self->recheck(); }, Qt::QueuedConnection);
      throw ApiError(0, failureMessage(failure, u"Could not save"_s));
    }
  }
  finishWith(QString(str(at(course_, "code")) + u": teachers saved"_s));
}

} // namespace kavrel::college_core
