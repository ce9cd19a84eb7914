/*
 * Builds a column of two tappable rows, one opening the privacy policy address and one the account
 * deletion address, both taken from AppConfig at the moment of the tap. The widget only lays the
 * rows out and names them; what a tap does lives in each row's onTap.
 */
#include "features/common/privacy_rows.h"

#include "core/session/app_config.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kavrel {

namespace {
QLabel *openIcon(QWidget *parent) {
  auto *l = new QLabel(parent);
  l->setPixmap(kvPixmap(KvIcon::openInNew, Kv::muted, 18, parent->devicePixelRatioF()));
  return l;
}
} // namespace

PrivacyRows::PrivacyRows(QWidget *parent) : QWidget(parent) {
  setObjectName(u"privacyRows"_s);
  auto *col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  // The onTap callbacks hold this guarded pointer instead of a bare `this`: once the widget is
  // gone it reads null and the tap does nothing, so openExternal is not handed a dead parent.
  QPointer<QWidget> self(this);
  policy_ = new PlatformRow({.icon = KvIcon::privacy,
                             .title = u"Privacy policy"_s,
                             .subtitle = u"What Kavrel Bot keeps about you and why"_s,
                             .trailing = openIcon(this),
                             .onTap = [self] { if (self) openExternal(self, AppConfig::privacyUrl()); }},
                            this);
  policy_->setObjectName(u"privacyPolicyRow"_s);
  deletion_ = new PlatformRow({.icon = KvIcon::personRemove,
                               .title = u"Delete my account"_s,
                               .subtitle = u"How to have your account and data deleted"_s,
                               .trailing = openIcon(this),
                               .onTap = [self] { if (self) openExternal(self, AppConfig::dataDeletionUrl()); }},
                              this);
  deletion_->setObjectName(u"deleteAccountRow"_s);
  col->addWidget(policy_);
  col->addWidget(deletion_);
}

} // namespace kavrel
