#pragma once
// The card "Find the student" of the one-student fee screens: students by class and a filter
// text, or looked up on the server by registration number, code or name.
#include "core/values/models.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace kavrel::fees {

struct FinderArgs {
  std::function<void(std::optional<StudentRecord>)> onPicked;
  std::function<void(QString)> onSession;
  bool allowCodeSearch = true;
};

class FeeStudentFinder : public QWidget {
  Q_OBJECT
public:
  explicit FeeStudentFinder(FinderArgs args, QWidget *parent = nullptr);

  QString classOf(const QString &sectionId) const;
  // "Class 5 – A"; the class alone without a section name; empty when unknown.
  QString classSectionOf(const QString &sectionId) const;

  bool loading() const { return loading_; }
  bool searching() const { return searching_; }
  const std::optional<StudentRecord> &picked() const { return picked_; }
  std::vector<const StudentRecord *> inClass() const;
  void setCodeMode(bool on);
  void chooseClass(const QString &name);
  QCoro::Task<void> search();
  void pick(std::optional<StudentRecord> student);

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> load();
  void redraw();
  const Json *sectionRow(const QString &sectionId) const;
  QString rowText(const StudentRecord &s) const;

  FinderArgs args_;
  bool started_ = false;
  bool codeMode_ = false;
  QStringList sessions_;
  std::vector<Json> classes_;
  std::vector<Json> sections_;
  std::vector<StudentRecord> students_;
  QString session_;
  QString class_;
  bool loading_ = true;
  std::optional<std::vector<StudentRecord>> results_;
  bool searching_ = false;
  QString lastQuery_;
  std::optional<StudentRecord> picked_;

  QPushButton *classMode_ = nullptr;
  QPushButton *codeModeButton_ = nullptr;
  QWidget *codeBox_;
  QLineEdit *code_;
  QPushButton *searchButton_;
  QWidget *classBox_;
  QComboBox *sessionBox_;
  QComboBox *classBoxCombo_;
  QLineEdit *filter_;
  QProgressBar *progress_;
  QListWidget *list_;
  QLabel *empty_;
  std::vector<StudentRecord> shown_;
};

} // namespace kavrel::fees
