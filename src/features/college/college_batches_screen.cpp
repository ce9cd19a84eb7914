/*
 * Lists the college's batches under a programme filter and a graduated switch, and opens new ones
 * through a sheet. A change of filter is stored by setFilter, which asks for a reload; fetch reads
 * with the stored filter and present rebuilds the tiles from the reply. The programmes are kept
 * from the first read, because the filter picker, the new batch sheet and the state of the open
 * button all depend on them. Coming back from a batch's own page reads the list again.
 */
#include "features/college/college_batches_screen.h"

#include "features/college/college_batch_screen.h"
#include "features/common/page_wait.h"
#include "features/common/tap_frame.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "core/values/kv_rules.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "platform/dialog_wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {
// The years of intake a typed year is held to, 1990 to 2100; the upper bound is the first
// argument.
const NumberRule kYearRule = countRule(2100, 1990);
}

// The intake year turns in June: 31 May 2025 gives 2024 and 1 June 2025 gives 2025.
int defaultIntakeYear(const QDate &today) { return today.month() < 6 ? today.year() - 1 : today.year(); }

// Text that is blank, holds letters or overflows an int falls back to the default. A number is
// returned whatever its size, so "5" gives 5 here; the range is checked in firstProblem.
int intakeYear(const QString &typed, const QDate &today) {
  bool ok = false;
  const int y = typed.trimmed().toInt(&ok);
  return ok ? y : defaultIntakeYear(today);
}

// The end year loses its first two digits: 2024 with a duration of 3 years ends in 2027, which is
// written as 2024-27.
QString batchNameHint(const Json &programme, int year) {
  const QString end = QString::number(year + intOf(at(programme, "duration_years")));
  return u"Blank: "_s + str(at(programme, "code")) + u" "_s + QString::number(year) + u"-"_s + end.mid(2);
}

// Each filter is left out when it is not set, and with neither the path has no question mark. Id
// "p1" with graduated batches gives ?programme_id=p1&include_closed=true.
QString batchesPath(const QString &programmeId, bool includeClosed) {
  QStringList q;
  if (!programmeId.isEmpty()) q << u"programme_id="_s + programmeId;
  if (includeClosed) q << u"include_closed=true"_s;
  return u"/api/erp/college/batches"_s + (q.isEmpty() ? QString() : QString(u"?"_s + q.join(u'&')));
}

NewBatchSheet::NewBatchSheet(std::vector<Json> programmes, QWidget *parent)
    : CollegeSheet(u"Open a batch"_s, u"Open batch"_s, parent) {
  setObjectName(u"newBatchSheet"_s);
  setFailureInSheet(true);
  // Only an explicit false drops a programme; one without the "active" key stays on offer.
  for (const Json &p : programmes)
    if (at(p, "active") != Json(false)) programmes_.push_back(p);
  programme_ = new QComboBox(body());
  programme_->setObjectName(u"batchProgramme"_s);
  programme_->setAccessibleName(u"Programme"_s);
  programme_->setPlaceholderText(programmes_.empty() ? u"No programmes yet"_s : u"Choose…"_s);
  for (const Json &p : programmes_) programme_->addItem(str(at(p, "name")), str(at(p, "id")));
  // A combo box selects the first item added to it. Going back to -1 shows the placeholder and
  // leaves the current data empty, so chosen() finds nothing until the user picks a programme.
  programme_->setCurrentIndex(-1);
  programme_->setEnabled(!programmes_.empty());
  addField(u"programme_id"_s, programme_, [this] { return Json(ss(programme_->currentData().toString())); });
  year_ = addTextField(u"year"_s, u"Year of intake"_s, QString::number(defaultIntakeYear(QDate::currentDate())));
  year_->setObjectName(u"batchYear"_s);
  year_->setInputMethodHints(Qt::ImhDigitsOnly);
  name_ = addTextField(u"name"_s, u"Name"_s);
  name_->setObjectName(u"batchName"_s);
  limitLength(name_, 60);
  note_ = plainLine({}, body(), Kv::muted, 12);
  addWidget(note_);
  // Connected after every field exists, since redraw writes to the name field and the note. The
  // call below sets the first state.
  connect(programme_, &QComboBox::currentIndexChanged, this, [this] { redraw(); });
  connect(year_, &QLineEdit::textChanged, this, [this] { redraw(); });
  redraw();
}

// Looks the selected id up in the kept list, and gives a null Json when nothing is selected.
Json NewBatchSheet::chosen() const {
  const QString id = programme_->currentData().toString();
  for (const Json &p : programmes_)
    if (str(at(p, "id")) == id) return p;
  return Json();
}

// Keeps the name hint, the note and the submit button in step with the programme and the year. The
// hint reads the year through intakeYear, as submit does, so it shows the year that would be sent.
// A wrong year does not disable the button; it is refused on saving.
void NewBatchSheet::redraw() {
  const Json p = chosen();
  name_->setPlaceholderText(p.is_null() ? QString() : batchNameHint(p, intakeYear(year_->text(), QDate::currentDate())));
  note_->setText(p.is_null() ? QString()
                             : str(at(p, "total_semesters")) +
                                   u" semesters will be laid out: odd ones from July, even ones from January. Correct the dates "
                                   u"to the university calendar on the batch."_s);
  note_->setVisible(!p.is_null());
  submitButton()->setEnabled(!p.is_null());
}

// The programme comes first, as nothing can be opened without one. The year is still text here;
// submit turns it into a number.
std::optional<QString> NewBatchSheet::firstProblem(const Json &values) const {
  if (chosen().is_null()) return u"Choose a programme."_s;
  // a year typed as a number is kept inside the calendar the college can have
  return wholeTextProblem(qs(values.value("year", std::string())), u"Year of intake"_s, kYearRule);
}

QCoro::Task<void> NewBatchSheet::submit(Json values) {
  // The sheet may be closed while the request runs, so it is touched again only after this pointer
  // has been checked.
  QPointer self(this);
  ApiClient *base = sessionClientOf(parentWidget());
  if (!base) throw ApiError(0, u"Could not open the batch"_s);
  // Copied before the wait, because the closing sentence needs the number of semesters afterwards.
  const Json p = chosen();
  const QString name = qs(values.value("name", std::string())).trimmed();
  Json body = Json::object();
  body["programme_id"] = values["programme_id"];
  body["start_year"] = intakeYear(qs(values.value("year", std::string())), QDate::currentDate());
  // A blank name goes as null, not as an empty string.
  body["name"] = name.isEmpty() ? Json() : Json(ss(name));
  std::exception_ptr failure;
  try {
    co_await sheetWrites(*base).post(u"/api/erp/college/batches"_s, body);
  } catch (...) {
    failure = std::current_exception();
  }
  // Thrown again as an ApiError that carries a readable sentence. This uses no member, so it may
  // stand before the check that the sheet still exists.
  if (failure) throw ApiError(0, failureMessage(failure, u"Could not open the batch"_s));
  if (!self) co_return;
  finishWith(QString(u"Batch opened with "_s + str(at(p, "total_semesters")) + u" semesters"_s));
}

CollegeBatchesScreen::CollegeBatchesScreen(QWidget *parent) : CollegeScreen(u"Batches & Semesters"_s, parent) {
  setObjectName(u"collegeBatchesScreen"_s);
  setLoadingText(u"Loading the batches"_s);
  choices()->addWidget(lede(u"A batch is a programme's intake of one year. Its semesters are laid out when it is opened."_s));
  filterBox_ = new QVBoxLayout;
  choices()->addLayout(filterBox_);
  closedBox_ = new QCheckBox(u"Show graduated batches"_s);
  closedBox_->setObjectName(u"showGraduated"_s);
  QPointer<CollegeBatchesScreen> self(this);
  connect(closedBox_, &QCheckBox::toggled, this, [self](bool on) {
    if (self) self->setFilter(self->filter_, on);
  });
  choices()->addWidget(closedBox_);
  // No programmes are known yet, so this first picker offers only "All programmes"; present draws
  // it again once they have been read.
  drawFilter();
  open_ = bottomAction(u"plus"_s, u"Open a batch"_s, u"openBatch"_s, [this] { openBatchSheet(); });
  // Stays off until present has found at least one programme.
  open_->setEnabled(false);
}

void CollegeBatchesScreen::setFilter(const QString &programmeId, bool includeClosed) {
  filter_ = programmeId;
  closed_ = includeClosed;
  reload();
}

// Builds a new picker from the programmes known now, with the current filter as its value, so a
// redraw does not lose the choice.
void CollegeBatchesScreen::drawFilter() {
  clearLayout(filterBox_);
  std::vector<Choice> choices{{QString(), u"All programmes"_s}};
  for (const Json &p : programmes_) choices.push_back({str(at(p, "id")), str(at(p, "name"))});
  QPointer<CollegeBatchesScreen> self(this);
  auto *picker = new KvPicker({.label = u"Programme"_s,
                               .value = filter_,
                               .choices = choices,
                               .onChanged = [self](QString id) {
                                 // Queued, so that the picker has left its own callback before a
                                 // reload can replace it. The screen is checked again because it
                                 // may be gone by the time the call runs.
                                 if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->setFilter(id, self->closed_); }, Qt::QueuedConnection);
                               },
                               .enabled = true});
  picker->setObjectName(u"programmeFilter"_s);
  filterBox_->addWidget(picker);
}

// Asks for the programmes only until they have been read once. Both tasks start when they are
// created, so the two requests run side by side although they are awaited in turn. The
// "programmes" key is left out when they were not asked for, which present takes as "keep what you
// have".
QCoro::Task<Json> CollegeBatchesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  const bool needProgrammes = !programmesRead_;
  std::optional<QCoro::Task<ReadOutcome>> programmes;
  if (needProgrammes) programmes.emplace(attempt(*api, u"/api/erp/college/programmes"_s));
  auto batches = attempt(*api, batchesPath(filter_, closed_));
  Json out = Json::object();
  const ReadOutcome b = co_await std::move(batches);
  if (programmes) {
    const ReadOutcome p = co_await std::move(*programmes);
    // a failed programme read leaves the choices empty, without a word
    if (!p.failure) out["programmes"] = Json(rowsOf(p.value));
    else out["programmes"] = Json::array();
  }
  out["batches"] = Json(rowsOf(valueOr(b, u"Could not load the batches."_s)));
  co_return out;
}

// Takes the programmes first, since the open button and the wording of the empty page both depend
// on them.
void CollegeBatchesScreen::present(const Json &data) {
  if (data.contains("programmes")) {
    programmes_ = rowsOf(at(data, "programmes"));
    programmesRead_ = true;
    drawFilter();
  }
  open_->setEnabled(!programmes_.empty());
  clearLayout(body());
  const std::vector<Json> batches = rowsOf(at(data, "batches"));
  if (batches.empty()) {
    showEmpty({.text = programmes_.empty() ? u"Add a programme first, in Programmes & Branches."_s : u"No batches yet."_s,
               .icon = KvIcon::layers});
    return;
  }
  showContent();
  for (const Json &b : batches) {
    auto *inner = new QWidget;
    inner->setObjectName(u"batchLines"_s);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    col->addWidget(plainLine(str(at(b, "name")), inner, Kv::ink, 14.5, 700));
    col->addWidget(plainLine(str(at(b, "programme")) + u" · "_s + str(at(b, "start_year")) + u"–"_s + str(at(b, "end_year")) +
                                 u" · "_s + str(at(b, "students")) + u" students"_s,
                             inner, Kv::secondary, 12.5));
    const QString status = str(at(b, "status"));
    if (status == u"active") {
      auto *row = new QHBoxLayout;
      const qint64 cur = intOf(at(b, "current_semester")), total = intOf(at(b, "total_semesters"));
      row->addWidget(plainLine(u"Semester "_s + str(at(b, "current_semester")) + u" of "_s + str(at(b, "total_semesters")), inner,
                               Kv::muted, 12));
      auto *bar = new QProgressBar(inner);
      bar->setTextVisible(false);
      bar->setFixedHeight(4);
      // A range of 0 to 0 would turn the bar into a moving busy indicator, so a batch without
      // semesters gets 0 to 1 and stays empty. The cap of 1000 keeps the value inside an int.
      bar->setRange(0, total > 0 ? int(std::min<qint64>(total, 1000)) : 1);
      // Held within the range, since QProgressBar ignores a value outside it. Semester 3 of 6
      // fills half the bar.
      bar->setValue(total > 0 ? int(std::clamp<qint64>(cur, 0, std::min<qint64>(total, 1000))) : 0);
      bar->setAccessibleName(u"Semester "_s + QString::number(cur) + u" of "_s + QString::number(total));
      row->addWidget(bar, 1);
      col->addLayout(row);
    } else {
      // The status key with its first letter raised, so "graduated" reads "Graduated".
      col->addWidget(plainLine(status.isEmpty() ? status : status.left(1).toUpper() + status.mid(1), inner, Kv::muted, 12));
    }
    // Copied out, because the tile's callback runs long after this loop's row is gone.
    const QString id = str(at(b, "id"));
    auto *row = new QWidget;
    row->setObjectName(u"batchTile"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 12, 0);
    line->addWidget(inner, 1);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(kvPixmap(KvIcon::chevron, Kv::muted, 18));
    line->addWidget(chevron);
    auto *tile = new TapFrame(row, [self = QPointer<CollegeBatchesScreen>(this), id] {
      if (self) self->openBatch(id);
    });
    tile->setAccessibleName(str(at(b, "name")));
    body()->addWidget(tile);
  }
}

QCoro::Task<void> CollegeBatchesScreen::openBatch(QString id) {
  QPointer<CollegeBatchesScreen> self(this);
  co_await pushPageAndWait(this, new CollegeBatchScreen(id));
  // back from the batch: what it changed shows in the list
  if (self) co_await reload();
}

QCoro::Task<void> CollegeBatchesScreen::openBatchSheet() {
  // The sheet would have nothing to choose from; this also covers calls that do not come from the
  // button.
  if (programmes_.empty()) co_return;
  co_await runSheet(new NewBatchSheet(programmes_, this));
}

} // namespace kavrel::college_core
