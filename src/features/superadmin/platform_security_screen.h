#pragma once
// The platform's audit log: what administrators did and every sign-in, with figures, a search
// and an export of the whole trail as CSV.
#include "core/values/json.h"

#include <QWidget>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PlatformSearch;
} // namespace kavrel

namespace kavrel::superadmin {

class PlatformSecurityScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformSecurityScreen(QWidget *parent = nullptr);
  QCoro::Task<void> load();
  // Reads every page past the cache and hands the CSV to the share sheet.
  QCoro::Task<void> exportLog();
  bool busy() const;
  bool exporting() const { return exporting_; }
  LoadingPanel *panel() const { return panel_; }
  PlatformSearch *search() const { return search_; }
  QToolButton *exportButton() const { return export_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<Json> fetch();
  void present(const Json &data);
  void showFigures();
  void showRows();
  void refreshExport();

  bool started_ = false;
  bool loaded_ = false;
  bool exporting_ = false;
  bool reading_ = false;
  std::vector<Json> events_;
  QString query_;
  LoadingPanel *panel_;
  QVBoxLayout *figures_;
  PlatformSearch *search_;
  QToolButton *export_;
  QVBoxLayout *column_;
};

} // namespace kavrel::superadmin
