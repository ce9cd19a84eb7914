/*
 * Collects six numbers and sends them as one request to lay out a section's week. The constructor
 * turns each row of specs into a line edit with its key, fallback and limit, and problem() and
 * requestBody() both read from that list. run() refuses oversized numbers first, then sends. It
 * closes the sheet with true on success, or makes it usable again on failure.
 */
#include "features/timetable/generate_week_sheet.h"

#include "core/academic/timetable_week.h"
#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "features/common/app_scope.h"
#include "features/common/kv_controls.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/teacher/desk_kit.h"
#include "features/timetable/sheet_parts.h"
#include "features/common/wrap_check.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::timetable {

namespace {
// One table row drives everything about a field: its label, its key in the request and object
// name, its starting text and its limit.
struct FieldSpec {
  const char *label;
  const char *key;
  int fallback;
  int most; // the size past which a typed number is refused rather than sent
};
// on screen in pairs, in this order
const FieldSpec specs[] = {{"Days a week", "days", 6, 7},
                           {"Periods a day", "periods_per_day", 8, 24},
                           {"Minutes each", "period_minutes", 45, 240},
                           {"Starts at (hour)", "start_hour", 8, 23},
                           {"Lunch after which period", "lunch_after", 4, 24},
                           {"Lunch length (mins)", "lunch_minutes", 30, 240}};
// the order of the body
const char *const bodyOrder[] = {"periods_per_day", "days", "period_minutes", "start_hour", "lunch_after", "lunch_minutes"};
} // namespace

// Empty text, "4.5" or a number too big for an int gives the fallback, while " 6 " gives 6.
int GenerateWeekSheet::numberOr(const QString &text, int fallback) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok ? n : fallback;
}

GenerateWeekSheet::GenerateWeekSheet(QString sectionId, bool hasSlots, QWidget *parent)
    : BottomSheet(parent, 0.92), sectionId_(std::move(sectionId)), opener_(parent) {
  setObjectName(u"generateWeekSheet"_s);
  setAccessibleName(u"Lay out the week"_s);
  auto *outer = new QVBoxLayout(body());
  outer->setContentsMargins(20, 12, 20, 16);
  outer->setSpacing(10);
  outer->addWidget(teacher::sheetHeading(u"Lay out the week"_s, this));

  QScrollArea *scroll = nullptr;
  QVBoxLayout *box = sheetColumn(this, outer, scroll);
  QWidget *inner = scroll->widget();
  box->addWidget(sheetNote(u"The server fills the grid from this section's subjects and the teachers who teach them."_s, inner));

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  // pairs side by side, one a line on a narrow window so no label is cut
  const int across = parent && parent->window()->width() < 560 ? 1 : 2;
  int i = 0;
  for (const FieldSpec &f : specs) {
    auto *edit = new QLineEdit(QString::number(f.fallback), inner);
    edit->setObjectName(QString::fromLatin1(f.key));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    const QString label = QString::fromUtf8(f.label);
    edit->setAccessibleName(label);
    // Fills row by row: with two across, the fourth field (i = 3) lands in row 1, column 1; with
    // one across, in row 3, column 0.
    grid->addWidget(new FieldLabel(label, edit, inner), i / across, i % across);
    // NumberField takes the key before the label, the reverse of FieldSpec. Both are plain char
    // pointers, so a swap would still compile.
    fields_.push_back({f.key, f.label, f.fallback, f.most, edit});
    ++i;
  }
  for (int c = 0; c < across; ++c) grid->setColumnStretch(c, 1);
  box->addLayout(grid);

  // A section without slots gets no check box; replace_ then stays null, and offersReplace()
  // reports that.
  if (hasSlots) {
    replace_ = new WrapCheck(u"Replace the week already there"_s, inner);
    replace_->setObjectName(u"replaceWeek"_s);
    replace_->setChecked(false);
    box->addWidget(replace_);
    box->addWidget(sheetNote(u"Off, the run adds nothing where a period already exists."_s, inner));
  }
  box->addStretch(1);
  // Asks for the full height of the content, but for no more than 560, past which the column
  // scrolls.
  scroll->setMinimumHeight(std::min(inner->sizeHint().height(), 560));

  generate_ = new QPushButton(u"Generate"_s, body());
  generate_->setObjectName(u"generate"_s);
  generate_->setDefault(true);
  connect(generate_, &QPushButton::clicked, this, [this] { run(); });
  outer->addWidget(generate_);
  sync();
}

void GenerateWeekSheet::sync() {
  generate_->setText(busy_ ? u"Laying it out…"_s : u"Generate"_s);
  generate_->setEnabled(!busy_);
}

std::optional<QString> GenerateWeekSheet::problem() const {
  // what is no whole number falls back as before; a whole number keeps to its field's size
  for (const NumberField &f : fields_)
    if (auto problem = wholeTextProblem(f.edit->text(), QString::fromUtf8(f.label), countRule(f.most, -f.most))) return problem;
  return std::nullopt;
}

Json GenerateWeekSheet::requestBody() const {
  // Goes by bodyOrder rather than screen order and matches keys by their text. A key in bodyOrder
  // with no row in specs would be left out without notice. An emptied "start_hour" field sends its
  // fallback, 8.
  Json b = Json::object();
  b["section_id"] = ss(sectionId_);
  for (const char *key : bodyOrder)
    for (const NumberField &f : fields_)
      if (qstrcmp(f.key, key) == 0) b[key] = numberOr(f.edit->text(), f.fallback);
  // The null test comes first, so a sheet without the check box sends false.
  b["overwrite"] = replace_ && replace_->isChecked();
  return b;
}

QCoro::Task<void> GenerateWeekSheet::run() {
  // Stops a second run while one is going, also for callers that do not come through the disabled
  // button.
  if (busy_) co_return;
  Session *session = AppScope::of(this) ? AppScope::of(this)->session : nullptr;
  if (!session) co_return;
  // Checked before busy_ is set, so a refusal leaves no state to undo.
  if (const auto p = problem()) {
    showSnack(this, *p);
    co_return;
  }
  busy_ = true;
  sync();
  QPointer self(this);
  // Copied into the coroutine's frame, since the sheet's own member cannot be relied on once the
  // sheet closes.
  QPointer<QWidget> opener = opener_;
  ErpApi erp(once(this, session->client));
  Json reply;
  std::exception_ptr failure;
  try {
    auto sent = erp.generateTimetable(requestBody());
    reply = co_await std::move(sent);
  } catch (...) {
    // Kept for later, so that both outcomes first pass the check that the sheet still exists.
    failure = std::current_exception();
  }
  // The sheet may have been destroyed during the await; from here on its members are used only if
  // it was not.
  if (!self) co_return;
  if (!failure) {
    finishWith(true);
    // Shown on the opener because the sheet is closing; the pointer is null if the opener went
    // away too.
    showSnackFor(opener ? opener.data() : nullptr, timetableGenerateSummary(reply), 8000);
    co_return;
  }
  // The fields were not touched, so the same numbers can be sent again.
  busy_ = false;
  sync();
  showSnack(this, u"Could not generate: "_s + failureMessage(failure));
}

} // namespace kavrel::timetable
