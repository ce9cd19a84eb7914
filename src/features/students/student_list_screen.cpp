/*
 * Loads the whole student roll and shows it in a table that can be searched, sorted, exported and
 * opened row by row. fetch() flattens the student records and their section labels into JSON rows,
 * and present() copies those into a source model. The table, the row count, the export and the
 * profile opening go through the proxy on top of it, so they follow the current search and sort.
 * Row numbers passed between methods are therefore proxy rows, and the student id travels on the
 * cells instead of being looked up by position.
 */
#include "features/students/student_list_screen.h"

#include "core/api/erp_api.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/plain_text.h"
#include "features/common/kv_theme.h"
#include "features/common/table_export.h"
#include "features/imports/import_screen.h"
#include "features/imports/import_specs.h"
#include "features/students/student_list_tools.h"
#include "features/students/student_profile_screen.h"
#include "features/students/ui_bits.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::students {

namespace {

// Takes over a page made without a parent: the navigator receives it, or it is queued for deletion
// when there is no navigator. Callers must not use the page afterwards.
void push(QWidget *from, QWidget *page) {
  AppScope *scope = AppScope::of(from);
  if (scope && scope->navigator) scope->navigator->push(page);
  else page->deleteLater();
}

} // namespace

StudentListScreen::StudentListScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"studentListScreen"_s);
  more_ = new QToolButton;
  more_->setObjectName(u"studentTools"_s);
  more_->setText(u"More"_s);
  more_->setToolTip(u"More"_s);
  more_->setAccessibleName(u"More"_s);
  more_->setIcon(kvIcon(KvIcon::menu, Kv::ink, 22));
  more_->setAutoRaise(true);
  more_->setPopupMode(QToolButton::InstantPopup);
  auto *menu = new QMenu(more_);
  menu->addAction(kvIcon(KvIcon::person, Kv::ink), u"Quick add student"_s, this, [this] { runTool(u"quickAdd"_s); });
  menu->addAction(kvIcon(KvIcon::uploadFile, Kv::ink), u"Import students"_s, this, [this] { runTool(u"import"_s); });
  more_->setMenu(menu);
  QAction *exportCsvAction = menu->addAction(kvKeyIcon(u"download"_s, kvColor(Kv::ink)), u"Export CSV"_s, this, [this] { exportShown(); });
  exportCsvAction->setObjectName(u"exportStudents"_s);
  setHeader(new KvAppBar({.title = u"Students"_s, .actions = {refreshButton(), more_}}, this));
  refreshButton()->show();

  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  search_ = new QLineEdit;
  search_->setObjectName(u"search"_s);
  search_->setPlaceholderText(u"Name, admission no. or class"_s);
  search_->setAccessibleName(u"Search students"_s);
  search_->setClearButtonEnabled(true);
  column->addWidget(search_);
  model_ = new QStandardItemModel(this);
  model_->setHorizontalHeaderLabels({u"Name"_s, u"Admission No"_s, u"Roll No"_s, u"Class"_s, u"Status"_s});
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  // Column -1 makes the proxy match against every column, so one search box finds a name, an
  // admission number or a class.
  proxy_->setFilterKeyColumn(-1);
  // The typed text is matched literally, so characters such as "(" or "." have no pattern meaning.
  connect(search_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
  view_ = new QTableView;
  view_->setObjectName(u"studentTable"_s);
  view_->setAccessibleName(u"Students"_s);
  view_->setModel(proxy_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setSortingEnabled(true);
  view_->sortByColumn(0, Qt::AscendingOrder);
  view_->setWordWrap(false);
  // The index comes from the proxy the view shows, so its row is what viewStudent() expects.
  connect(view_, &QTableView::activated, this, [this](const QModelIndex &i) { viewStudent(i.row()); });
  column->addWidget(view_, 1);
  auto *open = textButton(u"View profile"_s, u"viewProfile"_s, u"filled"_s);
  connect(open, &QPushButton::clicked, this, [this] {
    const QModelIndex i = view_->currentIndex();
    if (i.isValid()) viewStudent(i.row());
  });
  column->addWidget(open, 0, Qt::AlignRight);
  setContent(content);
}

QString StudentListScreen::failureText(const QString &message) const { return u"Could not load the students: "_s + message; }

// Both requests are started before either is awaited, so they overlap. A failure of the student
// request fails the load, while a missing section list only leaves the Class column blank.
QCoro::Task<Json> StudentListScreen::fetch() {
  AppScope *scope = AppScope::of(this);
  if (!scope || !scope->session) throw std::runtime_error("Not signed in.");
  ApiClient &c = freshRead() ? scope->session->client.fresh() : scope->session->client;
  ErpApi api(c);
  auto students = api.allStudents();
  auto sections = orNothing(api.sections());
  const std::vector<StudentRecord> rows = co_await std::move(students);
  const std::optional<ErpApi::List> sectionList = co_await std::move(sections);
  // Maps a section id to its label: class name "5" and section name "A" give "5 - A".
  QHash<QString, QString> classOf;
  if (sectionList)
    for (const Json &s : *sectionList) {
      QStringList parts{fieldText(s, "class_name"), fieldText(s, "name")};
      parts.removeAll(QString()); // a section read without its class name shows no dangling " - "
      classOf.insert(fieldText(s, "id"), parts.join(u" - "_s));
    }
  Json out = Json::array();
  for (const StudentRecord &s : rows) {
    Json j = Json::object();
    j["id"] = ss(s.id);
    // Trimming removes the space left behind when there is no last name: "Asha " becomes "Asha".
    j["name"] = ss(QString(s.firstName + u' ' + s.lastName.value_or(QString())).trimmed());
    j["admission_no"] = ss(s.admissionNo);
    j["roll_no"] = ss(s.rollNo.value_or(QString()));
    // A section id that is not in the map yields an empty string, as does a student without a
    // section.
    j["class"] = ss(s.sectionId ? classOf.value(*s.sectionId) : QString());
    j["status"] = ss(s.status);
    out.push_back(j);
  }
  co_return out;
}

void StudentListScreen::present(const Json &data) {
  // Removes the rows only; clear() on the model would also drop the header labels set in the
  // constructor.
  model_->removeRows(0, model_->rowCount());
  for (const Json &r : data) {
    QList<QStandardItem *> cells;
    // The key order must match the header labels in the constructor, since cells are placed by
    // position.
    for (const char *key : {"name", "admission_no", "roll_no", "class", "status"}) {
      auto *item = new QStandardItem(fieldText(r, key));
      item->setData(fieldText(r, "id"), Qt::UserRole);
      item->setToolTip(plainToolTip(fieldText(r, key)));
      cells << item;
    }
    model_->appendRow(cells);
  }
  view_->resizeColumnsToContents();
}

int StudentListScreen::shownRows() const { return proxy_->rowCount(); }

// A row outside the shown range gives an invalid index and is ignored, and a row without an id
// opens nothing.
void StudentListScreen::viewStudent(int shownRow) {
  const QModelIndex i = proxy_->index(shownRow, 0);
  if (!i.isValid()) return;
  const QString id = i.data(Qt::UserRole).toString();
  if (!id.isEmpty()) push(this, new StudentProfileScreen(id));
}

// Header and cells are copied out of the proxy before the first suspension, so a reload or a new
// search during the export does not change what is saved.
QCoro::Task<void> StudentListScreen::exportShown() {
  QStringList header;
  for (int c = 0; c < proxy_->columnCount(); ++c) header << proxy_->headerData(c, Qt::Horizontal).toString();
  ExportRows rows;
  for (int r = 0; r < proxy_->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < proxy_->columnCount(); ++c) cells << proxy_->index(r, c).data().toString();
    rows << cells;
  }
  co_await exportCsv(this, u"students.csv"_s, header, rows);
}

// Any tool name other than "quickAdd" opens the import page. The name is taken by value because
// the coroutine can outlive the caller's string.
QCoro::Task<void> StudentListScreen::runTool(QString tool) {
  QPointer self(this);
  if (tool == u"quickAdd"_s) {
    co_await quickAddStudent(this, shownRows());
  } else {
    push(this, new ImportScreen(studentImportSpec()));
    co_return;
  }
  // The screen may have been destroyed while the sheet was open, hence the guard. The list reloads
  // after a cancelled sheet too, as quickAddStudent() returns no outcome.
  if (self) reload();
}

} // namespace kavrel::students
