/*
 * Shared helpers for the fee administration screens: reading loose JSON values, formatting them,
 * turning failed requests into values, and building small widgets. Values from the server may be
 * numbers, text or null, so the readers settle on one result for each case and the formatters
 * build on them. Requests pass through fxTry() or fxTryObject(), which hand back an FxOutcome with
 * a reply or an error text, so screens can test a result instead of catching exceptions.
 */
#include "features/fee_administration/fx_common.h"

#include "core/finance/money_text.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "core/values/month_names.h"
#include "features/common/app_scope.h"
#include "features/common/date_pick.h"
#include "features/common/kv_theme.h"
#include "features/common/page_wait.h"
#include "features/fees/adjust_kit.h"
#include "features/fees/fee_widgets.h"
#include "features/fees/note_dialog.h"
#include "platform/dialog_wait.h"

#include <QDialog>
#include <QFuture>
#include <QPromise>
#include <qcoro6/qcoro/qcorofuture.h>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::fees_extra {

// Each pair is the text colour first, then the fill. The return after the switch covers a value
// that matches no enumerator and gives the neutral pair.
FxColours fxColours(FxTone tone) {
  switch (tone) {
  case FxTone::ok: return {opaque(0x047857), opaque(0xECFDF5)};
  case FxTone::warning: return {opaque(0xB45309), opaque(0xFFFBEB)};
  case FxTone::danger: return {opaque(0xE11D48), opaque(0xFFF1F2)};
  case FxTone::info: return {opaque(0x0891B2), opaque(0xECFEFF)};
  case FxTone::neutral: return {opaque(0x6B7690), opaque(0xF1F5F9)};
  case FxTone::slate: return {opaque(0x4B5A75), opaque(0xF1F5F9)};
  }
  return {opaque(0x6B7690), opaque(0xF1F5F9)};
}

// Reads typed or received text as a figure, ignoring outer spaces: " 250 " gives 250, while blank
// text and "abc" give nullopt. Callers can thus tell "no number" from a real 0.
std::optional<double> fxRead(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const auto n = readNumber(t);
  // past the bound of money no figure of this area converts to paise: it reads as no number
  if (!n || !isMoneyAmount(*n)) return std::nullopt;
  return n;
}

// For display and sums, where a gap may count as 0: null, blank and unreadable text all give 0. A
// JSON number is returned as it is, without the money bound that fxRead() applies to text. Use
// fxRead() where a missing figure must be noticed.
double fxNum(const Json &v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_null()) return 0;
  return fxRead(textOf(v)).value_or(0);
}

QString fxInr(const Json &v) { return inrExact(fxNum(v)); }

QString fxIso(const QDate &d) { return isoDate(d); }

QString fxToday() { return fxIso(Clock::today()); }

// Null, empty text and the literal word "null" show a dash. Text that is not a date is shown
// unchanged, so an unexpected value stays visible.
QString fxDay(const Json &v) {
  const QString t = v.is_null() ? QString() : textOf(v);
  if (t.isEmpty() || t == u"null") return u"—"_s;
  // a date with a time of day shows on the device's own calendar
  const QDate d = localDateOf(t);
  return d.isValid() ? dayMonthYear(d, false) : t;
}

// Keeps the style in which a figure was written: "12" stays "12", and "12.0" keeps its decimal
// part instead of becoming "12". JSON numbers use their own text, and text that is no number gives
// "0".
QString fxPlain(const Json &v) {
  if (v.is_number()) return textOf(v);
  const QString t = v.is_null() ? QString() : textOf(v).trimmed();
  const auto n = fxRead(t);
  if (!n) return u"0"_s;
  if (!t.contains(u'.')) {
    // Comparing back to the double makes sure only an exact whole number takes this path, so no
    // fraction is dropped.
    if (const auto w = wholeNumber(*n); w && double(*w) == *n) return QString::number(*w);
    return realText(*n);
  }
  return realText(*n).contains(u'.') || realText(*n).contains(u'e') ? realText(*n) : realText(*n) + u".0"_s;
}

// A row that is not an object, a missing key and a null value all give an empty string, so callers
// need no checks of their own. Other values are turned into text, which lets a numeric id be used
// in a path.
QString fxText(const Json &row, const char *key) {
  if (!row.is_object()) return {};
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return textOf(*it);
}

std::vector<Json> fxList(const Json &v) { return objectsIn(v); }

QString fxCap(const QString &s) { return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1); }

QCoro::Task<void> fxPushAndWait(QWidget *from, QWidget *page) { return pushPageAndWait(from, page); }

void fxPop(QWidget *w) { popPageOf(w); }

// Finds the session through the widget's scope and throws when there is none, so call it inside a
// try or within a task given to fxTry(). The client belongs to the session; the reference must not
// be kept beyond it.
ApiClient &fxClient(const QWidget *w) {
  AppScope *scope = AppScope::of(w);
  if (!scope || !scope->session) throw ApiError(0, u"Not signed in."_s);
  return scope->session->client;
}

// Awaits a call and turns its exceptions into an error text. An ApiError supplies its own message,
// anything else the fallback. With an empty fallback, the caller can recognise a failure that had
// no message.
QCoro::Task<FxOutcome> fxTry(QCoro::Task<Json> call, QString fallback) {
  FxOutcome out;
  try {
    Json reply = co_await std::move(call);
    out.reply = std::move(reply);
  } catch (const ApiError &e) {
    out.error = e.message;
  } catch (...) {
    out.error = fallback;
  }
  co_return out;
}

// For callers that go on to read fields: a reply of another shape, such as an array, is dropped
// and reported with the fallback as if the call had failed.
QCoro::Task<FxOutcome> fxTryObject(QCoro::Task<Json> call, QString fallback) {
  FxOutcome out = co_await fxTry(std::move(call), fallback);
  if (out.reply && !out.reply->is_object()) {
    out.reply.reset();
    out.error = fallback;
  }
  co_return out;
}

KvChip *fxChip(const QString &text, FxTone tone) {
  const FxColours c = fxColours(tone);
  // KvToneColors takes the fill first, the reverse of FxColours, so the two are swapped here.
  auto *chip = new KvChip(text, KvToneColors{c.fill, c.text});
  chip->setObjectName(u"fxChip"_s);
  chip->setType(12);
  return chip;
}

FxBanner::FxBanner(const QString &text, FxColours c, std::optional<KvIcon> icon, QWidget *parent) : QFrame(parent) {
  setObjectName(u"fxBanner"_s);
  setStyleSheet(u"#fxBanner { background: %1; border-radius: 12px; }"_s.arg(kvCss(c.fill)));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  if (icon) {
    auto *i = new QLabel(this);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on high-density displays.
    i->setPixmap(kvPixmap(*icon, c.text, 20, devicePixelRatioF()));
    i->setAlignment(Qt::AlignTop);
    row->addWidget(i, 0, Qt::AlignTop);
  }
  text_ = new QLabel(text, this);
  // Error messages from the server can end up here, so markup in them must show as plain
  // characters.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setStyleSheet(u"color: %1;"_s.arg(kvCss(c.text)));
  row->addWidget(text_, 1);
  setAccessibleName(text);
}

// The label takes the spare width and wraps; the value keeps its natural width at the right, so
// figures line up down a column of lines. Without a colour, the value uses the normal ink.
QWidget *fxLine(const QString &label, const QString &value, bool bold, std::optional<Argb> colour) {
  auto *w = new QWidget;
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 2, 0, 2);
  auto *l = new QLabel(label, w);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::muted)));
  auto *v = new QLabel(value, w);
  v->setTextFormat(Qt::PlainText);
  v->setObjectName(u"fxLineValue"_s);
  v->setFont(kvFont(14, bold ? 800 : 600));
  v->setStyleSheet(u"color: %1;"_s.arg(kvCss(colour.value_or(Kv::ink))));
  row->addWidget(l, 1);
  row->addWidget(v, 0, Qt::AlignRight);
  return w;
}

DateControl *fxDateField(const QString &label, const QString &value, std::function<void(QString)> onChanged, bool clearable,
                         QWidget *parent) {
  return fees::feeDayField(label, value, std::move(onChanged), clearable, parent,
                           {.face = u"fxDateField"_s, .clear = u"fxDateClear"_s});
}

// The bar reports each date through its own callback and leaves it to the caller to hold the
// range. It does not compare the two dates, and picking one loads nothing by itself: that waits
// for the Show button.
QWidget *fxRangeBar(const QString &from, const QString &to, const QString &fromLabel, std::function<void(QString)> onFrom,
                    std::function<void(QString)> onTo, std::function<void()> onShow) {
  auto *w = new QWidget;
  w->setObjectName(u"fxRangeBar"_s);
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  auto *row = new QHBoxLayout;
  auto *a = fxDateField(fromLabel, from, std::move(onFrom), false, w);
  a->setObjectName(u"fxRangeFrom"_s);
  auto *b = fxDateField(u"To"_s, to, std::move(onTo), false, w);
  b->setObjectName(u"fxRangeTo"_s);
  row->addWidget(a, 1);
  row->addWidget(b, 1);
  col->addLayout(row);
  auto *show = new QPushButton(u"Show"_s, w);
  show->setObjectName(u"fxRangeShow"_s);
  show->setProperty("kind", u"filled"_s);
  // An empty onShow is allowed and makes the button do nothing; calling an empty std::function
  // would throw.
  QObject::connect(show, &QPushButton::clicked, w, [onShow] {
    if (onShow) onShow();
  });
  col->addWidget(show);
  return w;
}

// Asks for a reason, and for an amount as well when the arguments label one. A cancelled dialog
// gives nullopt, which callers must treat as "do nothing" and not as an empty reason. The texts
// are taken by value so that they outlive the wait.
QCoro::Task<std::optional<FxReason>> fxAskReason(QWidget *context, QString action, QString message, QString reasonLabel,
                                                 QString title, FxReasonArgs args) {
  fees::NoteDialogArgs note{.title = title,
                            .message = message,
                            .confirm = action,
                            .fieldLabel = reasonLabel,
                            .fieldHint = args.reasonHint,
                            .maxLength = 300,
                            .minLength = args.minLength,
                            .amountLabel = args.amountLabel,
                            .amountHint = args.amountHint,
                            .messageColour = Kv::secondary,
                            .confirmKind = fees::NoteDialogArgs::Confirm::text,
                            .danger = true,
                            .names = {.dialog = u"fxReasonDialog"_s,
                                      .field = u"fxReason"_s,
                                      .amount = u"fxReasonAmount"_s,
                                      .cancel = u"fxReasonCancel"_s,
                                      .confirm = u"fxReasonOk"_s}};
  auto asking = fees::askNote(context, std::move(note)); // named: GCC 12 destroys a temporary in a co_await twice
  const std::optional<fees::NoteAnswer> answer = co_await std::move(asking);
  if (!answer) co_return std::nullopt;
  co_return FxReason{answer->amount, answer->text};
}

} // namespace kavrel::fees_extra
