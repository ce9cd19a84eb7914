#pragma once
#include "atlas_checks.h"
// The atlas's trials: the members it adds to the demo school, the office pages it gives one at a
// time, and the writes it tries as each account, marked so that the stand-in answers them and
// then undoes them: what may be written is asked of the service itself.
#include "request_log.h"

#include "core/net/api_client.h"
#include "core/net/http_transport.h"
#include "platform/plugins.h"

#include <qcoro6/qcoro/qcorotask.h>
#include <map>
#include <optional>
#include <vector>

namespace kavrel::atlas {

// A member the principal adds on the Members page, with no designation entry: the atlas's
// account name for it and the role it is added as.
struct AddedMember {
  const char *account;
  const char *role;
};
const std::vector<AddedMember> &addedMembers();
QString addedMemberEmail(const QString &role);

// Every page of the office's part of the privilege tree, as the grant of that page alone.
QStringList officePageGrants();
// The atlas's account name for the accountant given `grant` alone.
QString grantAccount(const QString &grant);

// Signs `client` in as the demo school's principal; what went wrong, or nothing.
QCoro::Task<QString> signInPrincipal(ApiClient &client);
// The principal adds an active member of `role` with the email `email`; its first password, or
// nothing with the trouble in `trouble`.
QCoro::Task<QString> addMember(ApiClient &principal, QString role, QString email, QString *trouble);

// Every write of `routes` that the table puts on a page (a desk's or an office's), tried as a
// trial with `token` (the account shown) on a real row of the school: the principal's list at
// the path before each "{}", a row of it that the account's own read of that list does not show
// when there is one. Each answer is noted (RequestLog::probe), as is a list the principal reads
// otherwise afterwards.
QCoro::Task<void> probeWrites(ApiClient &principal, quint16 port, QString token, std::vector<RouteRow> routes);

// Every lookup of a pupil or section that the account shown may send from a page it drew (a
// write of one of its pages, or of none, that its role may send), tried as a trial with only the
// id in its body ("student_id", "section_id") for each id the account's own reads named of that
// kind, and every read of one row its pages sent ("…/students/{}", "…/invoices/{}/payments") for
// ids of that row's kind its reads named, taken across them all;
// the answers are noted as replies (RequestLog::reply), so that a refusal of what its
// reads named fails the run.
QCoro::Task<void> probeLookups(quint16 port, QString token, QChar letter, std::vector<RouteRow> routes);

// One step of a trial of several (the stand-in's "/trials"): the request, as that route takes it,
// and what its answer must be.
struct TrialStep {
  enum class Must {
    sets,          // a step that readies the row: 2xx
    refused,       // anything but 2xx
    handsNothing,  // 2xx only with no password in the reply (a link that may stay)
    signsIn,       // 2xx: the account's own sign-in, read back
    anything,      // judged by the steps that read it back
    links,         // 2xx with no password in the reply (a login made elsewhere, linked)
    refusedSaying, // anything but 2xx, with `text` in the reply
    readsWithout,  // 2xx without `text` in the reply (what a refused step would have stored)
  };
  Must must;
  QString what;
  Json request; // {"method", "path", "token", "body"}
  QString text = {};
};
// The faults of a trial's answer ({"steps": [{"status", "body"}, ...]}) against its steps.
QStringList trialFaults(const std::vector<TrialStep> &steps, const Json &answer);

// The principal's rows the trials below are tried on, read once a run: the school and its name, a
// pupil with no login and the guardian its parent login is made for, the school's sections with
// their class teachers, its exams and the papers read of them; and a sign-in of each account the
// trials name.
struct HeldRows {
  bool read = false;
  QString trouble; // what kept the rows from being read
  QString school, schoolName, student, guardian;
  Json guardianRow;
  std::vector<Json> sections, exams;
  Json plainStaff;                // a staff record with no login, as the principal reads it
  Json teacherStaff;              // the demo teacher's staff record
  std::map<QString, Json> papers; // exam → its papers
  std::map<QString, QString> earlier; // each account that signs in elsewhere: its own sign-in's token
  qint64 signedInAt = 0;
};

// What no member of the school gets through, whichever pages it holds: every route that sets a
// password, switches a login or names a login's e-mail, tried by `token` after the principal names
// the e-mail of an account that signs in elsewhere (another school's owner, the platform
// administrator, the college's principal) on the pupil and the guardian, with that account read
// back in the same trial (its own password and earlier sign-in stand, no password handed signs
// in); and a date sheet that keeps every paper with new maxima on a published exam with marks, and
// below the best mark on a draft with marks (above it too for all but `principalAccount`); and,
// for all but the principal, a colleague's role made the accountants' and a login that opens the
// accountants' office pages given a new password (the accountant's, or for the accountant's own
// account the teacher's once the principal makes it an accountant), where the account does not
// open those pages itself; and, for an account whose grants open a page that admits a pupil
// (as `routes` gives them) but no other page that raises a bill, another bill on a pupil refused
// and not stored, and the admission fee of a pupil it admits raised once. The
// exams are of the account's own class where it keeps one. Each is one trial of several steps,
// answered and undone; the faults name each step that went through.
QCoro::Task<std::optional<QStringList>> tryHeldChanges(ApiClient &principal, quint16 port, QString token, bool principalAccount,
                                                       HeldRows &rows, std::vector<RouteRow> routes);

// A login the demo school's Members page makes, linked by the college on its own: the college's
// reset and invite reset refused with the sentence naming the demo school, the demo school's
// reset signing in, and its switch keeping the login out of the demo school alone until switched
// on. `token` is the walking principal's: the demo school's, or the college's when `linking` (the
// other side signs in within the trial). One trial, answered and undone.
QCoro::Task<QStringList> tryLinkedLogin(ApiClient &principal, quint16 port, QString token, bool linking, HeldRows &rows);

} // namespace kavrel::atlas

namespace kavrel::atlas {

// The writes of `earlier` whose rows `write` names (in its path or body, by the ids their replies
// gave), and those whose rows a write so needed names in turn, in order.
std::vector<size_t> rowsNeeded(const std::vector<SentWrite> &earlier, const SentWrite &write);
// The steps that send `writes` again as one trial, each naming the rows the earlier ones made by
// what they answer; nothing where one cannot be sent so (a body that is no JSON).
std::optional<std::vector<TrialStep>> replaySteps(const std::vector<SentWrite> &writes);
// The rows a press's writes made that no read of their kind then lists: each POST answered 2xx
// with the new row's "id", sent again with the press's writes as one trial and followed by a read
// of the list at its path (where `routes` serves a GET there) as the same account; a sentence for
// each that the read, answered 200 and whole (not one page of several), does not hold, and for
// each held that a read of one row under that path (its record, an invoice's payments) then
// refuses as no such row.
QCoro::Task<QStringList> unlistedRows(quint16 port, std::vector<SentWrite> writes, std::vector<RouteRow> routes);
// The writes of a second press paired with those of the first that they repeat: each landed
// POST of `second` with the landed POST of `first` to the same path with the same body, else the
// one in the same place among that path's.
std::vector<std::pair<SentWrite, SentWrite>> samePosts(const std::vector<SentWrite> &first, const std::vector<SentWrite> &second);

// The two writes of a form's two presses replayed as one trial, between two reads of the list the
// first was sent to: a sentence when the second made a second row (a new id, or two rows more
// in the list), nothing when it changed the first or made nothing. Writes with the same key are
// stored once, and a body that is no JSON cannot be replayed: nothing.
QCoro::Task<std::optional<QString>> secondCopy(quint16 port, SentWrite first, SentWrite second);
// What the trial's answer shows, as secondCopy reads it.
std::optional<QString> copyMade(const Json &answer);

// What a row action of a dataset screen met: a write of it the service refused (4xx) is a fault,
// naming `account`, `screen`, the action's `label` and the reply, but where the action asks the
// user for something first (a form it opens) and the service refused what was given (400, 422).
// Writes held back or never answered are no refusal.
QStringList refusedActionFaults(const QString &account, const QString &screen, const QString &label, bool asksInput,
                                const std::vector<SentWrite> &writes);

// A write that saves marks: a list in its body of records each naming a pupil or a person
// ("student_id", "person_id", "registration_id") and a mark ("status", "marks_obtained",
// "is_absent", "marks", "absent", "grade"). The reads that give them back: a GET of its own path
// (where `routes` serves one), its query and the body's plain fields as the query; for a write to
// ".../bulk", the list before it, with the fields its records share. Nothing for another write.
QStringList markReads(const SentWrite &write, const std::vector<RouteRow> &routes);
// Each record of the mark write `write` that `reads` (the replies of markReads, in any shape) give
// back otherwise: the record found by its person (and its day, where both name one), and each mark
// it was sent compared ("L" and "late" are one mark; 7 and 7.0 one number). A record no read gives
// back is not judged.
QStringList markFaults(const SentWrite &write, const std::vector<Json> &reads);
// The mark writes of a press that read back otherwise: the press's writes sent again as one trial,
// each mark write's reads after them, as the same account.
QCoro::Task<QStringList> marksReadBack(quint16 port, std::vector<SentWrite> writes, std::vector<RouteRow> routes);

// The file a picker offers a run: a small real file of the first kind its filter asks that the
// atlas can make (a PNG, a JPEG, a PDF, a CSV, a workbook, a Tally XML or a text), so that an
// upload goes on to its write; nothing where it asks for a kind no fixture is.
std::optional<PickedFile> fixtureFile(PickType type, const QStringList &allowedExtensions);
// A picker that answers every ask with fixtureFile, within the limit it is given.
struct FixtureFilePicker : FilePicker {
  QCoro::Task<std::optional<PickedFile>> pickFile(PickType type, QStringList allowedExtensions, qint64 maxBytes) override;
  QCoro::Task<std::vector<PickedFile>> pickFiles(QStringList allowedExtensions, qint64 maxBytes) override;
};

// Marks every write but the session's own (signing in and out, tokens, the school picked) as a
// trial, so that a run presses Save and a row's actions and changes nothing.
class TrialWrites : public HttpTransport {
public:
  explicit TrialWrites(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpReply> send(HttpRequest request) override;
  QCoro::Task<std::unique_ptr<HttpStream>> open(HttpRequest request) override;
  // While on, the writes sent are one trial, as a form's presses are one path: a write naming a
  // row an earlier one made is sent after those it needs (rowsNeeded), again, in one trial of
  // steps, so that it meets what they made; turning it either way forgets what was sent.
  static void chain(bool on);

private:
  std::shared_ptr<HttpTransport> inner_;
};

} // namespace kavrel::atlas
