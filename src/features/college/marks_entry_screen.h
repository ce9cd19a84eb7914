#pragma once
// A college teacher's mark sheet for one of their course offerings: every registered student
// with a cell per assessment component, a mark, "AB" or blank. Only the changed cells are sent,
// and none while a changed cell holds what is no mark.
#include "features/college/extras_kit.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kavrel::college_extras {

// Cell key ("registration:component") → the text a load puts in the cell.
QHash<QString, QString> loadedCellTexts(const Json &sheet);
// True when a changed cell's text cannot be sent: no number, below 0, or past its component's
// maximum (a missing maximum counts as 0; a component not in the sheet sets no bound).
bool badMark(const QString &typed, const Json &components, const QString &cellKey);
// {"entries": […]} for the changed cells, in the order given.
Json markEntries(const QStringList &changed, const QHash<QString, QString> &typed);
// "Saved 3 marks", with ", cleared 1" when some were cleared.
QString marksSavedText(const Json &reply);

class CollegeMarksEntryScreen : public CollegePage {
  Q_OBJECT
public:
  explicit CollegeMarksEntryScreen(std::optional<QString> courseKey = std::nullopt, QWidget *parent = nullptr);
  QPushButton *saveButton() const { return save_; }
  QLineEdit *cell(const QString &key) const { return editors_.value(key); }
  std::optional<QString> chosenKey() const { return key_; }
  QStringList changed() const;
  bool bad() const;
  void chooseCourse(const QString &key);
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void dropSheet();
  void drawSheet();
  void refreshState();
  Json components() const;

  std::optional<QString> wanted_, key_;
  std::vector<Json> rows_;
  Json sheet_;
  QString sheetError_;
  QHash<QString, QString> loaded_;
  QHash<QString, QLineEdit *> editors_;
  QStringList order_;
  QVBoxLayout *pickerBox_;
  QWidget *sheetView_ = nullptr;
  QVBoxLayout *below_;
  Banner *bad_ = nullptr;
  QPushButton *save_;
  bool saving_ = false;
};

} // namespace kavrel::college_extras
