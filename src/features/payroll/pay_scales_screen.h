#pragma once
// The school's pay scales: bands of basic pay with a yearly increment (rupees or a share of
// basic) falling due in one month of the year; the list, and the page that makes or edits one.
#include "features/common/loading_screen.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvChoice;
}

namespace kavrel::payroll_hr {

// How many yearly increments take the starting basic to the maximum (at most 60); nothing
// without a maximum or with no increment.
std::optional<int> payScaleSteps(const Json &scale);

class PayScaleForm : public QWidget {
  Q_OBJECT
public:
  // `scale` is the row to edit; none for a new scale. `origin` is the screen it was opened from,
  // whose session it writes through wherever the page itself is shown.
  explicit PayScaleForm(std::optional<Json> scale, QWidget *origin = nullptr, QWidget *parent = nullptr);

  QLineEdit *nameField() const { return name_; }
  QLineEdit *basicField() const { return basic_; }
  QLineEdit *maximumField() const { return maximum_; }
  QLineEdit *incrementField() const { return increment_; }
  void setIncrementType(const QString &type);
  void setMonth(int month);
  QString errorText() const;
  bool saved() const { return saved_; }
  QCoro::Task<void> save();

Q_SIGNALS:
  void done();

private:
  void showError(const QString &text);

  std::optional<Json> scale_;
  QPointer<QWidget> origin_;
  QString type_;
  int month_ = 4;
  bool saving_ = false;
  bool saved_ = false;
  QLineEdit *name_, *basic_, *maximum_, *increment_;
  QPlainTextEdit *notes_;
  QCheckBox *active_;
  QLabel *error_;
  QWidget *errorBox_;
  QPushButton *save_;
  KvChoice *as_ = nullptr;
};

class PayScalesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PayScalesScreen(QWidget *parent = nullptr);
  const std::vector<Json> &scales() const { return rows_; }
  // Opens the form for `scale` (none: a new one); the list reads again after a save.
  PayScaleForm *edit(std::optional<Json> scale);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *card(const Json &row);

  std::vector<Json> rows_;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::payroll_hr
