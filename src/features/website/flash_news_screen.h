#pragma once
// The flash news of the school website: short lines that run in a strip across the top of the
// public site. Items are added, shown or hidden and deleted; the site is published from here.
#include "core/site/site_logic.h"
#include "features/common/loading_screen.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::website {

class FlashNewsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FlashNewsScreen(QWidget *parent = nullptr);

  const std::vector<site::FlashItem> &items() const { return items_; }
  bool saving() const { return saving_; }
  bool publishing() const { return publishing_; }
  QLineEdit *textField() const { return text_; }
  QLineEdit *linkField() const { return link_; }

  QCoro::Task<void> add();
  QCoro::Task<void> toggle(site::FlashItem item);
  QCoro::Task<void> remove(site::FlashItem item);
  QCoro::Task<void> publish();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<bool> persist(std::vector<site::FlashItem> items, QString message);
  void draw();
  void setSaving(bool on);
  bool live() const;

  Json settings_ = Json::object();
  std::vector<site::FlashItem> items_;
  bool saving_ = false;
  bool publishing_ = false;
  bool fresh_ = false;
  bool loaded_ = false;
  QPushButton *publish_;
  QLineEdit *text_;
  QLineEdit *link_;
  QPushButton *addButton_;
  QVBoxLayout *strip_;
  QVBoxLayout *list_;
};

} // namespace kavrel::website
