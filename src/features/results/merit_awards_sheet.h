#pragma once
// Turns an exam's merit list into achievements on the students' records: top places, subject
// toppers and an optional distinction. A dry run shows what would be recorded; only then is
// recording offered, and any change of the parameters drops the preview.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
}

namespace kavrel::results {

// The request body: exam_id, top_n, subject_toppers, distinction_pct (null when blank or no
// number), dry_run.
Json awardsBody(const QString &examId, int topPlaces, bool subjectToppers, const QString &distinction, bool dryRun);

class MeritAwardsSheet : public BottomSheet {
  Q_OBJECT
public:
  MeritAwardsSheet(QString examId, QString title, QWidget *parent);

  void setTopPlaces(const QString &id);
  void setSubjectToppers(bool on);
  QCoro::Task<void> run(bool dryRun);

  const std::optional<Json> &preview() const { return preview_; }
  const QString &errorText() const { return error_; }
  int topPlaces() const { return top_; }
  QLineEdit *distinctionField() const { return distinction_; }
  QPushButton *runButton() const { return run_; }

private:
  void dropPreview();
  void redraw();
  QString examId_;
  int top_ = 3;
  bool toppers_ = true;
  std::optional<Json> preview_;
  QString error_;
  bool busy_ = false;
  KvPicker *topPicker_;
  QLineEdit *distinction_;
  QCheckBox *toppersBox_;
  QVBoxLayout *previewSlot_;
  QWidget *previewBox_ = nullptr;
  QLabel *errorLabel_;
  QPushButton *run_;
};

} // namespace kavrel::results
