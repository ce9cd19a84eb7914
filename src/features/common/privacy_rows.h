#pragma once
// The two rows at the end of the account pages: the privacy policy and account deletion.
#include <QWidget>

namespace kavrel {

class PlatformRow;

class PrivacyRows : public QWidget {
  Q_OBJECT
public:
  explicit PrivacyRows(QWidget *parent = nullptr);
  PlatformRow *policyRow() const { return policy_; }
  PlatformRow *deletionRow() const { return deletion_; }

private:
  PlatformRow *policy_;
  PlatformRow *deletion_;
};

} // namespace kavrel
