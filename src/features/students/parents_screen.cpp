/*
 * Loads guardians, classes, sections and students as one JSON object, then shows them as two count
 * tiles and a searchable list of cards. fetch() gathers the data, present() unpacks it into
 * members, and showList() works out from those which rows to draw. shown_ ties the list to the
 * data: it holds positions in guardians_, so it has to be rebuilt whenever the guardians or the
 * query change. A sheet that reports a save leads to a full reload, not to a local edit of the
 * card.
 */
#include "features/students/parents_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/card_list.h"
#include "features/common/floating_button.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/students/family_rules.h"
#include "features/students/guardian_sheet.h"
#include "features/students/ui_bits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

ParentsScreen::ParentsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"parentsScreen"_s);
  auto *exportButton = iconButton(u"download"_s, u"Export"_s, u"export"_s);
  connect(exportButton, &QToolButton::clicked, this, [this] { exportFile(); });
  setHeader(new KvAppBar({.title = u"Parents"_s, .actions = {refreshButton(), exportButton}}, this));
  refreshButton()->show();
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 0);
  column->setSpacing(10);
  kpiBox_ = new QVBoxLayout;
  column->addLayout(kpiBox_);
  search_ = new QLineEdit;
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(u"Name, phone, email or child"_s);
  search_->setAccessibleName(u"Search guardians"_s);
  search_->addAction(kvKeyIcon(u"search"_s, kvColor(Kv::muted)), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &t) { setQuery(t); });
  column->addWidget(search_);
  stack_ = new QStackedWidget;
  model_ = new CardModel(this);
  list_ = new CardListView;
  list_->setObjectName(u"guardianList"_s);
  list_->setAccessibleName(u"Guardians"_s);
  list_->setModel(model_);
  list_->setCardMargins(0, 0, 0, 72);
  // The row counts cards on show, not guardians, so it goes through shown_ first. A row outside
  // shown_ and any other action key are ignored.
  connect(list_, &CardListView::action, this, [this](int row, const QString &key) {
    if ((key == u"edit"_s || key == u"open"_s) && row >= 0 && row < int(shown_.size())) openSheet(guardians_[size_t(shown_[size_t(row)])]);
  });
  stack_->addWidget(list_);
  stack_->addWidget(new Note(u"No guardian matches that."_s, KvIcon::search));
  column->addWidget(stack_, 1);
  setContent(content);
  auto *add = addFloatingButton(this, u"person-add"_s, u"Add guardian"_s, u"addGuardian"_s);
  // No record means a new guardian; openSheet() tells adding from editing by this alone.
  connect(add, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });
}

QString ParentsScreen::failureText(const QString &) const { return u"Could not load the guardian directory."_s; }

// The four calls are made before the first await, so the requests overlap instead of queueing
// behind each other. The results are then awaited in turn, and an exception from any of them
// leaves through this task.
QCoro::Task<Json> ParentsScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? scope->session->client.fresh() : scope->session->client;
  ErpApi api(c);
  auto guardians = api.allGuardians();
  auto classes = api.classes();
  auto sections = api.sections();
  auto students = api.allStudents();
  Json out = Json::object();
  out["guardians"] = Json(co_await std::move(guardians));
  out["classes"] = Json(co_await std::move(classes));
  out["sections"] = Json(co_await std::move(sections));
  Json kids = Json::array();
  // Students arrive as records but the load hands over a single JSON value, so they are turned to
  // JSON here and read back with fromJson() in present().
  for (const StudentRecord &s : co_await std::move(students)) {
    kids.push_back(studentJson(s));
  }
  out["students"] = std::move(kids);
  co_return out;
}

// The members are replaced before showList() runs, because the positions in shown_ refer to the
// previous load until then. The query is kept, so a reload stays filtered by what was typed.
void ParentsScreen::present(const Json &data) {
  guardians_.assign(data.at("guardians").begin(), data.at("guardians").end());
  labels_ = sectionLabels(std::vector<Json>(data.at("classes").begin(), data.at("classes").end()),
                          std::vector<Json>(data.at("sections").begin(), data.at("sections").end()));
  students_.clear();
  for (const Json &s : data.at("students")) students_.push_back(StudentRecord::fromJson(s));
  // Without this each reload would add another row of tiles under the last one.
  clearBox(kpiBox_);
  kpiBox_->addWidget(new KpiRow({new KpiTile(u"Guardians"_s, QString::number(guardians_.size()), KvIcon::users),
                                 new KpiTile(u"Pupils linked"_s, QString::number(linkedPupils(guardians_)), KvIcon::school, Kv::okText)}));
  showList();
}

std::vector<Json> ParentsScreen::visible() const {
  std::vector<Json> out;
  for (const Json &g : guardians_)
    if (guardianMatches(g, query_)) out.push_back(g);
  return out;
}

void ParentsScreen::setQuery(const QString &q) {
  query_ = q;
  showList();
}

// Rebuilds the filtered positions, then the cards. With five guardians of whom the second and
// fifth match, shown_ becomes {1, 4}, and card row 1 reads guardians_[4].
void ParentsScreen::showList() {
  shown_.clear();
  for (size_t i = 0; i < guardians_.size(); ++i)
    if (guardianMatches(guardians_[i], query_)) shown_.push_back(int(i));
  model_->reset(int(shown_.size()), [this](int row) {
    const Json &g = guardians_[size_t(shown_[size_t(row)])];
    CardData c;
    const QString name = guardianName(g);
    c.title = name.isEmpty() ? u"Unnamed guardian"_s : name;
    c.pill = fieldText(g, "relation").isEmpty() ? u"parent"_s : fieldText(g, "relation");
    c.pillTone = KvTone::neutral;
    QStringList contact;
    for (const char *k : {"phone", "email"})
      if (!fieldText(g, k).isEmpty()) contact << fieldText(g, k);
    if (!contact.isEmpty()) c.mutedLines << contact.join(u" · "_s);
    const auto user = g.find("user_id");
    // A missing user_id and a null one both count as having no login.
    const bool portal = user != g.end() && !user->is_null();
    c.chips << CardChip{portal ? u"Portal login: active"_s : u"Portal login: none"_s, portal ? KvTone::ok : KvTone::neutral};
    if (const auto kids = g.find("students"); kids != g.end() && kids->is_array())
      for (const Json &s : *kids) {
        if (!s.is_object()) continue;
        // A section id with no label gives an empty string, and the chip then shows the student's
        // name alone.
        const QString label = labels_.value(fieldText(s, "section_id"));
        c.chips << CardChip{fieldText(s, "student_name") + (label.isEmpty() ? QString() : u" · "_s + label), KvTone::brand};
      }
    c.buttons << CardButton{u"edit"_s, u"Edit"_s, CardButton::icon, u"edit"_s};
    return c;
  });
  // The page numbers follow the order of the addWidget() calls in the constructor: 0 is the list,
  // 1 the note.
  stack_->setCurrentIndex(shown_.empty() ? 1 : 0);
}

// Exports the guardians that match the current search, not the whole directory. The rows are built
// before the await, so a reload or a new query meanwhile does not change them.
QCoro::Task<void> ParentsScreen::exportFile() {
  QPointer self(this);
  ExportRows rows;
  for (const QStringList &r : guardianExportRows(visible(), students_, labels_)) rows << r;
  try {
    co_await exportCsv(this, u"parents.csv"_s, guardianExportHeader(), rows);
  } catch (...) {
    if (self) showSnack(this, u"Could not save the file: "_s + currentFailure());
  }
}

// The record is taken by value, since a reload can replace guardians_ while the sheet is open. The
// student list is handed over only when adding; an edit gets an empty one.
QCoro::Task<void> ParentsScreen::openSheet(std::optional<Json> record) {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) co_return;
  QPointer self(this);
  auto *sheet = new GuardianSheet(record, record ? std::vector<StudentRecord>{} : students_, scope->session->client, this);
  const bool saved = co_await sheet->run();
  // The screen may be gone by the time the sheet closes, so self is tested before reload().
  if (self && saved) reload();
}

} // namespace kavrel::students
