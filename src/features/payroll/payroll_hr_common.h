#pragma once
// What every payroll screen shares: money, day and month texts, the one-sentence error, and the
// small controls (month stepper, call-out box, label-over-value fact). Nothing here keeps state.
#include "core/values/json.h"
#include "features/common/save_failure.h"
#include "core/values/month_names.h"
#include "core/values/kv.h"
#include "features/common/kv_controls.h"
#include "core/values/models.h"
#include "features/common/date_control.h"

#include <QDate>
#include <QString>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QPushButton;

namespace kavrel {
class ApiClient;
}

namespace kavrel::payroll_hr {

// A number or numeric text from a reply; anything else 0. Well-placed grouping commas are read
// ("35,000", "1,23,456"); badly placed ones ("1,2") are not a number. Past ±1e15 counts as 0.
double toNum(const Json &v);
// The number of a text the way toNum reads it; nothing when it is no number.
std::optional<double> numberOfText(const QString &text);
// For an editable field or a CSV cell: "" for nothing or empty text, else toNum of it, whole
// numbers without a point and others in their shortest decimal form.
QString numText(const Json &v);
// The same for a number already read (what toNum gives beyond its range counts as 0).
QString numText(double v);
// numText's characters written into `buf` without making a text, for the cells of a long
// register written straight into its file.
using NumBuffer = std::array<char16_t, 32>;
QStringView numDigits(const Json &v, NumBuffer &buf);
QStringView numDigits(double v, NumBuffer &buf);
// Whole rupees with Indian grouping, halves away from zero: 123456 → "₹1,23,456", −1500.5 → "-₹1,501".
QString rupees(const Json &v);
inline QString rupees(double v) { return rupees(Json(v)); }

QString isoDay(const QDate &d);
// An ISO day or date-time; a moment with a zone gives its UTC date.
std::optional<QDate> parseDay(const QString &text);
// "5 Apr 2025", or "—" when the text is no day.
QString fmtDay(const QString &text);
// "2025-04" → "Apr 2025"; any other text as it is.
QString monthLabel(const QString &month);
// The payroll month `step` months from `month`; from a malformed month, from this month.
QString stepMonth(const QString &month, int step, const QDate &today);

// One sentence for the user: an ApiError's message (even when empty), else the error's own
// text, else the fallback (always for an UnexpectedReply).
QString errorText(std::exception_ptr error, const QString &fallback = QStringLiteral("Something went wrong"));

// Every page of the staff, keeping only those whose status is exactly "active", in the order
// received. A failed read reaches the caller.
QCoro::Task<std::vector<StaffRecord>> loadActiveStaff(ApiClient &client);

// A day field that opens the date picker: the day, or "Choose a date" in grey while empty, from
// `earliest` (1 Jan 2000 without one) to 31 Dec 2100. It shows each pick and hands it on as
// "yyyy-MM-dd".
DateControl *dateField(const QString &label, const QString &value, std::function<void(QString)> changed,
                       std::optional<QDate> earliest = std::nullopt, QWidget *parent = nullptr);
// Shows a "yyyy-MM-dd" day (or nothing) in a field.
void setFieldDay(DateControl *field, const QString &value);

// A chip named "statusPill" of small heavy text in the caller's colours.
KvChip *statusPill(const QString &text, Argb textColor, Argb fill);

// The month between two chevrons; it shows each step and hands on the month as "yyyy-MM".
DateControl *monthStepper(const QString &month, std::function<void(QString)> changed, QWidget *parent = nullptr);
// Shows a "yyyy-MM" month in a stepper; another text is shown as it is.
void setStepperMonth(DateControl *stepper, const QString &month);

// A rounded box in one of the call-out colour pairs around its child.
class Callout : public QWidget {
  Q_OBJECT
public:
  Callout(QWidget *child, Argb text, Argb fill, QWidget *parent = nullptr);
  Argb textColor() const { return text_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  Argb text_, fill_;
};
// The call-out colours of the payroll screens.
inline constexpr Argb kRemarkText = opaque(0x4B5A75), kRemarkFill = opaque(0xF5F8FF);

// A grey label over a bold value; screens set two to four side by side.
QWidget *fact(const QString &label, const QString &value, Argb valueColor = Kv::ink);

} // namespace kavrel::payroll_hr
