/*
 * Turns a pasted or picked table of staff into one create request per usable row and lists how
 * each row fared. The file and clipboard paths both end in takeText, which stores the text and a
 * stamp; upload then reads the current staff roll, plans the rows against it and sends them one
 * after another. The outcome lives in fields such as results_, error_ and busy_, and draw()
 * rebuilds the changing part of the page from them, so a change to those fields needs a draw()
 * after it. A table has to be taken before upload has anything to plan.
 */
#include "features/hr/staff_upload_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_error.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/hr/hr_kit.h"
#include "features/hr/staff_import_rules.h"
#include "platform/plugins.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::hr {

// The header and the intro line are built once here; only what sits in box_ is rebuilt later.
// Refreshing is turned off because fetch has nothing to read again.
StaffUploadScreen::StaffUploadScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"staffUploadScreen"_s);
  setRefreshable(false);
  auto *sample = kvBarButton(KvIcon::document, u"downloadSample"_s, u"Download sample"_s, this);
  connect(sample, &QToolButton::clicked, this, [this] {
    exportCsv(this, u"employees-sample.csv"_s, staffUploadColumns(),
              {{u"Kavya Menon"_s, u"kavya.menon@school.example"_s, u"9876543200"_s, u"Science"_s,
                u"Senior Teacher"_s, u"TCH-2025-001"_s}});
  });
  setHeader(new KvAppBar({.title = u"Upload Employee"_s, .actions = {sample}}, this));
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 24);
  col->addWidget(plainLine(u"Header row with the columns "_s + staffUploadColumns().join(u", "_s) +
                               u" (any order). Name & Email are mandatory; Employee Code must be unique. "
                               u"Rows with problems are listed "
                               u"below with their row number and are not created; the rest import."_s,
                           nullptr, Kv::muted, 12.5, 400));
  box_ = new QVBoxLayout;
  box_->setSpacing(8);
  col->addLayout(box_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
}

QCoro::Task<Json> StaffUploadScreen::fetch() { co_return Json::object(); }

void StaffUploadScreen::present(const Json &) { draw(); }

void StaffUploadScreen::takeText(const QString &text, const QString &source) {
  text_ = text;
  source_ = source;
  // one stamp per table: a second run of the same rows makes the same bodies, so the write path
  // replays what the first stored instead of creating it again
  stamp_ = QDateTime::currentMSecsSinceEpoch();
  error_.reset();
  results_.clear();
  draw();
}

// A refused name returns before takeText, so only the error and the results change here, while the
// text, source and stamp of a table taken earlier stay.
void StaffUploadScreen::takeFile(const QString &name, const QByteArray &bytes) {
  const QString lower = name.toLower();
  // The last dot decides: "roll.2025.CSV" gives "csv". Without a dot the whole name is compared,
  // so a file named just "csv" passes.
  const int dot = int(lower.lastIndexOf(u'.'));
  const QString ext = dot < 0 ? lower : lower.mid(dot + 1);
  results_.clear();
  error_.reset();
  // Workbooks would fail the csv test anyway; they are tested first so that the message can say
  // how to convert them.
  if (ext == u"xlsx" || ext == u"xls")
    error_ = u"“"_s + name +
             u"” is an Excel workbook — save the sheet as CSV (File → Save As → CSV) and upload that."_s;
  else if (ext != u"csv")
    error_ = u"“"_s + name +
             u"” is not a CSV file. Only .csv uploads are accepted — see the sample for the format."_s;
  if (error_) {
    draw();
    return;
  }
  // malformed bytes become replacement characters rather than refusing the file
  takeText(QString::fromUtf8(bytes), name);
}

QCoro::Task<void> StaffUploadScreen::choose() {
  QPointer<StaffUploadScreen> self(this);
  // a staff table is a few hundred rows; a larger file is not read at all
  constexpr qint64 most = 5 * 1048576;
  // The picker is opened for any type, so the check on the extension is left to takeFile. The
  // limit works out at 5242880 bytes. The screen may be gone once the picker returns, hence the
  // test of self before any member is used.
  const std::optional<PickedFile> file =
      co_await pickFileOrTell(this, PickType::any, most, [](const PickedFile &f) { return fileOverLimit(f, most); });
  if (!self || !file) co_return;
  takeFile(file->name, file->bytes);
}

void StaffUploadScreen::paste() {
  const QString text = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
  if (text.trimmed().isEmpty()) {
    showSnack(this, u"Nothing on the clipboard."_s);
    return;
  }
  takeText(text, u"Pasted rows"_s);
}

// Empties box_ and builds it again, so it can be called at any time after construction, but a
// pointer to a widget made here must not be kept across calls.
void StaffUploadScreen::draw() {
  clearLayout(box_);
  QPointer<StaffUploadScreen> self(this);
  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  auto *choose = hrButton(u"Choose CSV"_s, u"attach"_s, u"chooseCsv"_s, false);
  auto *paste = hrButton(u"Paste"_s, u"copy"_s, u"pasteCsv"_s, false);
  // Disabled during a run, so these buttons cannot swap the table while its rows are being sent.
  for (QPushButton *b : {choose, paste})
    b->setEnabled(!busy_), buttons->addWidget(b, 1);
  connect(choose, &QPushButton::clicked, this, [self] {
    if (self) self->choose();
  });
  connect(paste, &QPushButton::clicked, this, [self] {
    if (self) self->paste();
  });
  col->addLayout(buttons);
  if (source_) col->addWidget(plainLine(*source_, nullptr, Kv::ink, 13.5, 700));
  if (error_) {
    auto *e = plainLine(*error_, nullptr, Kv::danger, 13, 600);
    e->setObjectName(u"uploadError"_s);
    col->addWidget(e);
  }
  // The count reads 0/0 until the plan is made; after that, 3/10 means three of ten sendable rows
  // have an answer.
  auto *go = new QPushButton(
      busy_ ? u"Importing… "_s + QString::number(done_) + u'/' + QString::number(total_) : u"Upload"_s);
  go->setObjectName(u"uploadStaff"_s);
  go->setProperty("kind", u"filled"_s);
  go->setEnabled(!busy_);
  go->setDefault(true);
  connect(go, &QPushButton::clicked, this, [self] {
    if (self) self->upload();
  });
  col->addWidget(go);
  box_->addWidget(new KvCard(card));
  if (results_.empty()) return;
  // With twelve results of which ten are ok, the line reads "Imported 10 · 2 need attention".
  const auto ok =
      std::count_if(results_.begin(), results_.end(), [](const StaffUploadResult &r) { return r.ok; });
  box_->addWidget(plainLine(u"Imported "_s + QString::number(ok) + u" · "_s +
                                QString::number(results_.size() - size_t(ok)) + u" need attention"_s,
                            nullptr, Kv::ink, 14, 700));
  for (const StaffUploadResult &r : results_) {
    auto *status =
        plainLine(r.ok ? u"Imported"_s : u"Error"_s, nullptr, r.ok ? Kv::okText : Kv::danger, 13, 700);
    status->setWordWrap(false);
    auto *row = new PlatformRow({.icon = r.ok ? KvIcon::checkCircle : KvIcon::warning,
                                 .title = u"Row "_s + QString::number(r.row) + u" · "_s + r.name,
                                 .subtitle = r.email.isEmpty() ? r.message : r.email + u'\n' + r.message,
                                 .trailing = status});
    row->setObjectName(u"uploadResult"_s);
    box_->addWidget(row);
  }
}

// An ApiError from a single create is recorded against its row and the loop goes on; any other
// exception ends the run, and the rows left over are then listed as unsent.
QCoro::Task<void> StaffUploadScreen::upload() {
  ApiClient *client = sessionClientOf(this);
  // Nothing suspends between this test and busy_ being set, so a second call during a run returns
  // here.
  if (busy_ || !client) co_return;
  if (text_.trimmed().isEmpty()) {
    error_ = u"Select a CSV file first."_s;
    draw();
    co_return;
  }
  QPointer<StaffUploadScreen> self(this);
  busy_ = true;
  done_ = total_ = 0;
  draw();
  // The run plans from its own copy, since text_ can be replaced while the roll is awaited.
  const QString text = text_;
  std::vector<StaffUploadResult> results;
  std::vector<PlannedStaffRow> toSend;
  std::optional<QString> stopped;
  size_t sent = 0;
  bool inFlight = false;
  try {
    ErpApi erp(*client);
    const std::vector<StaffRecord> roll = co_await erp.allStaff();
    if (!self) co_return;
    QSet<QString> codes, mails;
    for (const StaffRecord &s : roll) {
      // Codes and addresses are trimmed and lower-cased, so " TCH-01 " is held as "tch-01" and
      // spacing or case does not make two values of one.
      codes.insert(s.employeeNo.trimmed().toLower());
      if (s.email && !s.email->trimmed().isEmpty()) mails.insert(s.email->trimmed().toLower());
    }
    const StaffUploadPlan plan = planStaffUpload(text, codes, mails, stamp_);
    // This error concerns the table as a whole and nothing has been sent. busy_ must be cleared
    // here because the return skips the common ending.
    if (plan.error) {
      error_ = *plan.error;
      busy_ = false;
      draw();
      co_return;
    }
    // Rows without a body get their result at once and are left out of total_: twelve rows with
    // two problems count up to 10, not 12.
    for (const PlannedStaffRow &r : plan.rows) {
      if (r.body)
        toSend.push_back(r);
      else
        results.push_back({r.email, r.problem.value_or(QString()), r.name, false, r.row});
    }
    total_ = int(toSend.size());
    ApiClient &write = onceParts(this, *client);
    for (const PlannedStaffRow &r : toSend) {
      try {
        const Json body = *r.body;
        // Set only around the create call. An ApiError clears it, while any other exception leaves
        // it true, which is how the ending knows that this row's outcome is unknown.
        inFlight = true;
        co_await ErpApi(write).createStaff(body);
        inFlight = false;
        results.push_back({r.email, u"Imported"_s, r.name, true, r.row});
      } catch (const ApiError &e) {
        inFlight = false;
        results.push_back({r.email, e.status == 409 ? u"Employee code or email already exists"_s : e.message,
                           r.name, false, r.row});
      }
      // Counts rows with a known outcome, good or bad, so toSend[sent] is the first row without
      // one. If the screen has been closed, the run ends just below and the remaining rows are not
      // sent.
      ++sent;
      if (!self) co_return;
      ++done_;
      draw();
    }
    // Reached when the loop has gone through the whole list, even if some rows were refused; a run
    // that stops early skips it.
    onceDone(this);
  } catch (const ApiError &e) {
    stopped = e.message;
  } catch (...) {
    stopped = u"Upload failed"_s;
  }
  if (!self) co_return;
  // With five rows to send and a stop during the third, sent is 2: index 2 is marked "Not
  // confirmed", and 3 and 4 "Not sent".
  if (stopped) {
    error_ = *stopped;
    // what was created stays listed, and so does every row that was not sent, so a second run
    // is not taken for the first one
    for (size_t i = sent; i < toSend.size(); ++i)
      results.push_back(
          {toSend[i].email,
           i == sent && inFlight
               ? u"Not confirmed — the upload stopped at this row; check the employee list before uploading it again"_s
               : u"Not sent — the upload stopped before this row"_s,
           toSend[i].name, false, toSend[i].row});
  }
  // Problem rows were collected before the sent ones, so sorting by row number brings back the
  // order of the table.
  std::stable_sort(results.begin(), results.end(),
                   [](const StaffUploadResult &a, const StaffUploadResult &b) { return a.row < b.row; });
  // A run that stopped with nothing to report, for instance because the roll could not be read,
  // keeps the list already on screen.
  if (!stopped || !results.empty()) results_ = std::move(results);
  if (!stopped) {
    const auto failed =
        std::count_if(results_.begin(), results_.end(), [](const StaffUploadResult &r) { return !r.ok; });
    const auto ok = qsizetype(results_.size()) - failed;
    QString outcome;
    if (failed == 0) outcome = u"Imported "_s + QString::number(ok) + (ok == 1 ? u" employee"_s : u" employees"_s);
    else
      outcome = u"Imported "_s + QString::number(ok) + u" · "_s + QString::number(failed) + (failed == 1 ? u" row"_s : u" rows"_s) +
                u" need attention"_s;
    showSnack(this, outcome);
  }
  busy_ = false;
  draw();
}

} // namespace kavrel::hr
