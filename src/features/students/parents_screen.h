#pragma once
// The directory of the school's guardians: each with the students it is linked to and whether it
// can sign in to the family portal; search, CSV export, and the guardian sheet to add or edit.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace kavrel {
class CardListView;
class CardModel;
} // namespace kavrel

namespace kavrel::students {

class ParentsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ParentsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &guardians() const { return guardians_; }
  std::vector<Json> visible() const;
  CardListView *list() const { return list_; }
  void setQuery(const QString &q);
  QCoro::Task<void> exportFile();
  QCoro::Task<void> openSheet(std::optional<Json> record);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void showList();
  std::vector<Json> guardians_;
  std::vector<StudentRecord> students_;
  QHash<QString, QString> labels_;
  QString query_;
  std::vector<int> shown_;
  QVBoxLayout *kpiBox_ = nullptr;
  QLineEdit *search_ = nullptr;
  QStackedWidget *stack_ = nullptr;
  CardListView *list_ = nullptr;
  CardModel *model_ = nullptr;
};

} // namespace kavrel::students
