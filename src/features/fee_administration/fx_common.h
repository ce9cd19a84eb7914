#pragma once
// The fee administration kit: number, money and date texts, chips and banners in six tones,
// a label-and-value line, a date field, a from/to range bar and the reason dialog. The
// controls hold no data: their owner redraws them when a value changes.
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/date_control.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QToolButton;


namespace kavrel::fees_extra {

using namespace Qt::StringLiterals;

enum class FxTone { ok, warning, danger, info, neutral, slate };
struct FxColours {
  Argb text;
  Argb fill;
};
FxColours fxColours(FxTone tone);

// Any value as a number: a number unchanged, anything else read from its text; 0 when unreadable.
double fxNum(const Json &v);
// The text read strictly as a decimal number (trimmed; "18.5.1", "" and figures at or past the
// bound of money give nothing).
std::optional<double> fxRead(const QString &text);
QString fxInr(const Json &v);
QString fxIso(const QDate &d);
QString fxToday();
QString fxDay(const Json &v);
inline QString fxDay(const QString &v) { return fxDay(Json(ss(v))); }
// A number as the reply carries it: 18, 12.5, 18.0; a text counts as whole without a point.
QString fxPlain(const Json &v);
// A reply value's text; absent and null give the empty text.
QString fxText(const Json &row, const char *key);
// A reply value as a list of objects (anything else gives none).
std::vector<Json> fxList(const Json &v);
// The text with its first letter in upper case.
QString fxCap(const QString &s);

// Pushes `page` as a new page and completes once it is gone (without a navigator the page
// is dropped at once).
QCoro::Task<void> fxPushAndWait(QWidget *from, QWidget *page);
// Takes the page holding `w` off the stack.
void fxPop(QWidget *w);

// The signed-in session's client; throws when there is none.
ApiClient &fxClient(const QWidget *w);
// A request's reply, or the failure's sentence: the ApiError's message, else `fallback`.
struct FxOutcome {
  std::optional<Json> reply;
  QString error;
  bool ok() const { return reply.has_value(); }
};
QCoro::Task<FxOutcome> fxTry(QCoro::Task<Json> call, QString fallback);
// The same for a reply that must be an object.
QCoro::Task<FxOutcome> fxTryObject(QCoro::Task<Json> call, QString fallback);

// The fee kit's chip in the tone's colours, named "fxChip".
KvChip *fxChip(const QString &text, FxTone tone);

class FxBanner : public QFrame {
  Q_OBJECT
public:
  FxBanner(const QString &text, FxColours colours, std::optional<KvIcon> icon = std::nullopt, QWidget *parent = nullptr);
  FxBanner(const QString &text, FxTone tone, std::optional<KvIcon> icon = std::nullopt, QWidget *parent = nullptr)
      : FxBanner(text, fxColours(tone), icon, parent) {}
  QString text() const { return text_->text(); }

private:
  QLabel *text_;
};

QWidget *fxLine(const QString &label, const QString &value, bool bold = false, std::optional<Argb> colour = std::nullopt);

// A dense box with its label and the day (or "Not set"), from 1 Jan six years back to 1 Jan
// three years ahead; tapping it opens the date picker. The owner hears each pick as
// "yyyy-MM-dd" (a clear as "") and shows it.
DateControl *fxDateField(const QString &label, const QString &value, std::function<void(QString)> onChanged, bool clearable,
                         QWidget *parent = nullptr);

// "From"/"To" date fields side by side and a full-width "Show" button.
QWidget *fxRangeBar(const QString &from, const QString &to, const QString &fromLabel, std::function<void(QString)> onFrom,
                    std::function<void(QString)> onTo, std::function<void()> onShow);

struct FxReason {
  QString amount;
  QString reason;
};
struct FxReasonArgs {
  QString reasonHint;
  std::optional<QString> amountLabel;
  std::optional<QString> amountHint;
  int minLength = 2;
};
// The dialog that asks for a reason (and an optional amount); nothing when cancelled.
QCoro::Task<std::optional<FxReason>> fxAskReason(QWidget *context, QString action, QString message, QString reasonLabel,
                                                 QString title, FxReasonArgs args = {});

} // namespace kavrel::fees_extra
