#pragma once
// The school's grading schemes: named lists of percentage bands that turn marks into grade
// letters. Listed as cards; added and edited on a page of their own, checked before sending.
#include "features/common/loading_screen.h"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

// One band as typed: every value a text.
struct BandEntry {
  QString grade, minPct, maxPct, points, remark;
};

// The first problem of a scheme's name and bands, as a sentence; nothing when it may be sent.
std::optional<QString> gradingSchemeError(const QString &name, const std::vector<BandEntry> &bands);
// The bands a new scheme starts with.
std::vector<BandEntry> defaultBands();
// A stored band's texts, `from` and `to` standing in for a missing `min_pct` and `max_pct`.
BandEntry bandFrom(const Json &band);
// The create and update body.
Json gradingSchemeBody(const QString &name, const QString &description, bool isDefault, bool isEnabled,
                       const std::vector<BandEntry> &bands);

class GradingSetupScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit GradingSetupScreen(QWidget *parent = nullptr);

  const Json &schemes() const { return schemes_; }
  void edit(std::optional<Json> scheme = std::nullopt);
  QCoro::Task<void> remove(Json scheme);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void redraw();
  QWidget *schemeCard(const Json &scheme);

  Json schemes_ = Json::array();
  QVBoxLayout *list_;
};

class SchemeEditor : public QWidget {
  Q_OBJECT
public:
  explicit SchemeEditor(std::optional<Json> scheme = std::nullopt, QWidget *parent = nullptr);

  QCoro::Task<bool> save();
  void addBand();
  void removeBand(const BandEntry *band);
  std::vector<BandEntry> bands() const;
  QLineEdit *nameField() const { return name_; }
  QLineEdit *descriptionField() const { return description_; }
  QCheckBox *defaultBox() const { return isDefault_; }
  QCheckBox *enabledBox() const { return isEnabled_; }
  QPushButton *saveButton() const { return save_; }

Q_SIGNALS:
  void saved();

private:
  void redrawBands();
  QWidget *bandRow(const std::shared_ptr<BandEntry> &band);

  std::optional<Json> scheme_;
  std::vector<std::shared_ptr<BandEntry>> bands_;
  QLineEdit *name_, *description_;
  QCheckBox *isDefault_, *isEnabled_;
  QVBoxLayout *bandList_;
  QPushButton *save_;
  bool saving_ = false;
};

} // namespace kavrel::exams
