#pragma once
// The principal's fee structure screen: components, structures and concession types with
// the years, classes and sections, loaded together and shown in six tabs. The Awards,
// Generate and Late fees tabs keep their own choices while the user moves between tabs.
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"
#include "features/fee_administration/fee_structure_rules.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kavrel::fees_extra {

class AwardsTab;
class GenerateTab;
class LateFeesTab;
class FxBanner;

// The frame of every form of the screen: title, controls, error banner and save button. A
// form that saved closes the sheet with its success text.
class FxFormSheet : public BottomSheet {
  Q_OBJECT
public:
  FxFormSheet(QWidget *parent, const QString &title, const QString &action, QString path, QString success,
              std::function<FormResult()> build);
  void addControl(QWidget *w);
  QVBoxLayout *controls() const { return controls_; }
  QCoro::Task<void> save();
  bool busy() const { return busy_; }
  std::optional<QString> error() const { return error_; }
  QPushButton *saveButton() const { return button_; }

private:
  void setError(std::optional<QString> e);
  QString path_;
  QString success_;
  std::function<FormResult()> build_;
  QVBoxLayout *controls_;
  QVBoxLayout *errorBox_;
  QPushButton *button_;
  QString action_;
  bool busy_ = false;
  std::optional<QString> error_;
};

class FeeStructureScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FeeStructureScreen(QWidget *parent = nullptr);
  const FeeSetup &setup() const { return data_; }
  QTabWidget *tabs() const { return tabs_; }
  AwardsTab *awardsTab() const { return awards_; }
  GenerateTab *generateTab() const { return generate_; }
  LateFeesTab *lateFeesTab() const { return lateFees_; }

  // Runs a change, shows the reply's message (or `success`) and reloads.
  QCoro::Task<void> write(std::function<QCoro::Task<Json>()> request, QString success);
  // Shows a form; a text back is shown and the screen reloads.
  QCoro::Task<void> sheet(FxFormSheet *form);
  // The sheet open now, if any (tests fill it).
  FxFormSheet *openSheet() const { return open_; }
  FxFormSheet *componentForm();
  FxFormSheet *structureForm();
  FxFormSheet *concessionForm();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  QWidget *page(QWidget *content);
  QWidget *activeToggle(const Json &row, const QString &collection);
  // The bin button that removes the row at `path`.
  QWidget *removeButton(const QString &path, const QString &tip);
  QWidget *componentsTab();
  QWidget *structuresTab();
  QWidget *concessionsTab();
  void fill(int index, QWidget *content);

  FeeSetup data_;
  QTabWidget *tabs_;
  AwardsTab *awards_;
  GenerateTab *generate_;
  LateFeesTab *lateFees_;
  QPointer<FxFormSheet> open_;
};

} // namespace kavrel::fees_extra
