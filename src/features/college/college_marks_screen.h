#pragma once
// Marks of one course for the batch's registered students: one cell per student and
// assessment component, a mark, "AB" or blank. Only changed cells are sent.
#include "features/college/college_kit.h"

#include <QHash>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

// Cell key ("registration:component") → the text a load puts in it: "AB" for an absence, blank
// for no mark, else the mark as `number` writes it. The extras' mark sheet reads the same.
QHash<QString, QString> markCellTexts(const Json &sheet, const std::function<QString(const Json &)> &number);
// Cell key → the text a load put in it.
QHash<QString, QString> loadedMarkTexts(const Json &sheet);
// A cell's value as the sheet compares it: trimmed and in capitals.
QString markValue(const QString &typed);
// Keys of `typed` then of `loaded`, without repeats, whose value differs from the loaded text.
QStringList changedMarkCells(const QStringList &order, const QHash<QString, QString> &typed,
                             const QHash<QString, QString> &loaded);
// Why a changed cell cannot be sent, or nothing: not a number, negative, past the maximum.
std::optional<QString> markProblem(const QString &value, const Json &components, const QString &key);
// One saved cell from its value as compared: "AB" an absence, a number its mark (sent whole when
// it is whole, and with `pointKeepsFraction` only when typed without a point), else no mark.
Json markEntry(const QString &registrationId, const QString &componentId, const QString &value, bool pointKeepsFraction);
Json marksSaveBody(const QStringList &changed, const QHash<QString, QString> &typed);

class CollegeMarksScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeMarksScreen(QWidget *parent = nullptr);
  BatchSemesterPicker *picker() const { return picker_; }
  QPushButton *saveButton() const { return save_; }
  QLineEdit *cell(const QString &key) const { return fields_.value(key); }
  void chooseCourse(const QString &id);
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void picked(QString batch, std::optional<int> semester, Json row);
  void drawCourses();
  void drawSheet();
  void typed(const QString &key, const QString &text);
  void refreshState();

  BatchSemesterPicker *picker_;
  QVBoxLayout *coursesBox_;
  CourseChoice choice_;
  Json sheet_;
  QHash<QString, QString> loaded_, typed_;
  QStringList order_;
  QHash<QString, QLineEdit *> fields_;
  QLabel *bad_ = nullptr;
  QPushButton *save_;
  bool saving_ = false;
};

} // namespace kavrel::college_core
