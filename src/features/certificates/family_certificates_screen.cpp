/*
 * Lists a family's certificates and lets a parent ask for a new one. A load reads from one of two
 * sources, chosen by `mine_`, and stages the result in `read_`; present() then moves it into
 * `rows_` and `children_` and rebuilds the widgets from them. The request sheet works on its own
 * copy of `children_` and closes with true once its write has succeeded, upon which the screen
 * reloads. After a wait a QPointer is tested before members are touched, since the widget may be
 * gone by then.
 */
#include "features/certificates/family_certificates_screen.h"

#include "core/academic/certificates.h"
#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "core/values/platform_format.h"
#include "features/certificates/certificate_register.h"
#include "features/certificates/certificates_kit.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_writes.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"
#include "features/portals/parent_data.h"
#include "platform/dialog_wait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

bool issued(const Json &row) { return certificateIssued(row); }

// Any other status, an empty one included, gets the neutral tone.
KvTone statusTone(const Json &row) {
  const QString s = fieldText(row, "status");
  if (s == u"issued" || s == u"verified") return KvTone::ok;
  if (s == u"pending") return KvTone::warn;
  return KvTone::neutral;
}

} // namespace

QString familyCertificateSubtitle(const Json &row) {
  QStringList parts;
  for (const char *key : {"student_name", "certificate_no"})
    if (const QString t = fieldText(row, key); !t.isEmpty()) parts << t;
  // The request date steps in just where `issued_date` is empty. An issue date that cannot be
  // formatted leaves the line without a date, so a row with a name, no number and such a date
  // shows the name alone.
  QString when = fieldText(row, "issued_date");
  if (when.isEmpty()) when = fieldText(row, "request_date");
  if (!when.isEmpty())
    if (const QString d = platformShortDate(when); !d.isEmpty()) parts << d;
  return parts.join(u" · "_s);
}

// A transfer certificate is not among them, in line with the sheet's own text that it is arranged
// with the school.
QStringList requestableCertificateKinds() {
  return {u"bonafide"_s, u"character"_s, u"study"_s, u"fee"_s, u"attendance"_s, u"conduct"_s};
}

// ---- the request sheet -----------------------------------------------------------------------

CertificateRequestSheet::CertificateRequestSheet(QList<ChildEntry> children, QWidget *parent)
    : BottomSheet(parent), children_(std::move(children)) {
  setObjectName(u"certificateRequestSheet"_s);
  setAccessibleName(u"Request a certificate"_s);
  // Set before any picker exists: with one child no picker is shown and this stays the answer,
  // with several it matches the item the combo preselects. With no child it stays empty and send()
  // ends without a request.
  if (!children_.isEmpty()) child_ = children_.first().id;
  auto *col = new QVBoxLayout(body());
  col->setContentsMargins(20, 12, 20, 16);
  col->setSpacing(10);
  col->addWidget(plainLine(u"Request a certificate"_s, body(), Kv::ink, 17, 700));
  col->addWidget(plainLine(u"The office issues it, or tells you why not. A transfer certificate is arranged with the school."_s,
                           body(), Kv::secondary, 13, 400));
  if (children_.size() >= 2) {
    auto *child = new QComboBox(body());
    child->setObjectName(u"requestChild"_s);
    for (const ChildEntry &c : children_) child->addItem(c.name, c.id);
    // `activated` fires for the user's choices and not while the items are added, so the first
    // child set above holds until a real choice.
    connect(child, &QComboBox::activated, this, [this, child](int i) {
      if (i >= 0) child_ = child->itemData(i).toString();
    });
    col->addWidget(new FieldLabel(u"Child"_s, child, body()));
  }
  kind_ = new QComboBox(body());
  kind_->setObjectName(u"requestKind"_s);
  // The heading is what the user reads; the kind itself is the item's data, which send() passes
  // on.
  for (const QString &k : requestableCertificateKinds()) kind_->addItem(certificateHeading(k), k);
  col->addWidget(new FieldLabel(u"Certificate"_s, kind_, body()));
  purpose_ = new QLineEdit(body());
  purpose_->setObjectName(u"requestPurpose"_s);
  purpose_->setPlaceholderText(u"e.g. Opening a bank account"_s);
  limitLength(purpose_, 200);
  col->addWidget(new FieldLabel(u"What it is for"_s, purpose_, body()));
  auto *counter = plainLine(u"0/200"_s, body(), Kv::muted, 12, 400);
  counter->setAlignment(Qt::AlignRight);
  col->addWidget(counter);
  // The label is also the context of the connection, so the connection ends with it.
  connect(purpose_, &QLineEdit::textChanged, counter,
          [counter](const QString &t) { counter->setText(QString::number(t.size()) + u"/200"_s); });
  error_ = plainLine(QString(), body(), Kv::danger, 13, 400);
  error_->setObjectName(u"requestError"_s);
  error_->hide();
  col->addWidget(error_);
  button_ = new QPushButton(u"Send request"_s, body());
  button_->setObjectName(u"sendRequest"_s);
  button_->setProperty("kind", u"filled"_s);
  button_->setDefault(true);
  col->addWidget(button_);
  connect(button_, &QPushButton::clicked, this, [this] { send(); });
  // Button and Return key share one entry, whose `sending_` flag turns away a second call while
  // the first is under way.
  connect(purpose_, &QLineEdit::returnPressed, this, [this] { send(); });
  purpose_->setFocus();
}

// Checks the entries, writes, then either closes the sheet with true or shows the reason and
// leaves the sheet open, with the entries as they were, for another try.
QCoro::Task<void> CertificateRequestSheet::send() {
  if (sending_) co_return;
  const QString purpose = purpose_->text().trimmed();
  // Measured after trimming, so two letters between blanks count as 2 and are refused. The trimmed
  // text is also what gets sent.
  if (purpose.size() < 3) {
    error_->setText(u"Say briefly what the certificate is for."_s);
    error_->show();
    co_return;
  }
  KavrelApi *api = certificatesApiOf(this);
  if (!api || child_.isEmpty()) co_return;
  QPointer self(this);
  // Set before the first suspension, since the user can press again as soon as the coroutine
  // waits.
  sending_ = true;
  button_->setEnabled(false);
  button_->setText(u"…"_s);
  error_->hide();
  QString failure;
  try {
    // `writes` is a local of the coroutine and so lives on in its frame while the call is awaited.
    ErpApi writes(once(this, api->client));
    co_await writes.requestChildCertificate(child_, kind_->currentData().toString(), purpose);
  } catch (const ApiError &e) {
    // This message is shown as it came; any other standard exception gets the fixed sentence
    // below.
    failure = e.message;
  } catch (const std::exception &) {
    failure = u"Couldn't send the request."_s;
  }
  // The sheet may have been closed and deleted during the wait, so this test comes before the
  // first use of a member.
  if (!self) co_return;
  sending_ = false;
  button_->setEnabled(true);
  button_->setText(u"Send request"_s);
  if (failure.isEmpty()) {
    finishWith(true);
    co_return;
  }
  error_->setText(failure);
  error_->show();
}

// ---- the screen ------------------------------------------------------------------------------

FamilyCertificatesScreen::FamilyCertificatesScreen(bool mine, QWidget *parent) : LoadingScreen(parent), mine_(mine) {
  setObjectName(u"familyCertificatesScreen"_s);
  setFailureSentence(u"Couldn't load certificates."_s);
  setRetry(u"Pull down to try again"_s, RetryShape::line);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Certificates"_s, .actions = {refreshButton()}}, this));
  auto *top = new QWidget;
  top_ = new QVBoxLayout(top);
  top_->setContentsMargins(16, 16, 16, 4);
  top_->setSpacing(10);
  auto *list = new QWidget;
  column_ = new QVBoxLayout(list);
  column_->setContentsMargins(16, 8, 16, 16);
  column_->setSpacing(8);
  setContent(listPageContent(this, top, list, 880));
  // The first drawing, before any load: `children_` is still empty, so there is no request button
  // until present() draws the top again.
  redrawTop();
}

void FamilyCertificatesScreen::redrawTop() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  auto *intro = plainLine(mine_ ? u"View and print the certificates the school has issued you."_s
                                : u"View and print certificates issued to your children, or ask the office for one."_s,
                          host, Kv::secondary, 14, 400);
  intro->setObjectName(u"certificatesIntro"_s);
  top_->addWidget(intro);
  // A request has to name a child, so the button waits for the children to be loaded. The
  // student's own view does not have it.
  if (!mine_ && !children_.isEmpty()) {
    auto *ask = new QPushButton(kvKeyIcon(u"plus"_s, kvColor(Kv::brand)), u"Request a certificate"_s, host);
    ask->setObjectName(u"requestCertificate"_s);
    ask->setProperty("kind", u"outlined"_s);
    QPointer self(this);
    connect(ask, &QPushButton::clicked, this, [self] {
      if (self) self->request();
    });
    top_->addWidget(ask, 0, Qt::AlignLeft);
  }
}

// The result reaches present() through `read_`; the Json returned is an empty object that
// present() ignores. An exception leaves `read_` untouched.
QCoro::Task<Json> FamilyCertificatesScreen::fetch() {
  QPointer self(this);
  KavrelApi *api = certificatesApiOf(this);
  if (!api) throw std::runtime_error("not signed in");
  Read read;
  if (mine_) {
    // A student's list keeps the issued rows alone, whereas a parent's keeps the other statuses
    // too, so that a pending request can be seen.
    const std::vector<Json> rows = co_await api->erp.myCertificates();
    for (const Json &r : rows)
      if (issued(r)) read.rows.push_back(r);
  } else {
    const std::vector<portals::ChildInfo> kids = co_await portals::loadChildren(*api);
    std::vector<QCoro::Task<std::vector<Json>>> reads;
    // A QCoro task starts running when it is called, so the reads of all the children are under
    // way together before the first is awaited.
    for (const portals::ChildInfo &k : kids) reads.push_back(api->erp.childCertificates(k.id(), true));
    // every read is awaited, so none is left running; the first failure fails the load
    std::vector<std::vector<Json>> lists(kids.size());
    std::exception_ptr failure;
    for (size_t i = 0; i < kids.size(); ++i) {
      try {
        lists[i] = co_await std::move(reads[i]);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
    for (size_t i = 0; i < kids.size(); ++i) {
      for (Json &r : lists[i]) {
        if (!r.is_object()) continue;
        // Fills gaps and leaves a value the row already has. The subtitle reads the name and the
        // opening of a certificate needs the id; after the merge nothing else tells whose row it
        // is.
        if (!r.contains("student_name")) r["student_name"] = ss(kids[i].name());
        if (!r.contains("student_id")) r["student_id"] = ss(kids[i].id());
        read.rows.push_back(std::move(r));
      }
      // Added even when the child has no certificates, so that a first one can be requested.
      read.children.append(ChildEntry{kids[i].id(), kids[i].name()});
    }
  }
  if (self) self->read_ = std::move(read);
  co_return Json::object();
}

void FamilyCertificatesScreen::present(const Json &) {
  // Emptying `read_` makes each result count once; when there is no new one, the rows already held
  // are drawn again.
  if (std::optional<Read> read = std::exchange(read_, std::nullopt)) {
    rows_ = std::move(read->rows);
    children_ = std::move(read->children);
  }
  // Comes after `children_` is replaced, because the request button depends on it.
  redrawTop();
  clearLayout(column_);
  if (rows_.empty()) {
    showEmpty({.text = mine_ ? u"Certificates the school issues you appear here"_s
                             : u"Certificates issued to your children appear here"_s,
               .title = u"No certificates yet"_s,
               .icon = KvIcon::award});
    return;
  }
  QWidget *host = column_->parentWidget();
  QPointer self(this);
  for (const Json &row : rows_) {
    const QString kind = fieldText(row, "cert_type");
    auto *chip = new KvChip(familyCertificateStatus(row), statusTone(row), host);
    // Stays empty for a row that is not issued, so a pending request has nothing to open.
    std::function<void()> open;
    if (issued(row))
      open = [self, row] {
        if (!self) return;
        KavrelApi *api = certificatesApiOf(self);
        if (!api) return;
        // The parent's way needs the student's id, which fetch() has put into rows that came
        // without one.
        if (self->mine_) viewMyCertificate(self, *api, row);
        else viewFamilyCertificate(self, *api, fieldText(row, "student_id"), row);
      };
    auto *line = new PlatformRow({.icon = std::nullopt,
                                  .title = certificateHeading(kind),
                                  .subtitle = familyCertificateSubtitle(row),
                                  .trailing = chip,
                                  .onTap = open,
                                  .leading = new PlatformIconBox(u"certificate"_s, 40, host)},
                                 host);
    line->setObjectName(u"certificateRow"_s);
    column_->addWidget(line);
  }
  column_->addStretch(1);
}

QCoro::Task<void> FamilyCertificatesScreen::request() {
  QPointer self(this);
  // Held by a QPointer because the sheet belongs to the window and can be destroyed with it during
  // the wait.
  QPointer<CertificateRequestSheet> sheet = new CertificateRequestSheet(children_, window());
  const int answer = co_await openAndWait(sheet);
  // The value is read before the sheet is handed to deleteLater(). A sheet that was dismissed or
  // has vanished counts as not sent.
  const bool sent = sheet && answer == QDialog::Accepted && sheet->value();
  if (sheet) sheet->deleteLater();
  if (!self || !sent) co_return;
  showSnackFor(self, u"Request sent. The office will issue it or tell you why not."_s, 4000);
  co_await reload();
}

} // namespace kavrel
