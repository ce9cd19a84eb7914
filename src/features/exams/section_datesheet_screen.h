#pragma once
// The section's date-sheet editor: typed times, a confirmation, and Save kept off until the
// papers were read.
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/exams/exams_kit.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

// A paper as the section editor keeps it: eight texts.
Json sectionPaperRow(const Json &paper);
Json newSectionPaperRow();
// Every row with a subject, with only the keys the server needs.
Json sectionDatesheetBody(const std::vector<Json> &rows);

struct SectionPaper {
  Json data;
  QString loadedDate; // "" for a row added here
  std::optional<QString> marksFixed; // why its maximum and pass marks stay, when they do
};

class SectionDatesheetScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SectionDatesheetScreen(Json exam, QWidget *parent = nullptr);

  QCoro::Task<void> load() { return reload(); }
  QCoro::Task<bool> save();
  void addPaper();
  void removePaper(const SectionPaper *row);
  void pickSubject(const SectionPaper *row, const QString &id);
  const std::vector<std::shared_ptr<SectionPaper>> &rows() const { return rows_; }
  bool loaded() const { return loaded_; }
  // Why no paper may change (a published or locked exam), when none may.
  const std::optional<QString> &fixedReason() const { return fixed_; }
  QPushButton *saveButton() const { return save_; }

protected:
  void showEvent(QShowEvent *e) override;
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<void> pickDay(std::weak_ptr<SectionPaper> row);
  QWidget *paperCard(const std::shared_ptr<SectionPaper> &row, int index);
  void redraw();

  Json exam_;
  std::vector<std::shared_ptr<SectionPaper>> rows_;
  Json subjects_ = Json::array();
  int cap_ = 0;
  std::optional<QString> fixed_;
  bool saving_ = false, loaded_ = false, started_ = false;
  SchoolHoursOnce hours_;
  QVBoxLayout *list_;
  QLabel *count_;
  QPushButton *save_;
};

} // namespace kavrel::exams
