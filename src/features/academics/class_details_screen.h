#pragma once
// The principal's editor of the year or semester rows one class is split into, read and saved
// as one set per class (and per academic year when one is chosen).
#include "features/academics/class_details_logic.h"
#include "features/common/loading_screen.h"

#include <QList>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::academics {

class ClassDetailsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ClassDetailsScreen(QWidget *parent = nullptr);

  const QList<ClassYearRow> &rows() const { return rows_; }
  bool rowsLoading() const { return loadingRows_; }
  void chooseYear(const QString &id);
  void chooseClass(const QString &id);
  void addRow();
  void removeRow(int i);
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  QCoro::Task<void> loadRows();
  void redrawPickers();
  void redrawRows();
  QWidget *rowCard(int i);

  std::vector<Json> classes_;
  std::vector<Json> years_;
  std::optional<QString> classId_;
  std::optional<QString> yearId_;
  QList<ClassYearRow> rows_;
  // the class and year the rows on screen were read for
  std::optional<std::pair<QString, std::optional<QString>>> rowsFor_;
  std::optional<QString> rowsError_;
  bool loadingRows_ = false;
  bool saving_ = false;
  bool narrow_ = false;
  int rowTicket_ = 0;

  QWidget *pickers_;
  QWidget *rowsBox_;
  QWidget *bar_;
  QLabel *count_;
  QPushButton *save_;
};

} // namespace kavrel::academics
