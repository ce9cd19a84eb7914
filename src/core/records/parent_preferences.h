#pragma once
// A parent's own preferences ("parent-portal"): alerts per channel, privacy, app and payment.
#include "core/forms/setting_field.h"
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

namespace kavrel {

class KavrelApi;
struct SettingsForm;

const SettingsForm &parentPrefsForm();
const SettingField *parentPrefField(const QString &key);
Json parentPrefDefaults();
Json parentPrefValues(const Json &stored);
Json parentPrefBody(const Json &stored, const Json &change);

QString notifKey(const QString &kind, const QString &channel);
extern const QStringList kNotifKinds;    // attendance, assignment, exam, fee, ptm, announcement
extern const QStringList kNotifChannels; // email, sms, app
extern const QStringList kAllNotifKeys;
QString notifKindLabel(const QString &kind);
QString notifChannelLabel(const QString &channel);

int notifOnCount(const Json &values);
bool allNotifOn(const Json &values);
QString notifSummary(const Json &values);
bool channelOn(const Json &values, const QString &channel);
Json channelPatch(const QString &channel, bool on);
Json allNotifPatch(bool on);

std::optional<Json> officeContact(const std::vector<Json> &contacts);
QString nameInitials(const QString &name);
std::optional<QString> relationLabel(const Json &relation);
QString guardianDisplayName(const std::optional<Json> &guardian, const QString &fallback);

// Reads the document afresh and writes it whole with the change; gives the written document.
// A failed read (other than 404, a document not made yet) stops the save with its error, so a
// change is never written over an empty stand-in for a document that does exist.
QCoro::Task<Json> saveParentPreferences(KavrelApi &api, Json change);

} // namespace kavrel
