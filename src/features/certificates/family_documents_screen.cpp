/*
 * Shows one child's certificates and filed documents as a single list, merged, filtered, sorted
 * and searched by familyEntries(). fetch() stages both lists in `read_` together with the child's
 * id, and present() takes them over if that child is still the active one. A load redraws the
 * controls and the list, while a new filter or search text redraws the list alone. Printing,
 * saving and opening start from taps; the progress and failure of the first two are kept in
 * `running_` and `failedId_`, from which the cards are rebuilt.
 */
#include "features/certificates/family_documents_screen.h"

#include "core/academic/certificates.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/certificates/certificate_register.h"
#include "features/certificates/certificates_kit.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/family_bits.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/portals/child_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

QString orText(const QString &a, const QString &b) { return a.isEmpty() ? b : a; }

// Empty parts are left out along with their separator: an undated file labelled "Medical" gives
// "On file · Medical".
QString entryLine(const FamilyEntry &e) {
  QStringList parts{e.kind};
  if (!e.date.isEmpty())
    if (const QString d = platformShortDate(e.date); !d.isEmpty()) parts << d;
  if (!e.sub.isEmpty()) parts << e.sub;
  return parts.join(u" · "_s);
}

} // namespace

std::vector<FamilyEntry> familyEntries(const std::vector<Json> &certificates, const std::vector<Json> &documents,
                                       int filter, const QString &search) {
  // The braces below fill FamilyEntry in its declared order: date, kind, row, sub, title. Four of
  // these are strings, so a changed order of the fields would still compile and put the texts in
  // the wrong places.
  std::vector<FamilyEntry> all;
  // Filter 0 passes both tests, 1 passes this one and 2 the next.
  if (filter != 2)
    for (const Json &c : certificates)
      all.push_back({orText(fieldText(c, "issued_date"), fieldText(c, "request_date")), u"Certificate"_s, c,
                     fieldText(c, "certificate_no"), certificateHeading(fieldText(c, "cert_type"))});
  if (filter != 1)
    for (const Json &d : documents)
      all.push_back({fieldText(d, "uploaded_at"), u"On file"_s, d, fieldText(d, "type_label"),
                     orText(fieldText(d, "title"), u"Document"_s)});
  // Dates are compared as text, which is time order for ISO dates: "2025-03-10" comes before
  // "2025-03-09". An empty date is smaller than any other and so ends last. The sort is stable, so
  // on equal dates certificates stay ahead of files and each group keeps its incoming order.
  std::stable_sort(all.begin(), all.end(), [](const FamilyEntry &a, const FamilyEntry &b) { return a.date > b.date; });
  const QString wanted = search.trimmed().toLower();
  if (wanted.isEmpty()) return all;
  std::vector<FamilyEntry> out;
  // Title and `sub` are joined by a blank, so a search can run across both: "proof id" finds the
  // title "Birth proof" with the sub "Identity". Both sides are in lower case.
  for (FamilyEntry &e : all)
    if ((e.title + u" "_s + e.sub).toLower().contains(wanted)) out.push_back(std::move(e));
  return out;
}

// Content that is a web address is used as it stands; other content is taken as base64 and
// wrapped, so "QUJD" of type image/png becomes "data:image/png;base64,QUJD". The name falls back
// from the file's own to the row's title and then to "document".
std::optional<DocumentTarget> documentTarget(const Json &file, const Json &row) {
  const QString data = fieldText(file, "file_data");
  if (data.isEmpty()) return std::nullopt;
  const QString mime = orText(fieldText(file, "file_type"), u"application/octet-stream"_s);
  const QString address = data.startsWith(u"http"_s) ? data : u"data:"_s + mime + u";base64,"_s + data;
  return DocumentTarget{address, orText(fieldText(file, "file_name"), orText(fieldText(row, "title"), u"document"_s))};
}

FamilyDocumentsScreen::FamilyDocumentsScreen(QWidget *parent) : LoadingScreen(parent) {
  setObjectName(u"familyDocumentsScreen"_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  // Has to exist before redrawTop() runs below, which asks it for the children.
  scope_ = new portals::ChildScope(this, [this]() { return onChildChanged(); });
  connect(scope_, &portals::ChildScope::changed, this, [this] { redrawTop(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Documents"_s, .actions = {refreshButton()}}, this));
  auto *top = new QWidget;
  top_ = new QVBoxLayout(top);
  top_->setContentsMargins(16, 16, 16, 0);
  top_->setSpacing(8);
  auto *page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 8, 16, 16);
  column_->setSpacing(8);
  setContent(listPageContent(this, top, page, 880));
  redrawTop();
}

QCoro::Task<void> FamilyDocumentsScreen::onChildChanged() {
  // fetch() hands this flag to childForLoad(); while it is set, a change of child starts no reload
  // of its own.
  if (readingKids_) co_return;
  // the lists always belong to the child the switcher shows
  certificates_.clear();
  documents_.clear();
  // With the lists emptied first, a load that fails leaves no papers of the former child to draw.
  co_await reload();
}

QCoro::Task<Json> FamilyDocumentsScreen::fetch() {
  QPointer self(this);
  const std::optional<QString> child = co_await scope_->childForLoad(readingKids_, kidsFailed_);
  // Without a child there is nothing to read: `read_` stays unset and present() goes by what
  // `scope_` knows.
  if (!child) co_return Json::object();
  KavrelApi *api = certificatesApiOf(this);
  if (!api) throw std::runtime_error("not signed in");
  // Both reads start here, before either is awaited, so they run side by side.
  auto certificates = api->erp.childCertificates(*child);
  auto documents = api->family.childDocuments(*child);
  std::exception_ptr failure;
  // The child's id travels with the lists, because another child may be chosen while the reads are
  // under way.
  Read read{*child, {}, {}};
  try {
    read.certificates = co_await std::move(certificates);
  } catch (...) {
    failure = std::current_exception();
  }
  // A separate try, so that this read is awaited even when the first has failed. The earlier
  // failure is the one kept.
  try {
    read.documents = co_await std::move(documents);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  // One failed read fails the whole load, so a list that lacks its certificates or its files is
  // not passed off as complete.
  if (failure) std::rethrow_exception(failure);
  if (self) self->read_ = std::move(read);
  co_return Json::object();
}

// Ignores the message it is given and tells apart two cases: the children could not be loaded, or
// their papers could not.
QString FamilyDocumentsScreen::failureText(const QString &) const {
  return kidsFailed_ ? portals::ChildScope::loadFailure : u"Couldn't load documents."_s;
}

void FamilyDocumentsScreen::present(const Json &) {
  // Taken out before the early return below, so a result left unused cannot turn up in a later
  // call.
  std::optional<Read> read = std::exchange(read_, std::nullopt);
  // kidsLoaded() comes first because an empty list before the children are loaded does not mean
  // that none is linked.
  if (scope_->kidsLoaded() && scope_->kids().empty()) {
    showEmpty({.text = u"No child is linked to your account yet"_s, .icon = KvIcon::users});
    return;
  }
  // a reply for a child no longer shown is dropped
  if (read && scope_->activeId() == read->child) {
    certificates_ = std::move(read->certificates);
    documents_ = std::move(read->documents);
  }
  // Also reached without a new result or after one was dropped; the lists then stay as they are.
  redraw();
}

void FamilyDocumentsScreen::setFilter(int filter) {
  filter_ = filter;
  redrawList();
}

void FamilyDocumentsScreen::setSearch(const QString &text) {
  search_ = text;
  // Just the rows are redrawn. redraw() would replace the search field itself, and the typing
  // focus with it.
  redrawList();
}

void FamilyDocumentsScreen::redrawTop() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  auto *intro = plainLine(u"Certificates the school has issued, and the documents you have given the school. Study "
                          u"material is under Learning."_s,
                          host, Kv::secondary, 14, 400);
  intro->setObjectName(u"documentsIntro"_s);
  top_->addWidget(intro);
  // With a single child there is nothing to switch between.
  if (scope_->kidsLoaded() && scope_->kids().size() >= 2) top_->addWidget(scope_->childSwitcher(host));
}

void FamilyDocumentsScreen::redraw() {
  clearLayout(column_);
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  // The counts are of the full lists, whatever the filter or search: 3 certificates and 2 files
  // give "All 5", "Certificates 3" and "On file 2".
  const int certs = int(certificates_.size()), docs = int(documents_.size());
  auto *segments = new PlatformSegments({u"All "_s + QString::number(certs + docs), u"Certificates "_s + QString::number(certs),
                                         u"On file "_s + QString::number(docs)},
                                        filter_, [self](int i) {
                                          if (self) self->setFilter(i);
                                        },
                                        host);
  segments->setObjectName(u"documentsFilter"_s);
  segments->setAccessibleName(u"Show"_s);
  column_->addWidget(segments);
  auto *search = new PlatformSearch(u"Search documents…"_s, [self](QString t) {
    if (self) self->setSearch(t);
  }, host);
  search->setObjectName(u"documentsSearch"_s);
  search->setAccessibleName(u"Search documents"_s);
  {
    // Putting the kept text back must not pass for typing: that would run redrawList() while
    // `list_` still names the former layout, which is replaced just below.
    const QSignalBlocker block(search);
    search->setText(search_);
  }
  column_->addWidget(search);
  // The rows get a widget of their own, so that redrawList() can clear them and leave the segments
  // and the search field in place.
  auto *list = new QWidget(host);
  list_ = new QVBoxLayout(list);
  list_->setContentsMargins(0, 4, 0, 0);
  list_->setSpacing(8);
  column_->addWidget(list);
  column_->addStretch(1);
  redrawList();
}

void FamilyDocumentsScreen::redrawList() {
  // Null until the first redraw(). A filter or search set earlier is still kept in its member and
  // applies once the list is built.
  if (!list_) return;
  clearLayout(list_);
  QWidget *host = list_->parentWidget();
  const std::vector<FamilyEntry> entries = shown();
  if (entries.empty()) {
    auto *none = new Note(u"Nothing here yet"_s, KvIcon::layers, host);
    none->setObjectName(u"documentsNothing"_s);
    list_->addWidget(none);
    return;
  }
  QPointer self(this);
  for (const FamilyEntry &e : entries) {
    if (e.certificate()) {
      list_->addWidget(certificateCard(e, host));
      continue;
    }
    auto *get = new QLabel(host);
    get->setPixmap(kvKeyIcon(u"download"_s, kvColor(Kv::brand)).pixmap(20, 20));
    // `entries` ends with this method, so the tap handler needs its own copy of the row.
    const Json row = e.row;
    auto *line = new PlatformRow({.icon = std::nullopt,
                                  .title = e.title,
                                  .subtitle = entryLine(e),
                                  .trailing = get,
                                  .onTap = [self, row] {
                                    if (self) self->openOnFile(row);
                                  },
                                  .leading = new PlatformIconBox(u"file-text"_s, 40, host)},
                                 host);
    line->setObjectName(u"documentRow"_s);
    list_->addWidget(line);
  }
}

// Holds no state of its own: whether it is busy or has failed is read from `running_` and
// `failedId_` by the certificate's id, so a change shows after redrawList().
QWidget *FamilyDocumentsScreen::certificateCard(const FamilyEntry &e, QWidget *host) {
  auto *inner = new QWidget;
  auto *col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto *head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new PlatformIconBox(u"certificate"_s, 44, inner), 0, Qt::AlignTop);
  auto *text = new QVBoxLayout;
  text->setSpacing(2);
  auto *title = new ClampText(e.title, 1, inner);
  title->setObjectName(u"certificateTitle"_s);
  title->setStyleSheet(u"color: %1; font-size: 15px; font-weight: 700;"_s.arg(kvCss(Kv::ink)));
  text->addWidget(title);
  auto *sub = new ClampText(entryLine(e), 1, inner);
  sub->setObjectName(u"certificateLine"_s);
  sub->setStyleSheet(u"color: %1; font-size: 12px;"_s.arg(kvCss(Kv::muted)));
  text->addWidget(sub);
  head->addLayout(text, 1);
  const bool done = certificateIssued(e.row);
  head->addWidget(new KvChip(platformTitleCase(fieldText(e.row, "status")), done ? KvTone::ok : KvTone::neutral, inner), 0,
                  Qt::AlignTop);
  col->addLayout(head);
  const QString id = fieldText(e.row, "id");
  if (done) {
    QPointer self(this);
    const Json row = e.row;
    auto *buttonBox = new QWidget(inner);
    auto *buttons = new FlowLayout(buttonBox, 8);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto button = [buttonBox, buttons](const QString &name, const QString &label, const QString &icon) {
      auto *b = new QPushButton(kvKeyIcon(icon, kvColor(Kv::brand)), label, buttonBox);
      b->setObjectName(name);
      b->setProperty("kind", u"outlined"_s);
      buttons->addWidget(b);
      return b;
    };
    QPushButton *view = button(u"certificateView"_s, u"View"_s, u"eye"_s);
    QPushButton *save = button(u"certificateSave"_s, u"Download"_s, u"download"_s);
    QPushButton *print = button(u"certificatePrintPdf"_s, u"Print / PDF"_s, u"file-text"_s);
    col->addWidget(buttonBox);
    // The handler checks this again, since the active child can change after the card is drawn.
    view->setEnabled(scope_->activeId().has_value());
    // With `running_` at {"17", "print"}, the card of certificate 17 has Download and Print / PDF
    // disabled and "…" on the latter, while View stays usable.
    const bool busyHere = running_ && running_->first == id;
    save->setEnabled(!busyHere);
    print->setEnabled(!busyHere);
    if (busyHere) (running_->second == u"print" ? print : save)->setText(u"…"_s);
    connect(view, &QPushButton::clicked, this, [self, row] {
      if (!self || !self->scope_->activeId()) return;
      if (KavrelApi *api = certificatesApiOf(self)) viewFamilyCertificate(self, *api, *self->scope_->activeId(), row);
    });
    connect(save, &QPushButton::clicked, this, [self, row] {
      if (self) self->certAction(row, u"download"_s);
    });
    connect(print, &QPushButton::clicked, this, [self, row] {
      if (self) self->certAction(row, u"print"_s);
    });
  } else {
    col->addWidget(plainLine(u"Available once issued"_s, inner, Kv::muted, 12, 400));
  }
  // Stays through redraws until the next certAction() clears it, whichever certificate that one is
  // for.
  if (failedId_ && *failedId_ == id) {
    auto *failed = plainLine(u"Couldn't get the document — try again."_s, inner, Kv::danger, 12, 500);
    failed->setObjectName(u"certificateFailed"_s);
    col->addWidget(failed);
  }
  auto *card = new KvCard(inner, {}, {14, 14, 14, 14}, host);
  card->setObjectName(u"certificateCard"_s);
  return card;
}

// `row` and `action` are taken by value because redrawList() below discards the button whose click
// handler holds the row, and both are needed after that.
QCoro::Task<void> FamilyDocumentsScreen::certAction(Json row, QString action) {
  const std::optional<QString> child = scope_->activeId();
  KavrelApi *api = certificatesApiOf(this);
  if (!child || !api) co_return;
  QPointer self(this);
  const QString id = fieldText(row, "id");
  // Set before the redraw, which reads it to disable the buttons; a failure line from an earlier
  // try goes in the same step.
  running_ = std::pair{id, action};
  failedId_.reset();
  redrawList();
  // Any action other than "print" saves the certificate.
  QCoro::Task<bool> run = action == u"print" ? printFamilyCertificate(this, *api, *child, row)
                                              : saveFamilyCertificate(this, *api, *child, row);
  const bool ok = co_await std::move(run);
  if (!self) co_return;
  // Both members are settled before the redraw, so the card goes straight from busy to its final
  // look.
  running_.reset();
  if (!ok) failedId_ = id;
  redrawList();
}

QCoro::Task<void> FamilyDocumentsScreen::openOnFile(Json row) {
  const std::optional<QString> child = scope_->activeId();
  KavrelApi *api = certificatesApiOf(this);
  if (!child || !api) co_return;
  QPointer self(this);
  std::optional<DocumentTarget> target;
  // Serves two cases: an exception that is not an ApiError, and a reply without content, for which
  // documentTarget() gives nothing.
  QString failure = u"Couldn't download that file — try again."_s;
  try {
    // The content is fetched on the tap, by the row's id; the row itself adds just its title as a
    // fallback name.
    auto read = api->family.childDocumentFile(*child, fieldText(row, "id"));
    const Json file = co_await std::move(read);
    target = documentTarget(file, row);
  } catch (const ApiError &e) {
    failure = e.message;
  } catch (const std::exception &) {
  }
  if (!self) co_return;
  // Reached by a failed read and by an empty file alike, as `target` is unset in both.
  if (!target) {
    showSnack(self, failure);
    co_return;
  }
  co_await openExternal(self, target->address, target->fileName);
}

} // namespace kavrel
