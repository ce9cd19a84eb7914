#pragma once
// The add and edit sheet of an academic list, built from the configuration's fields. A field's
// own message and the cross-field check show under the field; a failed save stays in the sheet
// with "Not saved: " and the error, and nothing typed is lost.
#include "features/academics/academic_list_logic.h"
#include "features/common/form_sheet.h"

#include <QHash>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kavrel::academics {

struct AcademicSheetArgs {
  AcademicListConfig config;
  QMap<OptionSource, AcademicOptions> options; // years, classes, sections, staff
  std::optional<Json> row;                    // none: a new row
  Json presets = Json::object();
  // Sends the submitted body; gives the sentence to show once the sheet closes.
  std::function<QCoro::Task<QString>(Json body)> save;
};

class AcademicFormSheet : public FormSheet {
  Q_OBJECT
public:
  AcademicFormSheet(AcademicSheetArgs args, QWidget *parent);

  const QString &result() const { return result_; }
  // The values as typed (the check's input).
  Json current() const;
  QString messageOf(const QString &key) const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  void addInput(const AcademicField &f);
  AcademicOptions optionsFor(const AcademicField &f) const;

  AcademicSheetArgs args_;
  Json values_ = Json::object();
  QHash<QString, QLineEdit *> lines_;
  QHash<QString, QPlainTextEdit *> areas_;
  mutable QHash<QString, QLabel *> messages_;
  QString result_;
};

} // namespace kavrel::academics
