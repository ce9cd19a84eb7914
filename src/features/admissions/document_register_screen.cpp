/*
 * Shows, for one document type and either one section or the whole school, which state each
 * student's document is in. Changing the document or section reloads from the server, while the
 * state filter works on the reply already held in register_. fetch also reads the picker choices
 * until a load has succeeded and parks them in boot_, which present moves into place before
 * redrawing. redrawTop rebuilds the pickers and filter chips, and redrawList fills rows_, which
 * the painted list, its row action and the model all index by row number.
 */
#include "features/admissions/document_register_screen.h"

#include "core/api/erp_api.h"
#include "core/files/file_save.h"
#include "core/net/api_client.h"
#include "core/net/try_load.h"
#include "core/values/field_read.h"
#include "core/values/natural_order.h"
#include "features/admissions/ar_common.h"
#include "features/common/card_list.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/page_wait.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/students/student_profile_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::admissions_records {

namespace {

// One state: the key used in the server's rows and counts, the label shown and exported, and the
// colour tone of its pill.
struct StateInfo {
  const char16_t *key, *label;
  KvTone tone;
};
// The order here is the order of the filter chips. A state added here gets its label, tone and
// chip from this one entry.
constexpr StateInfo kStates[] = {{u"missing", u"Missing", KvTone::neutral},
                                 {u"pending", u"To check", KvTone::warn},
                                 {u"rejected", u"Rejected", KvTone::danger},
                                 {u"expired", u"Expired", KvTone::danger},
                                 {u"verified", u"Verified", KvTone::ok}};

// a row without a state has nothing on file
QString stateOf(const Json &entry) {
  const QString state = fieldText(entry, "state");
  return state.isEmpty() ? u"missing"_s : state;
}

bool hasValueDocumentRegister(const Json &entry, const char *key) { return entry.is_object() && entry.contains(key) && !entry[key].is_null(); }

} // namespace

// A state that is not in the table is shown by its key, so it stays visible instead of turning
// blank.
QString documentStateLabel(const QString &state) {
  for (const StateInfo &s : kStates)
    if (state == QStringView(s.key)) return QString::fromUtf16(s.label);
  return state;
}

KvTone documentStateTone(const QString &state) {
  for (const StateInfo &s : kStates)
    if (state == QStringView(s.key)) return s.tone;
  return KvTone::neutral;
}

// Builds the grey line under the name. Admission number A12 in class 5, section B gives "A12 · 5 -
// B"; with neither class nor section the place is a dash. The expiry is added only when the server
// sent one.
QString registerRowLine(const Json &entry) {
  QStringList place;
  for (const char *key : {"class_name", "section_name"})
    if (const QString part = fieldText(entry, key); !part.isEmpty()) place << part;
  QStringList parts{fieldText(entry, "admission_no"), place.isEmpty() ? u"—"_s : place.join(u" - "_s)};
  if (hasValueDocumentRegister(entry, "expires_on")) parts << u"valid until "_s + fmtDay(entry["expires_on"]);
  return parts.join(u" · "_s);
}

// An empty filter means all rows. Any other value must equal the row's state exactly.
std::vector<Json> filteredEntries(const std::vector<Json> &all, const QString &filter) {
  if (filter.isEmpty()) return all;
  std::vector<Json> out;
  // the filter matches the state the server sent: a row without one is not "missing" here
  for (const Json &e : all)
    if (fieldText(e, "state") == filter) out.push_back(e);
  return out;
}

QStringList registerExportHeader() {
  return {u"Student"_s, u"Adm no"_s, u"Class"_s, u"Section"_s, u"Status"_s, u"Valid until"_s};
}

// Cells follow the order of registerExportHeader. The status is the label on the card, so a row
// without a state is exported as Missing.
QList<QStringList> registerExportRows(const std::vector<Json> &shown) {
  QList<QStringList> rows;
  for (const Json &e : shown)
    rows << QStringList{fieldText(e, "name"),         fieldText(e, "admission_no"),
                        fieldText(e, "class_name"),   fieldText(e, "section_name"),
                        documentStateLabel(stateOf(e)), fieldText(e, "expires_on")};
  return rows;
}

DocumentRegisterScreen::DocumentRegisterScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"documentRegisterScreen"_s);
  setRetry(u"Try again"_s);
  excel_ = new QPushButton(u"Excel"_s);
  excel_->setObjectName(u"registerExcel"_s);
  excel_->setIcon(kvIcon(KvIcon::document, Kv::brand));
  excel_->setAccessibleName(u"Export to Excel"_s);
  excel_->hide();
  connect(excel_, &QPushButton::clicked, this, [this] { exportShown(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Student Documents"_s, .actions = {refreshButton(), excel_}}, this));
  // Sets up top_ and page_, which the lines below and redrawTop rely on, so it has to come before
  // them.
  setContent(barAndPage(this, top_, page_, {16, 8, 16, 24}));
  // The cast is not checked at run time: page_ must have a QVBoxLayout.
  auto *box = static_cast<QVBoxLayout *>(page_->layout());
  // a school's whole roll: the rows are painted, not built of widgets
  model_ = new CardModel(this);
  list_ = new FittedCardList(page_);
  list_->setObjectName(u"registerList"_s);
  list_->setAccessibleName(u"Students"_s);
  list_->setModel(model_);
  box->addWidget(list_);
  box->addStretch(1);
  connect(list_, &CardListView::action, this, [this](int row, const QString &) {
    // The row number counts into rows_, which each redraw replaces, so it is checked against the
    // current size before use.
    if (row < 0 || row >= int(rows_.size())) return;
    // The student's documents may have changed on the profile, so the register is reloaded on
    // return, provided this screen still exists.
    pushPage(this, new students::StudentProfileScreen(fieldText(rows_[size_t(row)], "student_id")), [self = QPointer(this)] {
      if (self) self->reload();
    });
  });
  // After a failed load an earlier register may still be held, and the button stays available as
  // long as it has rows to export.
  connect(this, &LoadingScreen::failed, this, [this] { excel_->setVisible(!shown().empty()); });
  // Draws the pickers before the first reply. register_ is still empty then, so the chips are left
  // out.
  redrawTop();
}

// Gives copies of the rows, without entries that are not objects. Before the first load, or when
// the reply has no items array, the result is empty.
std::vector<Json> DocumentRegisterScreen::all() const {
  std::vector<Json> out;
  if (!register_ || !register_->is_object()) return out;
  const auto it = register_->find("items");
  if (it == register_->end() || !it->is_array()) return out;
  for (const Json &e : *it)
    if (e.is_object()) out.push_back(e);
  return out;
}

std::vector<Json> DocumentRegisterScreen::shown() const { return filteredEntries(all(), filter_); }

// An empty key would ask for no document at all, and the same key would only repeat the request,
// so neither reloads.
void DocumentRegisterScreen::chooseDocument(const QString &key) {
  if (key.isEmpty() || key == document_) return;
  document_ = key;
  reload();
}

// Unlike the document, an empty id is a valid choice here and stands for the whole school.
void DocumentRegisterScreen::chooseSection(const QString &sectionId) {
  if (sectionId == section_) return;
  section_ = sectionId;
  reload();
}

// No request is needed, since the held reply has all states. The top is redrawn as well so that
// the checked chip follows the filter.
void DocumentRegisterScreen::chooseFilter(const QString &state) {
  filter_ = state;
  redrawTop();
  redrawList();
}

QString DocumentRegisterScreen::exportFileName() const { return document_ + u"-register-"_s + todayYmd(); }

QCoro::Task<Json> DocumentRegisterScreen::fetch() {
  ApiClient &client = officeClient(this, freshRead());
  QPointer self(this);
  // booted_ turns true only in present, so after a failed first load the next try reads the choice
  // lists again.
  if (!booted_) {
    // each choice list that cannot be read leaves its picker without those choices
    std::function<QCoro::Task<Json>()> typesCall = [&client]() { return client.get(u"/api/erp/student-documents/types"_s); };
    std::function<QCoro::Task<ErpApi::List>()> classesCall = [&client]() { return ErpApi(client).classes(); };
    std::function<QCoro::Task<ErpApi::List>()> sectionsCall = [&client]() { return ErpApi(client).sections(); };
    // QCoro tasks start when they are called, so the three reads run side by side and the awaits
    // below only collect them. The callables are named locals, which keeps them alive until the
    // reads are done.
    auto typesRead = tryLoad<Json>(typesCall);
    auto classesRead = tryLoad<ErpApi::List>(classesCall);
    auto sectionsRead = tryLoad<ErpApi::List>(sectionsCall);
    const std::optional<Json> types = co_await std::move(typesRead);
    const std::optional<ErpApi::List> classes = co_await std::move(classesRead);
    const std::optional<ErpApi::List> sections = co_await std::move(sectionsRead);
    // The screen may have been closed during the reads; nothing below may touch its members then.
    if (!self) co_return Json::object();
    Boot boot;
    if (types)
      for (const Json &t : ApiClient::items(*types)) boot.documents.push_back({fieldText(t, "key"), fieldText(t, "label")});
    QHash<QString, QString> classNames;
    if (classes)
      for (const Json &c : *classes) classNames.insert(fieldText(c, "id"), fieldText(c, "name"));
    // A section whose class is unknown, for instance because the class list could not be read, is
    // labelled with a dash in place of the class name.
    if (sections)
      for (const Json &s : *sections)
        boot.sections.push_back({fieldText(s, "id"), classNames.value(fieldText(s, "class_id"), u"—"_s) + u" - "_s + fieldText(s, "name")});
    std::stable_sort(boot.sections.begin(), boot.sections.end(),
                     [](const Choice &a, const Choice &b) { return naturalCompare(a.label, b.label) < 0; });
    // Only parked here. The pickers keep their present choices until the register itself has been
    // read and present takes these over.
    self->boot_ = std::move(boot);
  }
  QUrlQuery query;
  // QUrlQuery leaves some characters, such as a plus sign, as they are, so the value is
  // percent-encoded first. The fully encoded output keeps those sequences.
  query.addQueryItem(u"doc_type"_s, encodeComponent(document_));
  // Without this parameter the request covers the whole school.
  if (!section_.isEmpty()) query.addQueryItem(u"section_id"_s, encodeComponent(section_));
  const QString path = u"/api/erp/student-documents/register?"_s + query.toString(QUrl::FullyEncoded);
  Json reply = co_await client.get(path);
  if (!reply.is_object()) throw std::runtime_error("Could not load the register.");
  co_return reply;
}

void DocumentRegisterScreen::present(const Json &data) {
  // The exchange empties boot_, so a later refresh that read no choice lists leaves the pickers'
  // choices alone.
  if (std::optional<Boot> boot = std::exchange(boot_, std::nullopt)) {
    booted_ = true;
    documents_ = std::move(boot->documents);
    sections_ = std::move(boot->sections);
  }
  register_ = data;
  redrawTop();
  redrawList();
}

void DocumentRegisterScreen::redrawTop() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  top_->addWidget(plainLine(u"Which students have each document on file, checked, and which are still missing."_s, host));
  const std::vector<Choice> docs = documents_;
  auto *docPicker = new KvPicker({.label = u"Document"_s,
                                  .value = document_,
                                  .choices = docs,
                                  .onChanged = [this](QString id) { chooseDocument(id); }},
                                 host);
  docPicker->setObjectName(u"registerDocument"_s);
  top_->addWidget(docPicker);
  std::vector<Choice> secs{{QString(), u"Whole school"_s}};
  for (const Choice &c : sections_) secs.push_back({c.id, c.label});
  auto *secPicker = new KvPicker({.label = u"Section"_s,
                                  .value = section_,
                                  .choices = secs,
                                  .onChanged = [this](QString id) { chooseSection(id); }},
                                 host);
  secPicker->setObjectName(u"registerSection"_s);
  top_->addWidget(secPicker);
  if (!register_) return;
  const std::vector<Json> entries = all();
  // value() throws on JSON that is not an object, so the type is checked first.
  const Json counts = register_->is_object() ? register_->value("counts", Json::object()) : Json::object();
  auto *scroll = new QScrollArea(host);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setProperty("sideways", true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setFixedHeight(40);
  scroll->setWidgetResizable(true);
  auto *strip = new QWidget;
  auto *row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  // the chosen state reads as chosen, not only to a screen reader
  strip->setStyleSheet(u"QPushButton#registerFilter { padding: 0 12px; border-radius: 16px; }"
                       "QPushButton#registerFilter:checked { background: #DBEAFE; color: #1D4ED8; font-weight: 600; }"_s);
  // The chips share one object name for the style sheet above, and the stateKey property tells
  // them apart. The empty key of the first chip equals an empty filter, so it is the one checked
  // when nothing is filtered.
  const auto chip = [&](const QString &key, const QString &text) {
    auto *b = new QPushButton(text, strip);
    b->setObjectName(u"registerFilter"_s);
    b->setProperty("stateKey", key);
    b->setCheckable(true);
    b->setChecked(key == filter_);
    b->setFixedHeight(32);
    connect(b, &QPushButton::clicked, this, [this, key] { chooseFilter(key); });
    row->addWidget(b);
  };
  // Counts the rows received, while the state chips show the server's own counts, or 0 for a state
  // it did not count. The numbers need not add up: a row without a state is included here.
  chip(QString(), u"All ("_s + count(double(entries.size())) + u")"_s);
  for (const StateInfo &s : kStates) {
    const QString key = QString::fromUtf16(s.key);
    const std::string k = key.toStdString();
    const double n = counts.is_object() && counts.contains(k) ? asNum(counts[k]) : 0;
    chip(key, QString::fromUtf16(s.label) + u" ("_s + count(n) + u")"_s);
  }
  row->addStretch(1);
  scroll->setWidget(strip);
  top_->addWidget(scroll);
}

void DocumentRegisterScreen::redrawList() {
  // rows_ has to be filled before the model is reset, because the callback below reads it by row
  // number whenever a card is needed.
  rows_ = shown();
  excel_->setVisible(!rows_.empty());
  if (rows_.empty()) {
    // The model is emptied as well, so that it holds no row numbers beyond the now empty rows_.
    model_->reset(0, {});
    showEmpty({.text = u"Nobody here."_s, .icon = KvIcon::document});
    return;
  }
  showContent();
  model_->reset(int(rows_.size()), [this](int row) {
    const Json &e = rows_[size_t(row)];
    CardData card;
    card.title = fieldText(e, "name");
    card.mutedLines << registerRowLine(e);
    const QString state = stateOf(e);
    card.pill = documentStateLabel(state);
    card.pillTone = documentStateTone(state);
    return card;
  });
  // Makes the layout ask for the list's size again after the number of rows has changed.
  list_->updateGeometry();
}

// Exports what the current filter shows. The name and rows are copied before the await, so
// choosing another filter during the save does not alter the file.
QCoro::Task<void> DocumentRegisterScreen::exportShown() {
  const QString name = exportFileName();
  const QStringList header = registerExportHeader();
  const QList<QStringList> rows = registerExportRows(shown());
  QPointer self(this);
  try {
    auto saving = exportXls(this, name, header, rows);
    co_await std::move(saving);
  } catch (const SaveError &e) {
    // Saving can outlast the screen, so the message is shown only if it is still there. A
    // SaveError brings its own wording; other failures get a general sentence.
    if (self) showSnack(self, e.message);
  } catch (const std::exception &) {
    if (self) showSnack(self, u"Could not save the spreadsheet."_s);
  }
}

} // namespace kavrel::admissions_records
