#pragma once
// The principal's ID card template: which fields the school's cards show and in which order,
// the design (theme, colour, size, orientation) with a live preview and ready-made designs.
// Saving re-reads the stored document and lays this screen's keys over it.
#include "features/common/loading_screen.h"
#include "features/id_cards/id_card_template_logic.h"
#include "features/shell/back_handler.h"
#include "features/id_cards/id_card_view.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kavrel::school_config {

class IdCardPreview;

class IdCardTemplateScreen : public LoadingScreen, public BackHandler {
  Q_OBJECT
public:
  explicit IdCardTemplateScreen(QWidget *parent = nullptr);

  const IdDesign &design() const { return design_; }
  const IdFields &fields() const { return fields_; }
  bool staffCard() const { return staff_; }
  IdCardSide side() const { return side_; }
  bool saving() const { return saving_; }
  bool dirty() const;
  QString caption() const;
  IdCardTemplate cardTemplate() const;
  IdCardData sample() const;

  void setDesign(const QString &key, const QString &value);
  void setStaffCard(bool staff);
  void setSide(IdCardSide side);
  void setFields(IdFields fields);
  void typeCustomColour(const QString &text);
  QCoro::Task<bool> save(std::optional<QString> message = std::nullopt);
  QCoro::Task<void> applyPreset(IdCardPreset preset);
  // Asks what to do with unsaved edits; true when the screen may close.
  QCoro::Task<bool> confirmLeave();

  bool handleBack() override;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void build();
  void redraw();
  void syncSave();
  QString snapshot() const { return idTemplateSnapshot(design_, fields_); }

  IdDesign design_ = idDesignFrom(Json::object());
  IdFields fields_ = defaultIdFields();
  QString saved_;
  bool loaded_ = false;
  bool saving_ = false;
  bool leaving_ = false;
  bool staff_ = false;
  IdCardSide side_ = IdCardSide::front;
  QToolButton *save_;
  QVBoxLayout *column_ = nullptr;
  IdCardPreview *preview_ = nullptr;
  QLabel *caption_ = nullptr;
  QLineEdit *customHex_ = nullptr;
};

} // namespace kavrel::school_config
