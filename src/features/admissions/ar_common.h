#pragma once
// The admissions office's formatters and small display parts, so money, counts, months, days
// and period bars read the same on all of its screens.
#include "core/values/json.h"
#include "features/common/date_control.h"

#include <QDateTime>
#include <QString>
#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::admissions_records {

// "₹12,34,567.00": always two decimals, halves away from zero, "-" before "₹".
QString money(double amount);
// "12,34,567"; a fraction keeps at most three decimals, trailing zeros dropped.
QString count(double n);
// A month key "yyyy-MM" as "Apr 2025" / "April 2025"; anything else unchanged.
QString monthShort(const QString &key);
QString monthLong(const QString &key);
// Today on the device clock as "yyyy-MM-dd".
QString todayYmd();
// 1 April that began the current financial year, "yyyy-04-01": where report periods start.
QString fyStartYmd();
QString ymdOf(const QDateTime &when);
// The objects of a list reply, bare or under "items"; anything else in it is left out.
std::vector<Json> objectRows(const Json &list);
// A number unchanged, numeric text read, anything else 0.
double asNum(const Json &value);
// The row's member read so; 0 when the row has none.
double numAt(const Json &row, const char *key);
// The first ten characters as "05 Apr 2025" when they read as a date, else "—".
QString fmtDay(const Json &value);

} // namespace kavrel::admissions_records

namespace kavrel {
class ApiClient;
}

namespace kavrel::admissions_records {

// The session's client for a screen's load, the one past the cache when the user asked for
// fresh data; outside a session it throws "You are signed out.".
ApiClient &officeClient(const QWidget *screen, bool fresh);
// The office screens' one read: the reply object; a service failure as it came, any other
// failure (a reply that is no object included) as `sentence`.
QCoro::Task<Json> officeRead(ApiClient &client, QString path, QString sentence);
// The same for a list, which may come bare or as an object holding it.
QCoro::Task<Json> officeList(ApiClient &client, QString path, QString sentence);

} // namespace kavrel::admissions_records

// ---- the office's display parts ----------------------------------------------------------------

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class LoadingScreen;
}

namespace kavrel::admissions_records {

// A labelled day field: the value through fmtDay, or "Not set"; tapping opens the date picker
// between `earliest` (1 January 2000 without one) and `latest` (1 January 2100). The owner keeps
// the value: the field only reports the picked day.
struct DayBoxArgs {
  QString label;
  QString value;
  std::function<void(QString)> changed;
  std::optional<QDate> earliest = std::nullopt;
  std::optional<QDate> latest = std::nullopt;
  bool clearable = false;
};
DateControl *dayBox(DayBoxArgs args, QWidget *parent = nullptr);

// Two day boxes ("From"/"To"), an optional picker under them and a full-width "Show".
// Changing a date does not load by itself.
class PeriodBar : public QFrame {
  Q_OBJECT
public:
  struct Args {
    QString from, to;
    std::function<void(QString)> fromChanged, toChanged;
    std::function<void()> show;
    QString fromLabel = u"From"_s;
    QWidget *extra = nullptr;
  };
  explicit PeriodBar(Args args, QWidget *parent = nullptr);
  DateControl *fromBox() const { return from_; }
  DateControl *toBox() const { return to_; }
  QPushButton *showButton() const { return show_; }

private:
  DateControl *from_, *to_;
  QPushButton *show_;
};

// A screen's content, for setContent(): a bar over the page, 960 wide at the most.
// `bar` is set to the bar's column (16 at the sides, 12 above, 8 between rows) and `page` to the
// page, whose column has `margins`.
QWidget *barAndPage(LoadingScreen *screen, QVBoxLayout *&bar, QWidget *&page, QMargins margins);

// A white card with a hairline border around a column, a gap below it.
class KvCardLite : public QFrame {
  Q_OBJECT
public:
  explicit KvCardLite(QWidget *parent = nullptr);
  QVBoxLayout *column() const { return column_; }

private:
  QVBoxLayout *column_;
};

// One line of help: an information icon and the text in small grey type.
QWidget *infoLine(const QString &text, QWidget *parent = nullptr);
// A band reading as success (green) or a problem (rose).
QLabel *statusBanner(const QString &text, bool ok, QWidget *parent = nullptr);

// A rounded track with a fill of value/largest and, inside it, a green fill of part/value.
class ShareBar : public QWidget {
  Q_OBJECT
public:
  ShareBar(double value, double largest, std::optional<double> part = std::nullopt,
           std::optional<QColor> colour = std::nullopt, QWidget *parent = nullptr);
  // The two fills' fractions of the track: (first of the track, second of the first).
  std::pair<double, double> fractions() const;
  QSize sizeHint() const override { return {120, 8}; }
  QSize minimumSizeHint() const override { return {0, 8}; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  double value_, largest_;
  std::optional<double> part_;
  QColor colour_;
};

} // namespace kavrel::admissions_records
