/*
 * Builds a parent's preferences as one flat JSON map, from the defaults in the settings form to
 * the body that is saved. For display, stored values are laid over the defaults; for saving, the
 * change is laid over the stored values and no defaults are written. Notification switches are
 * keys such as "notify.fee.sms", counted and patched through the shared kind and channel lists. A
 * patch made here has the shape saveParentPreferences takes as its change. The other functions
 * choose an office contact and format names.
 */
#include "core/records/parent_preferences.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/records/settings_forms.h"

#include <QRegularExpression>

namespace kavrel {

// The labels in notifKindLabel are matched by position, so a kind added or moved here needs the
// same change there. The channels below are tied to notifChannelLabel in the same way.
const QStringList kNotifKinds{u"attendance"_s, u"assignment"_s, u"exam"_s, u"fee"_s, u"ptm"_s, u"announcement"_s};
const QStringList kNotifChannels{u"email"_s, u"sms"_s, u"app"_s};
// Must stay below the two lists: globals in one source file are initialised in order, and this one
// reads both. Six kinds by three channels give 18 keys, starting with "notify.attendance.email".
const QStringList kAllNotifKeys = [] {
  QStringList out;
  for (const QString &k : kNotifKinds)
    for (const QString &c : kNotifChannels) out << u"notify."_s + k + u'.' + c;
  return out;
}();

// A form must exist under these two names, since the result is dereferenced directly.
const SettingsForm &parentPrefsForm() { return *settingsFormFor(u"parent"_s, u"/settings"_s); }

// The pointer refers into the form itself and is null for an unknown key.
const SettingField *parentPrefField(const QString &key) {
  for (const SettingSection &s : parentPrefsForm().sections)
    for (const SettingField &f : s.fields)
      if (f.key == key) return &f;
  return nullptr;
}

// A field without a default is left out, not set to null.
Json parentPrefDefaults() {
  Json out = Json::object();
  for (const SettingField &f : parentPrefsForm().fields())
    if (f.defaultValue) out[ss(f.key)] = *f.defaultValue;
  return out;
}

// A stored value wins even when it is null, and stored keys unknown to the form are kept.
Json parentPrefValues(const Json &stored) {
  Json out = parentPrefDefaults();
  if (stored.is_object())
    for (auto it = stored.begin(); it != stored.end(); ++it) out[it.key()] = it.value();
  return out;
}

// Starts from everything stored so that untouched keys survive: {a:1, b:2} changed by {b:3} gives
// {a:1, b:3}.
Json parentPrefBody(const Json &stored, const Json &change) {
  Json out = stored.is_object() ? stored : Json::object();
  if (change.is_object())
    for (auto it = change.begin(); it != change.end(); ++it) out[it.key()] = it.value();
  return out;
}

QString notifKey(const QString &kind, const QString &channel) { return u"notify."_s + kind + u'.' + channel; }

QString notifKindLabel(const QString &kind) {
  static const QStringList labels{u"Attendance alerts"_s, u"Assignment reminders"_s, u"Exam result updates"_s,
                                  u"Fee due reminders"_s, u"PTM / meeting updates"_s, u"School announcements"_s};
  const auto i = kNotifKinds.indexOf(kind);
  return i < 0 ? kind : labels[i];
}

QString notifChannelLabel(const QString &channel) {
  static const QStringList labels{u"Email"_s, u"SMS"_s, u"In-App"_s};
  const auto i = kNotifChannels.indexOf(channel);
  return i < 0 ? channel : labels[i];
}

namespace {
// Only a JSON true counts as on; a missing key, null or the text "true" is off. Defaults are not
// applied here, so pass the result of parentPrefValues if they should count.
bool isOn(const Json &values, const QString &key) {
  if (!values.is_object()) return false;
  auto it = values.find(ss(key));
  return it != values.end() && it->is_boolean() && it->get<bool>();
}
} // namespace

int notifOnCount(const Json &values) {
  int n = 0;
  for (const QString &k : kAllNotifKeys) n += isOn(values, k) ? 1 : 0;
  return n;
}

bool allNotifOn(const Json &values) { return notifOnCount(values) == kAllNotifKeys.size(); }

QString notifSummary(const Json &values) {
  const int n = notifOnCount(values);
  if (n == kAllNotifKeys.size()) return u"Every alert is on"_s;
  if (n == 0) return u"Every alert is off"_s;
  return u"%1 of %2 on"_s.arg(n).arg(kAllNotifKeys.size());
}

bool channelOn(const Json &values, const QString &channel) {
  for (const QString &k : kNotifKinds)
    if (!isOn(values, notifKey(k, channel))) return false;
  return true;
}

// Sets the channel's key for all six kinds and leaves the other channels out, so merging it
// doesn't touch them.
Json channelPatch(const QString &channel, bool on) {
  Json out = Json::object();
  for (const QString &k : kNotifKinds) out[ss(notifKey(k, channel))] = on;
  return out;
}

Json allNotifPatch(bool on) {
  Json out = Json::object();
  for (const QString &k : kAllNotifKeys) out[ss(k)] = on;
  return out;
}

// Looks among staff contacts in three steps: the first with an office role, then the first head
// who isn't a vice, then the first vice head. With none of these it returns nothing.
std::optional<Json> officeContact(const std::vector<Json> &contacts) {
  static const QRegularExpression office(
      u"\\b(office|admin|administrator|administration|clerk|registrar|reception|receptionist|front ?desk)\\b"_s,
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression head(
      u"\\b(principal|head ?master|head ?mistress|head of school|director)\\b"_s,
      QRegularExpression::CaseInsensitiveOption);
  // "Vice Principal" also matches the head pattern, so this second test is needed to rank it
  // lower.
  static const QRegularExpression vice(u"\\bvice\\b"_s, QRegularExpression::CaseInsensitiveOption);
  // Points into contacts to avoid copies; only the chosen contact is copied on return.
  std::vector<const Json *> staff;
  for (const Json &c : contacts)
    if (c.is_object() && textOf(c.value("kind", Json(""))) == u"staff"_s) staff.push_back(&c);
  auto role = [](const Json *c) { return c->contains("role") ? textOf((*c)["role"]) : QString(); };
  for (const Json *c : staff)
    if (office.match(role(c)).hasMatch()) return *c;
  const Json *firstHead = nullptr;
  for (const Json *c : staff) {
    if (!head.match(role(c)).hasMatch()) continue;
    if (!vice.match(role(c)).hasMatch()) return *c;
    if (!firstHead) firstHead = c;
  }
  if (firstHead) return *firstHead;
  return std::nullopt;
}

// Uses the first two words, not the last: "mary ann lee" gives "MA". A blank name gives "P".
QString nameInitials(const QString &name) {
  static const QRegularExpression space(u"\\s+"_s);
  const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
  if (words.isEmpty()) return u"P"_s;
  QString out = words[0].left(1);
  if (words.size() >= 2) out += words[1].left(1);
  return out.toUpper();
}

std::optional<QString> relationLabel(const Json &relation) {
  const QString t = relation.is_null() ? QString() : textOf(relation).trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Only the first letter changes, so "mother" becomes "Mother" and "GUARDIAN" stays.
  return t.left(1).toUpper() + t.mid(1);
}

QString guardianDisplayName(const std::optional<Json> &guardian, const QString &fallback) {
  if (guardian && guardian->is_object()) {
    auto part = [&](const char *k) {
      auto it = guardian->find(k);
      return it == guardian->end() || it->is_null() ? QString() : textOf(*it);
    };
    // Trimming removes the joining space when either part is missing.
    const QString full = QString(part("first_name") + u' ' + part("last_name")).trimmed();
    if (!full.isEmpty()) return full;
  }
  if (!fallback.trimmed().isEmpty()) return fallback.trimmed();
  return u"Parent"_s;
}

QCoro::Task<Json> saveParentPreferences(KavrelApi &api, Json change) {
  Json stored = Json::object();
  bool missing = false;
  try {
    stored = co_await FamilyApi(api.client.fresh()).preference(u"parent-portal"_s);
  } catch (const ApiError &e) {
    // 404 means nothing has been saved yet, so the change is laid over an empty map. Other errors
    // must stop here: going on would write a body without the stored values.
    if (e.status != 404) throw;
    missing = true;
  }
  if (missing) stored = Json::object();
  Json body = parentPrefBody(stored, change);
  co_await api.family.putPreference(u"parent-portal"_s, body);
  co_return body;
}

} // namespace kavrel
