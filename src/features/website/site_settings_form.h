#pragma once
// The website's identity, colours and contact details, edited over the loaded settings
// document; "Save settings" hands the save body to the website screen.
#include "core/values/json.h"

#include <QWidget>
#include <functional>

class QPushButton;

namespace kavrel::website {

class SiteSettingsForm : public QWidget {
  Q_OBJECT
public:
  SiteSettingsForm(Json settings, bool saving, std::function<void(Json body)> onSave, QWidget *parent = nullptr);
  void setSaving(bool saving);
  // The body "Save settings" sends now.
  Json body() const;
  QPushButton *saveButton() const { return save_; }

private:
  QWidget *field(Json &map, const char *key, const QString &label, const QString &fallback, const QString &hint,
                 int lines);

  Json settings_;
  Json theme_ = Json::object();
  Json content_ = Json::object();
  std::function<void(Json)> onSave_;
  QPushButton *save_;
};

} // namespace kavrel::website
