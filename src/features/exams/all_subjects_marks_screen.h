#pragma once
// Every paper of one exam for every student of a section in one grid. Only the touched cells
// are saved, one request per paper, after every touched cell passes the mark rules.
#include "core/net/generation.h"
#include "core/values/json.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::exams {

class AllSubjectsMarksScreen : public QWidget {
  Q_OBJECT
public:
  explicit AllSubjectsMarksScreen(QWidget *parent = nullptr);

  QCoro::Task<void> boot();
  void pickClass(const QString &id);
  QCoro::Task<void> pickSection(QString id);
  QCoro::Task<void> pickExam(QString id);
  QCoro::Task<void> load(bool fresh = false);
  QCoro::Task<void> save();

  static QString key(const QString &studentId, const QString &paperId);
  QLineEdit *cell(const QString &key) const { return fields_.value(key); }
  const QStringList &changed() const { return changed_; }
  const std::vector<Json> &rows() const { return rows_; }
  const Json &exams() const { return exams_; }
  QPushButton *saveButton() const { return save_; }
  bool loading() const;
  bool saving() const { return saving_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<Json> fetchGrid();
  void presentGrid(const Json &data);
  void clearFailure();
  void redrawPickers();
  void redrawGrid();
  void redrawBar();
  void touched(const QString &key);

  Json classes_ = Json::array(), sections_ = Json::array(), exams_ = Json::array();
  std::vector<Json> rows_;
  std::optional<QString> classId_, sectionId_, examId_;
  QHash<QString, QLineEdit *> fields_;
  QStringList changed_;
  bool saving_ = false, started_ = false, fresh_ = false;
  Generation examsLoad_;

  QVBoxLayout *pickers_;
  LoadingPanel *panel_;
  QVBoxLayout *grid_;
  QWidget *fieldHome_; // holds the kept fields while the cards are rebuilt
  QWidget *bar_;
  QPushButton *save_;
};

} // namespace kavrel::exams
