#pragma once
// The co-scholastic grades of a section for a term: chosen and saved, or only shown. A save
// reads the stored document again and writes only its own group; when that read fails nothing
// is written, so the other sections' and terms' grades are never lost.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::exams {

class NonSubjectResultScreen : public QWidget {
  Q_OBJECT
public:
  explicit NonSubjectResultScreen(bool editable, QWidget *parent = nullptr);

  QCoro::Task<void> boot();
  void pickClass(const QString &id);
  void pickSection(const QString &id);
  void pickTerm(const QString &term);
  QCoro::Task<void> load();
  QCoro::Task<void> save();
  // What choosing a grade on a card does.
  void setGrade(const QString &studentId, const QString &area, const QString &grade);

  bool ready() const;
  const QStringList &terms() const { return terms_; }
  const Json &grades() const { return grades_; }
  const std::vector<StudentRecord> &students() const { return students_; }
  QPushButton *saveButton() const { return save_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  QString choiceKey() const;
  QCoro::Task<Json> fetchGrades();
  void presentGrades(const Json &data);
  void redrawPickers();
  void redraw();

  bool editable_;
  Json classes_ = Json::array(), sections_ = Json::array();
  QStringList terms_;
  std::optional<QString> classId_, sectionId_, term_;
  std::vector<StudentRecord> students_;
  Json grades_ = Json::object();
  std::optional<QString> loadedFor_; // the section and term the students and grades belong to
  bool saving_ = false, started_ = false;
  // what the last read brought, for presentGrades to take
  std::optional<std::vector<StudentRecord>> arrived_;

  QVBoxLayout *pickers_;
  LoadingPanel *panel_;
  QVBoxLayout *list_;
  QWidget *bar_;
  QPushButton *save_;
};

} // namespace kavrel::exams
