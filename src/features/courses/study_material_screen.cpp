/*
 * Lists the study material shared with a student's class or a parent's active child, narrowed by
 * category chip and search text, and saves a file on tap. fetch() leaves its rows in read_ rather
 * than in its result; present() takes them from there, and redrawList() draws those that
 * materialMatches() lets through. A chip change reads from the server again, while a search change
 * only filters the rows already held. For a family, ChildScope supplies the active child and is
 * given reload() to call.
 */
#include "features/courses/study_material_screen.h"

#include "core/academic/json_read.h"
#include "core/api/family_ops.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/platform_format.h"
#include "features/common/family_bits.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/portals/child_scope.h"
#include "features/teacher/desk_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::courses {

namespace {

struct Category {
  const char *key;
  QString chip;
};
// category_ is an index into this table and chips_ is filled in the same order. The screen starts
// on index 0, whose empty key means no filter.
const Category kCategories[] = {{"", u"All"_s}, {"note", u"Notes"_s}, {"lesson_plan", u"Lesson Plans"_s}, {"resource", u"Resources"_s}};

QString textStudyMaterial(const Json &row, const char *key) { return academic::textAt(row, key); }

// Any category other than the two named gets the resource icon. materialCategoryText() makes the
// same split, so a new category needs a branch in both.
QString iconOf(const Json &m) {
  const QString c = textStudyMaterial(m, "category");
  if (c == u"lesson_plan") return u"lecture-topics"_s;
  if (c == u"note") return u"file-text"_s;
  return u"study-document"_s;
}

} // namespace

QString fileSize(const Json &size) {
  // far past any file the school keeps, so the arithmetic below stays exact
  const double n = boundedValue(size, {NumberKind::Mark, -1e15, 1e15}).value_or(0);
  // A size that is no number arrives here as 0, and the empty result lets materialSubtitle() leave
  // the part out.
  if (n <= 0) return {};
  if (n < 1024) return QString::number(qint64(std::round(n))) + u" B"_s;
  // Whole kilobytes, halves rounded up: 1536 / 1024 = 1.5 shows as "2 KB".
  if (n < 1048576) return QString::number(qint64(std::round(n / 1024))) + u" KB"_s;
  // One decimal from here on: 1572864 / 1048576 gives "1.5 MB".
  return QString::number(n / 1048576, 'f', 1) + u" MB"_s;
}

QString materialCategoryText(const Json &m) {
  const QString c = textStudyMaterial(m, "category");
  if (c == u"lesson_plan") return u"Lesson plan"_s;
  if (c == u"note") return u"Teacher's notes"_s;
  return u"Resource"_s;
}

QString materialSubtitle(const Json &m) {
  QStringList parts{materialCategoryText(m), textStudyMaterial(m, "subject_name"), platformShortDate(textStudyMaterial(m, "created_at")),
                    textStudyMaterial(m, "file_name"), fileSize(m.is_object() ? m.value("file_size", Json()) : Json())};
  // A null QString equals an empty one, so each missing part goes and no separator is doubled: a
  // resource with only a file name and size reads "Resource · a.pdf · 2 KB".
  parts.removeAll(QString());
  return parts.join(u" · "_s);
}

bool materialMatches(const Json &m, const QString &search) {
  const QString q = search.trimmed().toLower();
  if (q.isEmpty()) return true;
  // The space keeps the end of the title from running into the file name: without it "Algebra" and
  // "basics.pdf" would match a search for "abas".
  return (textStudyMaterial(m, "title") + u' ' + textStudyMaterial(m, "file_name")).toLower().contains(q);
}

// Both arguments must outlast the request: the material is a copy held by the coroutine, and the
// widget is watched through a QPointer because it may be closed meanwhile.
QCoro::Task<void> downloadMaterial(QWidget *context, Json material) {
  QPointer<QWidget> held(context);
  Session *session = teacher::sessionOf(context);
  if (!session) co_return;
  QString failure;
  Json reply;
  try {
    reply = co_await FamilyApi(session->client).materialFile(textStudyMaterial(material, "id"));
  } catch (const ApiError &e) {
    failure = e.message;
    if (failure.isEmpty()) failure = u"Couldn't download that file — try again."_s;
  } catch (...) {
    failure = u"Couldn't download that file — try again."_s;
  }
  if (!held) co_return;
  const QString data = failure.isEmpty() ? textStudyMaterial(reply, "file_data") : QString();
  // A reply that succeeds but carries no data counts as a failure too, so an empty file is never
  // handed on.
  if (failure.isEmpty() && data.isEmpty()) failure = u"Couldn't download that file — try again."_s;
  if (!failure.isEmpty()) {
    showSnack(held, failure);
    co_return;
  }
  QString mime = textStudyMaterial(reply, "file_type");
  if (mime.isEmpty()) mime = u"application/octet-stream"_s;
  QString name = textStudyMaterial(reply, "file_name");
  // The reply's own file name wins, then the row's file name, then its title; each step runs only
  // while the name is still empty.
  for (const char *key : {"file_name", "title"})
    if (name.isEmpty()) name = textStudyMaterial(material, key);
  if (name.isEmpty()) name = u"material"_s;
  // The data goes into the URL as received, without decoding, so it has to be base64 already.
  co_await openExternal(held, u"data:"_s + mime + u";base64,"_s + data, name);
}

StudyMaterialScreen::StudyMaterialScreen(bool family, QWidget *parent) : LoadingScreen(parent), family_(family) {
  setObjectName(u"studyMaterialScreen"_s);
  setFailureSentence(u"Couldn't load the study material just now."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  if (family_) {
    scope_ = new portals::ChildScope(this, [this]() { return reload(); });
    connect(scope_, &portals::ChildScope::changed, this, [this] { redrawTop(); });
  }
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Study Material"_s, .actions = {refreshButton()}}, this));
  // the introduction, the switcher, the chips and the search stay above a failed or empty read
  auto *top = new QWidget;
  top_ = new QVBoxLayout(top);
  top_->setContentsMargins(16, 16, 16, 0);
  top_->setSpacing(10);
  setToolbar(readableBand(top, 880));
  setContent(teacher::deskScroll(column_, 880));
  // Runs last because it fills top_, which has to exist by then.
  redrawTop();
}

// True only after the children have been read; before that a missing active child just means the
// answer is not in yet.
bool StudyMaterialScreen::noChild() const { return family_ && kidsTried_ && !scope_->activeId(); }

void StudyMaterialScreen::chooseCategory(int index) {
  // Tapping the marked chip stops here, so it neither clears the list nor starts another read.
  if (index == category_ || index < 0 || index >= int(std::size(kCategories))) return;
  category_ = index;
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(i == category_);
  // the list shown belongs to the chip that is marked
  materials_.clear();
  redrawList();
  reload();
}

void StudyMaterialScreen::setSearch(const QString &t) {
  search_ = t;
  redrawList();
}

std::vector<Json> StudyMaterialScreen::shown() const {
  std::vector<Json> out;
  for (const Json &m : materials_)
    if (materialMatches(m, search_)) out.push_back(m);
  return out;
}

QCoro::Task<Json> StudyMaterialScreen::fetch() {
  QPointer self(this);
  Session *session = teacher::sessionOf(this);
  if (!session) co_return Json::object();
  // the children are read once; pulling down reads only the material again
  if (family_ && !kidsTried_) {
    co_await scope_->readKids();
    if (!self) co_return Json::object();
    // Set after the await, so a read that throws leaves it false and the next fetch asks for the
    // children again.
    kidsTried_ = true;
  }
  // Taken before the request, since the user may tap another chip while it runs; present()
  // compares this copy with the current category_.
  const int category = category_;
  const QString key = QString::fromLatin1(kCategories[category].key);
  const std::optional<QString> cat = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
  std::optional<QString> child;
  std::vector<Json> rows;
  FamilyApi api(teacher::readClient(*session, readOnce_));
  if (family_) {
    child = scope_->activeId();
    // no child known: nothing to ask for
    if (child && !child->isEmpty()) rows = co_await api.childMaterials(*child, cat);
  } else {
    rows = co_await api.myMaterials(cat);
  }
  if (self) self->read_ = Read{child, category, std::move(rows)};
  co_return Json::object();
}

void StudyMaterialScreen::present(const Json &) {
  // Emptying read_ means a reply is applied once at most. For example, rows read for chip 1 and
  // presented while chip 3 is marked leave materials_ as it was.
  std::optional<Read> read = std::exchange(read_, std::nullopt);
  // a reply for another chip or another child is dropped
  if (read && read->category == category_ && (!family_ || read->child == scope_->activeId())) materials_ = std::move(read->rows);
  redrawList();
}

void StudyMaterialScreen::redrawTop() {
  teacher::clearColumn(top_);
  // These pointers belong to the widgets just cleared, and chooseCategory() would otherwise go on
  // using them.
  chips_.clear();
  QWidget *host = top_->parentWidget();
  QPointer self(this);
  top_->addWidget(teacher::deskText(family_ ? u"Lesson plans and resources your child's teachers have shared."_s
                                            : u"Lesson plans and resources your teachers have shared with your class."_s,
                                    14, 500, Kv::secondary, host));
  if (family_ && scope_->kidsLoaded() && !scope_->kids().empty()) top_->addWidget(scope_->childSwitcher(host));
  auto *chips = new QWidget(host);
  auto *flow = new FlowLayout(chips, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < int(std::size(kCategories)); ++i) {
    auto *chip = new QPushButton(kCategories[i].chip, chips);
    chip->setObjectName(u"categoryChip"_s);
    chip->setProperty("kind", u"chip"_s);
    chip->setCheckable(true);
    chip->setChecked(i == category_);
    connect(chip, &QPushButton::clicked, this, [self, i, chip] {
      // A click on a checkable button that is already checked unchecks it, and chooseCategory()
      // returns early for the same index, so the mark is put back here.
      chip->setChecked(true);
      if (self) self->chooseCategory(i);
    });
    flow->addWidget(chip);
    chips_ << chip;
  }
  top_->addWidget(chips);
  auto *search = new PlatformSearch(u"Search material…"_s, [self](QString t) {
    if (self) self->setSearch(t);
  }, host);
  search->setObjectName(u"materialSearch"_s);
  search->setAccessibleName(u"Search material"_s);
  {
    // The band is rebuilt when the child changes, and the typed search has to survive that.
    // Blocking signals keeps restoring it from counting as typing.
    const QSignalBlocker block(search);
    search->setText(search_);
  }
  top_->addWidget(search);
}

void StudyMaterialScreen::redrawList() {
  teacher::clearColumn(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  // Checked before the rows, because without a child the list is empty as well and would claim
  // that nothing was shared.
  if (noChild()) {
    showEmpty({.text = u"Ask the school office to link your child"_s, .title = u"No child is linked to your account yet"_s,
               .icon = KvIcon::users});
    return;
  }
  const std::vector<Json> rows = shown();
  if (rows.empty()) {
    if (search_.isEmpty()) showEmpty({.text = u"Material your teachers share shows here"_s, .title = u"Nothing shared yet"_s});
    else showEmpty({.text = QString(), .title = u"Nothing matches that search"_s});
    return;
  }
  showContent();
  for (const Json &m : rows) {
    QString title = textStudyMaterial(m, "title");
    if (title.isEmpty()) title = textStudyMaterial(m, "file_name");
    if (title.isEmpty()) title = u"Material"_s;
    auto *download = new QToolButton;
    download->setObjectName(u"download"_s);
    download->setIcon(kvKeyIcon(u"download"_s, QColor::fromRgba(Kv::brand)));
    download->setToolTip(u"Download"_s);
    download->setAccessibleName(u"Download "_s + title);
    download->setAutoRaise(true);
    // Shared by the button and the row's tap. It holds its own copy of the material, as materials_
    // may be replaced while the row is still there.
    const auto save = [self, m] {
      if (self) downloadMaterial(self, m);
    };
    connect(download, &QToolButton::clicked, this, save);
    auto *row = new PlatformRow({.title = title, .subtitle = materialSubtitle(m), .trailing = download, .onTap = save,
                                 .leading = new PlatformIconBox(iconOf(m), 40)},
                                host);
    row->setObjectName(u"materialRow"_s);
    column_->addWidget(row);
  }
  column_->addStretch(1);
}

} // namespace kavrel::courses
