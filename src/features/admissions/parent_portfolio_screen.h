#pragma once
// A parent's view of one child's school record at a time: results, attendance, achievements,
// activities, ratings, class history and the documents handed in; and its printout.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::admissions_records {

// "Being checked", "Verified", "Please send again", else the status itself.
QString documentStatusLabel(const QString &status);
// The line under a handed-in document's title.
QString documentLine(const Json &document, bool failedToOpen);

class ParentPortfolioScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ParentPortfolioScreen(QWidget *parent = nullptr);
  portals::ChildScope *scope() const { return scope_; }
  const std::optional<Json> &portfolio() const { return portfolio_; }
  const std::vector<Json> &documents() const { return documents_; }
  const QString &failedDocument() const { return failedDocument_; }
  QWidget *printButton() const { return print_; }
  QCoro::Task<void> open(Json document);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  struct Read {
    QString child;
    Json portfolio;
    std::vector<Json> documents;
  };
  QCoro::Task<void> onChildChanged();
  void redrawTop();
  void redraw();
  QWidget *documentsCard();

  portals::ChildScope *scope_;
  std::optional<Json> portfolio_;
  std::vector<Json> documents_;
  std::optional<Read> read_;
  bool readingKids_ = false, kidsFailed_ = false;
  QString failedDocument_;
  QVBoxLayout *top_ = nullptr;
  QWidget *page_ = nullptr;
  QWidget *print_ = nullptr;
};

} // namespace kavrel::admissions_records
