#pragma once
// The principal's week of one section: a grid of its periods by weekday, any cell opened in
// the slot editor, the whole week laid out by the server, the week exported as CSV and printed.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class KvPicker;
}

namespace kavrel::timetable {

class WeekGrid;

// The reference data read once when the screen opens.
struct TimetableRefs {
  std::vector<Json> sections; // in display order
  QHash<QString, QString> sectionLabels;
  QHash<QString, QString> subjectNames;
  QHash<QString, QString> teacherNames;
  std::vector<Json> subjects;
  std::vector<StaffRecord> staff;
};

// Sections by the position of their class in the classes reply (999 when missing), then by
// name; each labelled by its class name, a space and its name, trimmed.
TimetableRefs timetableRefs(const std::vector<Json> &classes, const std::vector<Json> &sections,
                            const std::vector<Json> &subjects, std::vector<StaffRecord> staff);

class TimetableScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TimetableScreen(QWidget *parent = nullptr);

  const TimetableRefs &refs() const { return state_->refs; }
  const std::optional<QString> &chosen() const { return state_->chosen; }
  const std::vector<Json> &slots() const { return slots_; }
  WeekGrid *grid() const { return grid_; }
  QString chosenLabel() const;
  QString csvFileName() const;
  QString printTitle() const;

  void chooseSection(const QString &id);
  QCoro::Task<void> editCell(int day, int period, std::optional<Json> slot);
  QCoro::Task<void> layOutWeek(bool offerReplace);
  QCoro::Task<void> exportWeek();
  QCoro::Task<void> printWeek();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();
  void syncActions();

  struct State {
    bool refsLoaded = false;
    bool bootFailed = false;
    TimetableRefs refs;
    std::optional<QString> chosen;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::vector<Json> slots_;
  bool presented_ = false;
  QVBoxLayout *column_ = nullptr;
  KvPicker *picker_ = nullptr;
  WeekGrid *grid_ = nullptr;
  QToolButton *print_;
  QToolButton *export_;
  QToolButton *layOut_;
};

} // namespace kavrel::timetable
