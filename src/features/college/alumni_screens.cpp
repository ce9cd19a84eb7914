/*
 * Shows two pages over the alumni records: the college's directory with filters, editing,
 * messaging and CSV export, and the graduate's own record. Both follow the page's cycle: fetch()
 * reads from the service and present() redraws the body from the reply. In the directory, a filter
 * change stores its value and reloads, so the list comes from the service and is not filtered
 * here. The graduate's page edits a shared draft in place and puts it on save, showing the outcome
 * in banners. Coroutines and callbacks hold the page by QPointer and check it after waiting,
 * because it can be closed meanwhile.
 */
#include "features/college/alumni_screens.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"
#include "features/common/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

// A query component: blanks as "+", the rest percent-encoded.
QString queryComponent(const QString &text) {
  // The blank is excluded from encoding and then turned into "+". A typed plus has already become
  // %2B by then, so the two cannot be confused: "C++ lab" gives "C%2B%2B+lab".
  return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(u' ', u'+');
}

} // namespace

// Empty filters are left out, and with none set the path has no "?". No batch, "employed" and the
// search " R&D Pune " give "/api/erp/college/alumni?occupation=employed&q=R%26D+Pune".
QString alumniPath(const QString &batchId, const QString &occupation, const QString &search) {
  QStringList parts;
  if (!batchId.isEmpty()) parts << u"batch_id="_s + batchId;
  if (!occupation.isEmpty()) parts << u"occupation="_s + occupation;
  if (const QString q = search.trimmed(); !q.isEmpty()) parts << u"q="_s + queryComponent(q);
  QString path = u"/api/erp/college/alumni"_s;
  if (!parts.isEmpty()) path += u"?"_s + parts.join(u"&"_s);
  return path;
}

// Without an occupation label the line is "Not known", even if a designation or organisation is
// recorded. With "Higher studies", "MBA" and "City College" it is "Higher studies · MBA, City
// College"; a missing part takes its comma with it.
QString alumnusNowLine(const Json &row) {
  const std::optional<QString> label = strOrNull(at(row, "occupation_label"));
  if (!label) return u"Not known"_s;
  QStringList where;
  for (const char *k : {"designation", "organisation"})
    if (const auto t = strOrNull(at(row, k))) where << *t;
  return where.isEmpty() ? *label : *label + u" · "_s + where.join(u", "_s);
}

QString alumnusContactLine(const Json &row) {
  QStringList out;
  for (const char *k : {"email", "phone"})
    if (const auto t = strOrNull(at(row, k))) out << *t;
  return out.join(u" · "_s);
}

// The twelve columns must stay in step with alumniRows(), which fills them by position: eleven
// texts in this order, then the consent.
QStringList alumniHeader() {
  return {u"Name"_s,  u"Programme"_s, u"Batch"_s, u"Graduated"_s, u"Now"_s,      u"Organisation"_s,
          u"Designation"_s, u"City"_s, u"Email"_s, u"Phone"_s, u"LinkedIn"_s, u"May contact"_s};
}

ExportRows alumniRows(const std::vector<Json> &rows) {
  ExportRows out;
  for (const Json &r : rows) {
    QStringList line;
    for (const char *k : {"name", "programme", "batch", "graduated", "occupation_label", "organisation", "designation", "city", "email",
                          "phone", "linkedin"})
      line << str(at(r, k));
    // Anything but a JSON true is exported as "No", so an unrecorded consent never reads as a
    // permission.
    line << (at(r, "consent") == Json(true) ? u"Yes"_s : u"No"_s);
    out.append(line);
  }
  return out;
}

AlumniDirectoryScreen::AlumniDirectoryScreen(QWidget *parent) : CollegePage(u"Alumni"_s, parent) {
  setObjectName(u"alumniDirectoryScreen"_s);
  setLoadingText(u"Loading the alumni"_s);
  choices()->addWidget(lede(u"Every graduate of the college and what they do now. Graduates keep their own record up to date from the "
                            u"student portal."_s));
  QVBoxLayout *box = nullptr;
  choices()->addWidget(card({}, &box));
  // The pickers get a layout of their own so that redrawFilters() can replace them without
  // touching the search field, which keeps its text and focus through a reload.
  filters_ = new QVBoxLayout;
  filters_->setSpacing(8);
  box->addLayout(filters_);
  search_ = new QLineEdit;
  search_->setObjectName(u"alumniSearch"_s);
  search_->setPlaceholderText(u"Name, organisation or city"_s);
  search_->setAccessibleName(u"Search the alumni"_s);
  limitSearchLength(search_, 80);
  search_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  box->addWidget(search_);
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(400);
  QPointer<AlumniDirectoryScreen> self(this);
  connect(timer_, &QTimer::timeout, this, [self] {
    if (self) self->reload();
  });
  // Each edit restarts the single-shot timer, so the service is asked once the typing pauses: keys
  // at 0, 200 and 350 ms lead to one reload at about 750 ms. textEdited reports only the user's
  // edits, not text set by code.
  connect(search_, &QLineEdit::textEdited, timer_, qOverload<>(&QTimer::start));
  export_ = addExportAction(u"exportAlumni"_s, u"Export"_s, [self] {
    if (self) self->exportList();
  });
  export_->setIcon(kvKeyIcon(u"download"_s, kvColor(Kv::ink)));
  write_ = addFloatingButton(this, u"mail"_s, u"Write to alumni"_s, u"writeToAlumni"_s);
  // Hidden until a reply shows that somebody agreed to be contacted.
  write_->hide();
  connect(write_, &QPushButton::clicked, this, [self] {
    if (self) self->write();
  });
  // No reply has come yet, so the batch picker offers only "All batches" for now; present()
  // redraws it when the batches arrive.
  redrawFilters();
}

// Builds the pickers anew from the last reply's batches and the stored choices, so a picked batch
// or occupation stays selected.
void AlumniDirectoryScreen::redrawFilters() {
  clearLayout(filters_);
  QPointer<AlumniDirectoryScreen> self(this);
  std::vector<Choice> batches{{QString(), u"All batches"_s}};
  for (const Json &b : rowsOf(at(reply_, "batches"))) batches.push_back({str(at(b, "id")), str(at(b, "name"))});
  auto *batch = new KvPicker({.label = u"Batch"_s, .value = batch_, .choices = batches, .onChanged = [self](QString id) {
                                if (self) self->setBatch(id);
                              }});
  batch->setObjectName(u"alumniBatchFilter"_s);
  // "unknown" is a value for this filter only; in a record an unknown occupation is null. The
  // empty id means no filter.
  const std::vector<Choice> now{{QString(), u"Anything"_s},        {u"employed"_s, u"Employed"_s}, {u"higher_studies"_s, u"Higher studies"_s},
                                {u"business"_s, u"Own business"_s}, {u"other"_s, u"Other"_s},       {u"unknown"_s, u"Not known"_s}};
  auto *occupation = new KvPicker({.label = u"Now"_s, .value = occupation_, .choices = now, .onChanged = [self](QString id) {
                                     if (self) self->setOccupation(id);
                                   }});
  occupation->setObjectName(u"alumniNowFilter"_s);
  filters_->addWidget(batch);
  filters_->addWidget(occupation);
}

// The value is stored before the reload, because fetch() builds its path from the stored filters
// and the search field.
void AlumniDirectoryScreen::setBatch(const QString &id) {
  batch_ = id;
  reload();
}

void AlumniDirectoryScreen::setOccupation(const QString &id) {
  occupation_ = id;
  reload();
}

QCoro::Task<Json> AlumniDirectoryScreen::fetch() {
  ApiClient *api = reader();
  // Without a client the page gets an empty object, which present() draws as an empty list.
  if (!api) co_return Json::object();
  const QString path = alumniPath(batch_, occupation_, search_->text());
  const QString fallback = u"Could not load the alumni."_s;
  const Json reply = co_await readOr(*api, path, fallback);
  co_return mapOf(reply);
}

void AlumniDirectoryScreen::present(const Json &data) {
  // Compared before reply_ is overwritten, otherwise the two sides would be the same. The pickers
  // are rebuilt only on a real change, so an ordinary search leaves them alone.
  const bool batchesChanged = at(data, "batches") != at(reply_, "batches");
  reply_ = data;
  rows_ = rowsOf(at(data, "alumni"));
  if (batchesChanged) redrawFilters();
  const Json summary = mapOf(at(data, "summary"));
  export_->setVisible(!rows_.empty());
  write_->setVisible(wholeOf(at(summary, "consent")) >= 1);
  clearLayout(body());
  showContent();
  QList<QWidget *> tiles;
  const std::pair<const char16_t *, const char *> figures[] = {{u"Alumni", "alumni"},   {u"Known now", "known"},
                                                                {u"Employed", "employed"}, {u"Higher studies", "higher_studies"},
                                                                {u"Own business", "business"}, {u"May contact", "consent"}};
  for (const auto &[label, key] : figures) tiles << new KpiTile(QString::fromUtf16(label), str(at(summary, key)));
  body()->addWidget(new KpiRow(tiles));
  if (rows_.empty()) {
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    // An empty list has two meanings, told apart by the summary's alumni count: 0 means that
    // nobody has graduated, 1 or more that the filters matched nobody.
    box->addWidget(new Note(wholeOf(at(summary, "alumni")) < 1 ? u"No graduates yet: students become alumni when their batch graduates."_s
                                                                : u"Nobody matches."_s,
                            KvIcon::graduationCap));
    body()->addWidget(c);
    return;
  }
  for (const Json &r : rows_) body()->addWidget(rowTile(r));
}

QWidget *AlumniDirectoryScreen::rowTile(const Json &r) {
  auto *tap = new TapFrame(std::function<void()>());
  tap->setAccessibleName(u"Edit "_s + str(at(r, "name")));
  tap->setObjectName(u"alumnus_"_s + str(at(r, "student_id")));
  auto *line = new QHBoxLayout(tap);
  line->setContentsMargins(14, 10, 14, 10);
  auto *col = new QVBoxLayout;
  col->setSpacing(2);
  col->addWidget(strong(str(at(r, "name"))));
  col->addWidget(faint(str(at(r, "programme")) + u" · "_s + str(at(r, "batch"))));
  col->addWidget(plainLine(alumnusNowLine(r), nullptr, Kv::ink, 12.5));
  if (const auto city = strOrNull(at(r, "city"))) col->addWidget(faint(*city));
  col->addWidget(faint(alumnusContactLine(r)));
  if (at(r, "consent") != Json(true)) col->addWidget(faint(u"Not to be contacted"_s));
  line->addLayout(col, 1);
  auto *pen = new QLabel;
  pen->setPixmap(kvKeyPixmap(u"edit"_s, kvColor(Kv::muted), 20, devicePixelRatioF()));
  line->addWidget(pen, 0, Qt::AlignVCenter);
  QPointer<AlumniDirectoryScreen> self(this);
  // The tile keeps its own copy of the row, because `r` refers into rows_, which the next reload
  // replaces.
  const Json copy = r;
  tap->setOnTap([self, copy] {
    if (self) self->edit(copy);
  });
  return new KvTile(tap);
}

QCoro::Task<void> AlumniDirectoryScreen::edit(Json row) { co_await runSheet(new AlumnusEditSheet(std::move(row), this)); }

// Runs two sheets in turn: the form, then, if it was accepted, the report on who was reached. The
// page and the sheet are checked after each wait, as either may be gone.
QCoro::Task<void> AlumniDirectoryScreen::write() {
  QPointer<AlumniDirectoryScreen> self(this);
  QPointer<WriteToAlumniSheet> form = new WriteToAlumniSheet(rowsOf(at(reply_, "batches")), this);
  const int code = co_await openAndWait(form.data());
  if (!self || !form) co_return;
  const bool sent = code == QDialog::Accepted;
  // The reply is copied out before the form is scheduled for deletion; the second sheet is built
  // from this copy.
  const Json reply = form->reply();
  form->deleteLater();
  if (!sent) co_return;
  QPointer<MessageSentSheet> done = new MessageSentSheet(reply, this);
  co_await openAndWait(done.data());
  if (!self || !done) co_return;
  const auto closing = done->value();
  done->deleteLater();
  // "Done" leaves its closing line as the sheet's value; a sheet closed without a value shows no
  // snack.
  if (closing) showSnack(this, closing->toString());
}

// Exports the rows of the last reply, so the file matches the filters of the list on screen;
// nothing is read anew. A failure ends in a snack and does not leave the coroutine.
QCoro::Task<void> AlumniDirectoryScreen::exportList() {
  QPointer<AlumniDirectoryScreen> self(this);
  const std::vector<Json> rows = rows_;
  try {
    const QString name = u"alumni.csv"_s;
    const QStringList header = alumniHeader();
    const ExportRows lines = alumniRows(rows);
    co_await exportCsv(this, name, header, lines);
  } catch (...) {
    if (self) showSnack(this, failureMessage(std::current_exception(), u"Could not export the alumni"_s));
  }
}

MyAlumniRecordScreen::MyAlumniRecordScreen(QWidget *parent) : CollegePage(u"Alumni"_s, parent) {
  setObjectName(u"myAlumniRecordScreen"_s);
  setLoadingText(u"Loading your record"_s);
  choices()->addWidget(
      lede(u"Tell the college what you are doing now, and whether it may contact you about alumni events, mentoring and placements."_s));
  QPointer<MyAlumniRecordScreen> self(this);
  save_ = bottomAction(u"check"_s, u"Save"_s, u"saveAlumniRecord"_s, [self] {
    if (self) self->save();
  });
  // Stays hidden until present() finds a graduate with a record to save.
  save_->hide();
}

QCoro::Task<Json> MyAlumniRecordScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json::object();
  const QString path = u"/api/erp/college/alumni/me"_s;
  const QString fallback = u"Your record could not be loaded."_s;
  const Json reply = co_await readOr(*api, path, fallback);
  co_return mapOf(reply);
}

void MyAlumniRecordScreen::present(const Json &data) {
  const Json &record = at(data, "record");
  // the fields on screen still point at the old draft until they are gone
  if (fields_ && draft_) connect(fields_.data(), &QObject::destroyed, [keep = draft_] {});
  draft_ = record.is_object() ? std::make_shared<AlumnusDraft>(AlumnusDraft::of(record)) : nullptr;
  record_ = record.is_object() ? record : Json::object();
  clearLayout(body());
  showContent();
  fields_ = nullptr;
  QVBoxLayout *box = nullptr;
  QWidget *c = card({}, &box);
  body()->addWidget(c);
  // Both are needed: a record without a graduation, or a graduation without a record object, shows
  // the note and no form.
  if (at(data, "graduated") != Json(true) || !draft_) {
    save_->hide();
    box->addWidget(new Note(u"Your alumni record opens when your batch graduates."_s, KvIcon::graduationCap));
    return;
  }
  box->addWidget(plainLine(str(at(record_, "programme")) + u" · "_s + str(at(record_, "batch")) + u" · graduated "_s +
                               str(at(record_, "graduated")),
                           nullptr, Kv::secondary, 13));
  fields_ = new AlumnusFields(draft_.get(), {}, true);
  box->addWidget(fields_);
  auto *banners = new QVBoxLayout;
  banners_ = banners;
  box->addLayout(banners);
  save_->show();
  // A reload does not reset saved_ or saveError_, so the outcome of the last save is drawn again
  // under the new form.
  redrawBanners();
}

// Draws the save state from saving_, saved_ and saveError_, so these must be set before the call.
// The button is updated first because it exists even when there is no banner area yet.
void MyAlumniRecordScreen::redrawBanners() {
  save_->setEnabled(!saving_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  if (!banners_) return;
  clearLayout(banners_);
  if (!saveError_.isEmpty()) {
    auto *b = banner(saveError_, tone::red);
    b->setObjectName(u"saveError"_s);
    banners_->addWidget(b);
  }
  if (saved_ && !saving_) {
    auto *b = banner(u"Saved. Thank you for keeping in touch."_s, tone::green);
    b->setObjectName(u"savedBanner"_s);
    banners_->addWidget(b);
  }
}

// A second tap during a save returns at once through saving_, as does a save without a draft or a
// client.
QCoro::Task<void> MyAlumniRecordScreen::save() {
  ApiClient *api = client();
  if (saving_ || !draft_ || !api) co_return;
  QPointer<MyAlumniRecordScreen> self(this);
  saving_ = true;
  saved_ = false;
  saveError_.clear();
  redrawBanners();
  // The body is taken before the wait: what is typed while the write runs stays in the draft but
  // is not part of this save.
  const Json body = draft_->toJson();
  std::exception_ptr failure;
  try {
    const QString path = u"/api/erp/college/alumni/me"_s;
    co_await once(this, *api).put(path, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) saveError_ = failureMessage(failure, u"Could not save"_s);
  else saved_ = true;
  // Cleared after success and failure alike, and before the redraw, or the button would stay
  // disabled at "Saving…".
  saving_ = false;
  redrawBanners();
}

} // namespace kavrel::college_extras
