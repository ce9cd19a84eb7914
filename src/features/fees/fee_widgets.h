#pragma once
// Small pieces the fee sheets and screens share: captions, the red problem line, the mode
// choice with its reference field, the date picker and the key that makes a money write
// count once.
#include "core/finance/money_text.h"
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/save_failure.h"

#include <QDate>
#include <QLabel>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class DateControl;
class LoadingPanel;
}

namespace kavrel::fees {

// The signed-in session's client, reached from any widget under the app scope; null without one.
ApiClient *clientOf(const QWidget *w);

// The load panel of a picked student's invoices, under the student's heading: `failure` is the
// screen's own sentence; `column` is the panel's content, where its parts go.
LoadingPanel *studentInvoicesPanel(std::function<QCoro::Task<Json>()> fetch,
                                   std::function<void(LoadingPanel &panel, const Json &data)> present,
                                   const QString &name, const QString &failure, QVBoxLayout *&column, QWidget *parent);

QLabel *heading(const QString &text, QWidget *parent, double size = 18);
// A wrapping plain-text line.
QLabel *plainLine(const QString &text, QWidget *parent, double size = 13, int weight = 400, Argb color = Kv::ink);
QLabel *greyLine(const QString &text, QWidget *parent);
// Red, hidden while empty.
QLabel *problemLine(QWidget *parent, const QString &name);
void showProblem(QLabel *line, const std::optional<QString> &text);
QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent);
// A row's icon button (edit, delete): `tip` is its tooltip and its spoken name.
QToolButton *rowIconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent);
// A caption above `field`, added to `into`; the field is named after the caption for readers.
void addLabelled(QVBoxLayout *into, const QString &caption, QWidget *field);
QLineEdit *textField(const QString &name, const QString &caption, const QString &hint, QWidget *parent);

// A fee list's page: the card of `choices` on top, then the list the screen fills (set in
// `list`), with room below for the floating add button.
QWidget *feeListPage(QWidget *choices, QVBoxLayout *&list);
// The thin bar at the top of `list` while a change is saved, heard as `spoken`.
void addWorkingBar(QVBoxLayout *list, const QString &spoken);

// A choice that keeps narrow on a phone, named for readers.
QComboBox *choiceBox(const QString &name, const QString &spoken, QWidget *parent);

// The five payment modes by label; its value is the mode value.
QComboBox *modeChoice(QWidget *parent);
QString modeValue(const QComboBox *choice);
// The payment mode choice with its reference field below it, added to `into`. The reference's
// caption and hint follow the mode; a new mode clears the reference. `changed` runs after a new
// mode and after every typed reference.
struct ModeWithReference {
  QComboBox *mode;
  QLabel *caption;
  QLineEdit *reference;
};
ModeWithReference addModeWithReference(QVBoxLayout *into, const QString &referenceName, QWidget *parent,
                                       std::function<void()> changed);
// The first problem of a typed payment: the amount's, else the reference's for `mode`.
std::optional<QString> paymentProblem(const ParsedAmount &amount, const QString &mode, const QString &reference);
// The caption and hint of the reference field for a mode.
QString referenceCaption(const QString &mode);
QString referenceHint(const QString &mode);

// The fee screens' day field: a dense box with its label and the day ("5 Apr 2024", "Not set"
// while empty), clearable when asked, whose picker runs from 1 January six years back to 1 January
// three years ahead. The owner hears each pick as "yyyy-MM-dd" (a clear as "") and shows it.
struct FeeDayNames {
  QString face = QStringLiteral("feeDay");
  QString clear = QStringLiteral("feeDayClear");
};
DateControl *feeDayField(const QString &label, const QString &value, std::function<void(QString)> onChanged,
                         bool clearable, QWidget *parent = nullptr, FeeDayNames names = {});
// Shows `value` ("yyyy-MM-dd", or "" for none) in a field made by feeDayField.
void setFeeDay(DateControl *field, const QString &value);

} // namespace kavrel::fees
