/*
 * Turns the service's membership records into rows of display labels, and labels back into service
 * values. SchoolMember::fromApi fills a row with no empty label, putting "—" or a default in place
 * of missing values; the filters, the option lists and the own-row test then work on these rows
 * and not on the JSON. A caller filters first and passes the number of remaining rows to
 * memberPage, which works out the slice to show. The bulk invitation is parsed and summed up here
 * as well, but sent by the caller.
 */
#include "core/access/school_members.h"
#include "core/values/month_names.h"

#include <QRegularExpression>
#include <cmath>

namespace kavrel {

namespace {

QString textAt(const Json &j, const char *key) {
  // value() throws on anything but an object, hence the test first. A missing key and an explicit
  // null both end as an empty string.
  const Json v = j.is_object() ? j.value(key, Json()) : Json();
  return v.is_null() ? QString() : textOf(v);
}

QString orDash(const QString &v) { return v.trimmed().isEmpty() ? u"—"_s : v; }

// Any unknown or missing status reads "Active".
QString statusLabel(const QString &v) {
  if (v == u"invited"_s || v == u"pending"_s) return u"Pending Invite"_s;
  if (v == u"suspended"_s || v == u"disabled"_s) return u"Suspended"_s;
  return u"Active"_s;
}

// dd/MM/yyyy of the stamp: a zoned stamp gives its UTC date, a plain one the date as written.
QString shortDay(const QString &text) {
  const QDate d = utcDateOf(text);
  return d.isValid() ? slashDate(d) : u"—"_s;
}

} // namespace

SchoolMember SchoolMember::fromApi(const Json &j) {
  SchoolMember m;
  m.id = textAt(j, "id");
  m.userId = textAt(j, "user_id");
  m.email = textAt(j, "email");
  m.name = textAt(j, "full_name").trimmed();
  // Falls back to the part of the e-mail before the "@", then to a fixed word, so the name is
  // never empty.
  if (m.name.isEmpty()) m.name = m.email.section(u'@', 0, 0);
  if (m.name.isEmpty()) m.name = u"Member"_s;
  m.role = memberRoleLabel(textAt(j, "role"));
  m.dept = orDash(textAt(j, "department"));
  m.scope = orDash(textAt(j, "designation"));
  m.status = statusLabel(textAt(j, "status"));
  // The column shows the day of joining, taken from "joined_at".
  m.lastActive = shortDay(textAt(j, "joined_at"));
  return m;
}

QString memberRoleLabel(const QString &v) {
  if (v == u"principal"_s) return u"Principal"_s;
  if (v == u"teacher"_s) return u"Teacher"_s;
  if (v == u"accountant"_s) return u"Accountant"_s;
  if (v == u"hr"_s) return u"HR"_s;
  return u"Staff"_s;
}

const QStringList &memberRoleLabels() {
  static const QStringList labels{u"Principal"_s, u"Teacher"_s, u"Accountant"_s, u"HR"_s, u"Staff"_s, u"Tutor"_s};
  return labels;
}

const QStringList &memberStatusLabels() {
  static const QStringList labels{u"Active"_s, u"Pending Invite"_s, u"Suspended"_s};
  return labels;
}

QString memberRoleToApi(const QString &label) {
  if (label == u"Principal"_s) return u"principal"_s;
  // "Tutor" has no service value of its own: it is sent as "teacher" and comes back labelled
  // "Teacher".
  if (label == u"Teacher"_s || label == u"Tutor"_s) return u"teacher"_s;
  if (label == u"Accountant"_s) return u"accountant"_s;
  if (label == u"HR"_s) return u"hr"_s;
  return u"staff"_s;
}

QString memberStatusToApi(const QString &label) {
  if (label == u"Pending Invite"_s) return u"invited"_s;
  if (label == u"Suspended"_s) return u"suspended"_s;
  return u"active"_s;
}

bool isOwnMember(const SchoolMember &m, const QString &userId, const QString &email) {
  if (userId.isEmpty() && email.isEmpty()) return false;
  if (!m.userId.isEmpty() && m.userId == userId) return true;
  // Reached also when both user ids are present but differ, so an equal address still decides.
  if (!m.email.isEmpty()) return m.email.compare(email, Qt::CaseInsensitive) == 0;
  return false;
}

// A row must pass every filter, and the order is kept. Role and status are compared as labels, so
// "hr" would match nothing where "HR" does.
std::vector<SchoolMember> filterMembers(const std::vector<SchoolMember> &members, const MemberFilters &f) {
  const QString q = f.query.trimmed().toLower();
  std::vector<SchoolMember> out;
  for (const SchoolMember &m : members) {
    if (!q.isEmpty() && !m.name.toLower().contains(q) && !m.email.toLower().contains(q)) continue;
    if (f.role != u"all"_s && f.role != m.role) continue;
    if (f.status != u"all"_s && f.status != m.status) continue;
    if (f.dept != u"all"_s && f.dept != m.dept) continue;
    if (f.scope != u"all"_s && f.scope != m.scope) continue;
    out.push_back(m);
  }
  return out;
}

MemberPage memberPage(qsizetype filtered, int storedPage) {
  MemberPage p;
  // Rounds up, with at least one page even for an empty list. 23 rows give 32 / 10 = 3 pages; page
  // 3 starts at index 20, holds 3 rows and reads "Showing 21 to 23 of 23 entries".
  p.pages = std::max(1, int((filtered + 9) / 10));
  p.page = std::clamp(storedPage, 1, p.pages);
  p.from = (p.page - 1) * 10;
  p.count = int(std::clamp<qsizetype>(filtered - p.from, 0, 10));
  p.caption = filtered == 0 ? u"No entries"_s
                            : u"Showing "_s + QString::number(p.from + 1) + u" to "_s + QString::number(p.from + p.count) +
                                  u" of "_s + QString::number(filtered) + u" entries"_s;
  return p;
}

QStringList memberOptionValues(const std::vector<SchoolMember> &members, bool scope) {
  QStringList out;
  for (const SchoolMember &m : members) {
    const QString &v = scope ? m.scope : m.dept;
    if (v != u"—"_s && !out.contains(v)) out << v;
  }
  return out;
}

std::vector<BulkInviteRow> parseBulkInvite(const QString &text) {
  std::vector<BulkInviteRow> out;
  for (const QString &line : text.split(u'\n')) {
    QStringList cells = line.split(u',');
    // Trimming also removes the carriage return left by Windows line ends.
    for (QString &c : cells) c = c.trimmed();
    if (cells.size() < 2 || cells[0].isEmpty() || cells[1].isEmpty()) continue;
    // The cells are name, e-mail and an optional role, which must match a label exactly, case
    // included; otherwise it becomes "Staff".
    const QString role = cells.size() >= 3 && memberRoleLabels().contains(cells[2]) ? cells[2] : u"Staff"_s;
    out.push_back({cells[1], cells[0], role});
  }
  return out;
}

QString bulkInviteSummary(int sent, const QStringList &failures) {
  QString out = QString::number(sent) + u" invite"_s + (sent == 1 ? u""_s : u"s"_s);
  if (failures.isEmpty()) return out + u" sent"_s;
  return out + u" sent, "_s + QString::number(failures.size()) + u" skipped — "_s + failures.first();
}

std::optional<QString> tempPasswordText(const QString &name, const Json &reply) {
  const QString password = textAt(reply, "temp_password");
  if (password.isEmpty()) return std::nullopt;
  return name + u" can sign in with:\n\n"_s + password + u"\n\nIt is shown once and not stored."_s;
}

} // namespace kavrel
