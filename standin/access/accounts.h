#pragma once
// Whose an account is, as a school's office sees it. An office sets a password for, or switches
// off, only a login its school made (or, for one with no maker kept, one that signs in nowhere
// but this school), and where `rolesHere` names roles, only one in those roles here; another
// school that links the same e-mail holds its own membership and nothing more.
#include "service/routes.h"

namespace kavrel::standin {

// The sentence that refuses the office of `school` a change of the account: empty when the
// account is the school's to change.
QString accountRefusal(Service &s, const QString &userId, const QString &school, const QStringList &rolesHere = {});
// Fails 409 with that sentence when there is one.
void requireOwnAccount(Service &s, const QString &userId, const QString &school, const QStringList &rolesHere = {});

// Keeps `school` as the school that made the login: it alone resets or switches it off once other
// schools link the same e-mail. A login that has a home keeps it.
void recordLoginHome(Service &s, const QString &userId, const QString &school);

// Fails 409 when someone but the principal of `school` (its platform administrator included) sets
// the password of, or switches off, a login that also signs in to another school or college.
void requireHomePrincipal(Service &s, const Claims &who, const QString &userId, const QString &school);

// Fails 409 when a change of a staff record's role, designation or sign-in e-mail, by someone but
// the principal, reaches a login that opens an office page here the sender does not hold.
void requireLoginChangeWithinOwn(Service &s, const Claims &who, const QString &staffId, const Json &body);

// The login a leaving switches off: the one the staff record signs in with (empty when none),
// once the sender may switch it off. Nobody takes their own record through a leaving, nor the
// school's last active principal; a sender but the principal's office is refused a principal's
// record, a login another school made or that signs in elsewhere, and one that opens office pages
// the sender lacks (409, each in its own sentence).
QString requireLeaverWithinOwn(Service &s, const Claims &who, const QString &staffId);
// The login a delete of the staff record `staffId` of `school` ends there (empty when none),
// once the sender may end it: weighed as a leaving is, the platform administrator as a principal
// of the school (never its own record, nor the school's last active principal).
QString requireStaffDeleteWithinOwn(Service &s, const Claims &who, const QString &school, const QString &staffId);
// The end of a deleted employee's login in `school`: its staff memberships there go and its
// sign-ins there end; the login itself is erased only when nothing else holds it (another school,
// a family's membership here, a record naming it). Whether it was erased.
bool removeStaffLogin(Service &s, const QString &userId, const QString &school);
// Switches off the login's pupil membership of the school as the Members page does, signing it out
// there; its other schools and roles stay. Whether it held one.
bool suspendPupilLogin(Service &s, const QString &userId, const QString &school);
// Switches off the login's staff memberships of the school as the Members page does, signing it
// out there; its other schools, and a family's membership of its own here, stay. Whether it held one.
bool suspendLeaverLogin(Service &s, const QString &userId, const QString &school);

// Fails 409 when the user is the platform's own account: it joins no school, as member or parent.
void refusePlatformAccount(Service &s, const QString &userId);

// Sets the password and ends every session of the account but `keep`.
void setAccountPassword(Service &s, const QString &userId, const QString &password, const QString &keep = {});

// Fails 409 when the membership is its school's only active principal: whatever would end that
// standing (a removal, another role, a switch-off) waits until another member is made principal.
void requireAnotherPrincipal(Service &s, const QString &membershipId);
// Removes the membership (404 when there is none) and ends the member's sign-ins in its school.
void endMembership(Service &s, const QString &membershipId);

// Ends the user's present sign-ins for `school` alone: their tokens for it are refused from now
// on, even after the membership is on again; their use of other schools goes on.
void endSchoolSessions(Service &s, const QString &userId, const QString &school);

// Fails 409: the address already belongs to an account, which no pupil's login takes over.
[[noreturn]] void refuseTakenStudentAddress(const QString &address);

// The roles a school's member of staff holds (the principal's is set only by the principal's console).
const QStringList &staffMemberRoles();

// Whether the text has the shape of an e-mail address: something, "@", a domain with a dot.
bool isMailAddress(const QString &text);

// A new staff record may name as its login only a login of this school's staff (Add Employee's
// "Enable login" makes one, or links a teacher's login from another school) that no other staff
// record of the school names, and whose office pages, read from `record`, the sender holds
// itself. Anything else is refused with a sentence.
void requireLoginToLink(Service &s, const Claims &who, const QString &userId, const StaffMatch &record);

} // namespace kavrel::standin
