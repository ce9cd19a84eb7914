#pragma once
// The school's members as the principal's console shows them: one row per membership with its
// labels, the console's filters and pages, the pasted lines of a bulk invitation, and the
// service values of the role and status labels.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct SchoolMember {
  QString id; // the membership id
  QString userId;
  QString name;
  QString email;
  QString role;   // a role label
  QString dept;   // "—" when none
  QString scope;  // "—" when none
  QString status; // "Active", "Pending Invite" or "Suspended"
  QString lastActive;

  static SchoolMember fromApi(const Json &j);
};

// The label of a membership's role as the service names it ("accountant": "Accountant"); "Staff"
// for any other.
QString memberRoleLabel(const QString &apiRole);
// "Principal", "Teacher", "Accountant", "HR", "Staff", "Tutor".
const QStringList &memberRoleLabels();
const QStringList &memberStatusLabels();
QString memberRoleToApi(const QString &label);
QString memberStatusToApi(const QString &label);

// Whether the row is the signed-in user's own: by user id, else by e-mail ignoring case.
bool isOwnMember(const SchoolMember &m, const QString &userId, const QString &email);

// "all" for a filter that lets everything through.
struct MemberFilters {
  QString query;
  QString role = QStringLiteral("all");
  QString status = QStringLiteral("all");
  QString dept = QStringLiteral("all");
  QString scope = QStringLiteral("all");
};
std::vector<SchoolMember> filterMembers(const std::vector<SchoolMember> &members, const MemberFilters &f);

// Pages of ten: the page shown (the stored one clamped), the number of pages and the caption.
struct MemberPage {
  int page = 1;
  int pages = 1;
  int from = 0; // index of the first row shown
  int count = 0;
  QString caption;
};
MemberPage memberPage(qsizetype filtered, int storedPage);

// Distinct departments (or scopes) other than "—", in order of first appearance.
QStringList memberOptionValues(const std::vector<SchoolMember> &members, bool scope);

struct BulkInviteRow {
  QString email;
  QString name;
  QString role; // a role label
};
std::vector<BulkInviteRow> parseBulkInvite(const QString &text);
// "3 invites sent", "2 invites sent, 1 skipped — <first note>".
QString bulkInviteSummary(int sent, const QStringList &failures);

// What the dialog of a temporary password says, or nothing when the reply carries none.
std::optional<QString> tempPasswordText(const QString &name, const Json &reply);

} // namespace kavrel
