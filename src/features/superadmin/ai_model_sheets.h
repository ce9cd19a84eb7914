#pragma once
// The AI console's two sheets: a model of the service's catalogue (added or edited), and one
// provider's API key with an optional endpoint. The key is typed, sent once and never read back.
#include "core/values/json.h"
#include "features/common/form_sheet.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kavrel {
class ApiClient;
class CpField;
}

namespace kavrel::superadmin {

class AiModelSheet : public FormSheet {
  Q_OBJECT
public:
  // `model` is none for a new one; `client` is the session's.
  AiModelSheet(ApiClient &client, std::optional<Json> model, QWidget *parent);
  bool isNew() const;
  const Json &working() const { return m_; }
  QLineEdit *field(const QString &name) const;
  QLabel *inputGuidance() const { return inGuide_; }
  void pickProvider(const QString &provider);

protected:
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  void follow();
  ApiClient &client_;
  std::optional<Json> given_;
  Json m_;
  QLineEdit *model_ = nullptr, *label_ = nullptr, *inPrice_ = nullptr, *outPrice_ = nullptr;
  QLabel *inGuide_ = nullptr;
};

class AiKeySheet : public FormSheet {
  Q_OBJECT
public:
  AiKeySheet(ApiClient &client, Json keyRow, QWidget *parent);
  QLineEdit *keyField() const { return key_; }
  QLineEdit *endpointField() const { return endpoint_; }

protected:
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;
  void done(int result) override;

private:
  void follow();
  ApiClient &client_;
  Json row_;
  QLineEdit *key_ = nullptr, *endpoint_ = nullptr;
};

} // namespace kavrel::superadmin
