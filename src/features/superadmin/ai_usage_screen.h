#pragma once
// How the AI of the whole service was used over a period, as the gateway measured it: totals,
// tokens per day, who used it and on what, and the latest calls; narrowed to one school on a tap.
#include "core/values/json.h"

#include <QDate>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::superadmin {

// One bar per day on a common baseline, 140 points at the busiest day, 2% at the least.
class UsageDailyBars : public QWidget {
  Q_OBJECT
public:
  explicit UsageDailyBars(std::vector<Json> rows, QWidget *parent = nullptr);
  // Each bar's height in points.
  std::vector<double> heights() const;
  QString tipAt(int index) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;
  bool event(QEvent *e) override;

private:
  std::vector<Json> rows_;
  double scale_;
};

class AiUsageScreen : public QWidget {
  Q_OBJECT
public:
  explicit AiUsageScreen(QWidget *parent = nullptr);
  QCoro::Task<void> load(bool fresh = false);
  QCoro::Task<void> pickStart();
  QCoro::Task<void> pickEnd();
  void setSchool(std::optional<std::pair<QString, QString>> school);

  bool busy() const;
  LoadingPanel *panel() const { return panel_; }
  QDate start() const { return start_; }
  QDate end() const { return end_; }
  const std::optional<std::pair<QString, QString>> &school() const { return school_; }

protected:
  void showEvent(QShowEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  QCoro::Task<Json> fetch();
  void present(const Json &data);
  void drawFilters();
  void drawCalls();
  QWidget *breakdown(const QString &title, const char *key, int kind);

  bool started_ = false;
  bool fresh_ = false;
  QDate start_, end_;
  std::optional<std::pair<QString, QString>> school_;
  std::optional<Json> usage_;
  std::optional<std::vector<Json>> calls_;
  LoadingPanel *panel_;
  QLabel *subtitle_;
  PlatformTapField *from_, *to_;
  QPushButton *chip_;
  QBoxLayout *dates_;
  QVBoxLayout *body_;
  QVBoxLayout *calls_box_;
};

} // namespace kavrel::superadmin
