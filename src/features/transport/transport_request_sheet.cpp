/*
 * Collects a request kind, a new stop, a start date and a reason, checks them, and sends them to
 * the office for one child. The constructor registers each field with a function that reads its
 * value as Json. firstProblem names the first thing wrong, and submit sends the request, taking
 * the stop from those values but the kind, date and reason from the widgets and from_. The chosen
 * date lives in from_, with the button's text as its display, so both change together in
 * setFromDate.
 */
#include "features/transport/transport_request_sheet.h"

#include "core/api/family_ops.h"
#include "features/common/date_pick.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/common/kv_picker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::transport {

using namespace Qt::StringLiterals;

TransportRequestSheet::TransportRequestSheet(QString childId, QString childName, QStringList stops, QWidget *parent,
                                             QDate today)
    : FormSheet(u"Ask the office"_s, u"Send to the office"_s, parent), childId_(std::move(childId)), today_(today) {
  setObjectName(u"transportRequestSheet"_s);
  setFailureInSheet(true);
  addWidget(plainLine(u"The office decides, and you are told here and on the bell."_s, nullptr, Kv::secondary, 13, 400));

  kind_ = new KvComboBox;
  kind_->setObjectName(u"requestKind"_s);
  kind_->addItem(u"Change "_s + childName + u"'s stop"_s, u"change_stop"_s);
  kind_->addItem(u"Stop using school transport"_s, u"stop_service"_s);
  kind_->setAccessibleName(u"Request"_s);
  // The value sent is the item's data, such as change_stop, not the wording on screen.
  addField(u"kind"_s, new FieldLabel(u"Request"_s, kind_), [this] { return Json(kind().toStdString()); });

  stop_ = new KvComboBox;
  stop_->setObjectName(u"newStop"_s);
  stop_->setAccessibleName(u"New stop"_s);
  stop_->addItem(stops.isEmpty() ? u"No other stop on this route"_s : u"Select…"_s, QString());
  for (const QString &s : stops) stop_->addItem(s, s);
  // With no other stop the picker is disabled on its empty entry, so a change_stop request cannot
  // pass firstProblem.
  stop_->setEnabled(!stops.isEmpty());
  stopField_ = new FieldLabel(u"New stop"_s, stop_);
  addField(u"new_stop"_s, stopField_, [this] { return Json(stop_->currentData().toString().toStdString()); });

  date_ = new QPushButton(u"From (date)"_s);
  date_->setObjectName(u"fromDate"_s);
  date_->setProperty("kind", u"outlined"_s);
  date_->setIcon(QIcon(kvKeyPixmap(u"calendar"_s, kvColor(Kv::brand), 18)));
  date_->setAccessibleName(u"From date"_s);
  QPointer<TransportRequestSheet> self(this);
  connect(date_, &QPushButton::clicked, this, [self] {
    if (self) self->pickFromDate();
  });
  // Until a date is picked this gives a Json null, not an empty string.
  addField(u"from_date"_s, date_, [this] { return from_ ? Json(from_->toString(Qt::ISODate).toStdString()) : Json(); });

  reason_ = new QLineEdit;
  reason_->setObjectName(u"reason"_s);
  limitLength(reason_, 300);
  reason_->setAccessibleName(u"Why"_s);
  counter_ = plainLine(u"0/300"_s, nullptr, Kv::muted, 11.5, 500);
  counter_->setAlignment(Qt::AlignRight);
  // The counter shows the raw length, spaces included, while the value sent is trimmed.
  connect(reason_, &QLineEdit::textChanged, this, [this](const QString &t) { counter_->setText(QString::number(t.size()) + u"/300"_s); });
  addField(u"reason"_s, new FieldLabel(u"Why"_s, reason_), [this] { return Json(reason_->text().trimmed().toStdString()); });
  addWidget(counter_);

  // showKind need not run here at the start: change_stop is the first entry, and the stop field is
  // already visible for it.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] { showKind(); });
  setTabOrder(kind_, stop_);
  setTabOrder(stop_, date_);
  setTabOrder(date_, reason_);
  setTabOrder(reason_, submitButton());
  connect(reason_, &QLineEdit::returnPressed, this, [self] {
    if (self) self->submitForm();
  });
}

QString TransportRequestSheet::kind() const { return kind_->currentData().toString(); }

// the chosen stop stays while the other kind is shown
void TransportRequestSheet::showKind() { stopField_->setVisible(kind() == u"change_stop"_s); }

void TransportRequestSheet::setFromDate(QDate d) {
  from_ = d;
  // The button shows day/month/year without padding, so 5 March 2030 reads "From 5/3/2030", while
  // the request carries 2030-03-05.
  date_->setText(u"From "_s + QString::number(d.day()) + u'/' + QString::number(d.month()) + u'/' + QString::number(d.year()));
}

QCoro::Task<void> TransportRequestSheet::pickFromDate() {
  QPointer<TransportRequestSheet> self(this);
  // The picker opens on the date chosen earlier, or today, and offers today up to 90 days ahead.
  DatePickArgs args = dateArgs(from_.value_or(today_), today_, today_.addDays(90));
  const std::optional<QDate> picked = co_await pickDate(this, std::move(args));
  // A cancelled pick leaves the earlier date as it was.
  if (self && picked) self->setFromDate(*picked);
}

std::optional<QString> TransportRequestSheet::firstProblem(const Json &values) const {
  // The stop matters only for change_stop; a leftover choice in the hidden field does not count
  // for the other kind.
  if (kind() == u"change_stop"_s && values.value("new_stop", "").empty()) return u"Choose the new stop."_s;
  if (!from_) return u"Choose the date it should start."_s;
  // Length is judged after trimming, so "ok " counts as 2 characters and is turned down.
  if (reason_->text().trimmed().size() < 3) return u"Say briefly why."_s;
  return std::nullopt;
}

QCoro::Task<void> TransportRequestSheet::submit(Json values) {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Couldn't send the request.");
  const QString k = kind();
  // For stop_service the stop stays unset, even if one was picked before the kind was switched.
  std::optional<QString> stop;
  if (k == u"change_stop"_s) stop = QString::fromStdString(values.value("new_stop", ""));
  FamilyApi api(sheetWrites(*client));
  // from_ is dereferenced without a check, so submit must run only after firstProblem has found
  // nothing wrong.
  co_await api.requestTransportChange(from_->toString(Qt::ISODate), k, stop, reason_->text().trimmed(), childId_);
}

QString TransportRequestSheet::failureText(const QString &message) const {
  return message.trimmed().isEmpty() ? u"Couldn't send the request."_s : message;
}

} // namespace kavrel::transport
