/*
 * Turns chat data into the text and colours the chat shows, with no requests or widgets of its
 * own. Colouring an answer takes two steps: FigureBuilder::forAnswer() lists the bold runs with
 * the colours verdictOf() finds, then colourFor() uses up that list as the runs are drawn. A
 * builder therefore serves one drawing of one answer.
 */
#include "features/ai_assist/ai_chat_rules.h"

#include "core/values/month_names.h"
#include "core/academic/json_read.h"
#include "core/values/models.h"

#include <QRegularExpression>
#include <QSet>

namespace kavrel::ai_assist {

using academic::textAt;

QString assistantPersonaFor(const std::optional<QString> &role, bool inSchool, bool forTrial) {
  // Only a superadmin is mapped by context; any other role is passed on as it is, and a missing or
  // empty one counts as teacher.
  if (!role || *role != u"superadmin") return role && !role->isEmpty() ? *role : u"teacher"_s;
  if (forTrial || inSchool) return u"admin"_s;
  return u"platform"_s;
}

std::optional<QuotaChip> quotaChip(const AiQuota &q) {
  if (q.unlimited) return std::nullopt;
  // Anything below one counts as used up, negative numbers included, so the texts below always
  // show at least one credit.
  if (q.remaining < 1) return QuotaChip{u"No credits left"_s, opaque(0xE11D48), opaque(0xFFF1F2)};
  const QString text = QString::number(q.remaining) + u" of "_s + QString::number(q.limit) + u" credits"_s;
  if (q.remaining == 1) return QuotaChip{text, opaque(0xB45309), opaque(0xFFFBEB)};
  return QuotaChip{text, opaque(0x4B5A75), opaque(0xE7EEFE)};
}

std::optional<QString> providerNotice(const Json &reply) {
  if (!reply.is_object()) return std::nullopt;
  const Json &live = academic::member(reply, "live");
  // Only an explicit false gives a notice; a missing `live`, or one of another type, is taken as
  // no news.
  if (!(live.is_boolean() && !live.get<bool>())) return std::nullopt;
  const QString provider = textAt(reply, "provider");
  if (!provider.isEmpty() && provider != u"mock")
    return u"The AI service is reachable but has no working model right now. Answers may be unavailable until your administrator renews it."_s;
  return u"AI is not set up for this school yet, so answers are examples rather than your own data. Ask your administrator to enable it."_s;
}

QString greetingFor(const std::optional<QString> &fullName, const QString &blurb) {
  const std::optional<QString> word = nameWordOf(fullName.value_or(QString()));
  if (!word) return blurb;
  return u"Hi "_s + *word + u". "_s + blurb;
}

QString clockOf(const QString &iso) {
  const std::optional<QDateTime> t = parseIsoDateTime(iso);
  return t ? clockText(t->toLocalTime().time()) : QString();
}

QString conversationDay(const Json &item) {
  QString at = textAt(item, "updated_at");
  if (at.isEmpty()) at = textAt(item, "created_at");
  return at.size() < 10 ? QString() : at.left(10);
}

QString conversationTitle(const Json &item) {
  const QString t = textAt(item, "title");
  return t.isEmpty() ? u"Untitled conversation"_s : t;
}

std::optional<Argb> verdictOf(const QString &text) {
  static const QSet<QString> good{u"collected"_s, u"paid"_s,    u"present"_s,   u"cleared"_s,   u"completed"_s, u"submitted"_s,
                                  u"approved"_s,  u"passed"_s,  u"on-time"_s,   u"available"_s, u"active"_s,    u"up"_s};
  static const QSet<QString> waiting{u"pending"_s, u"awaiting"_s, u"partial"_s, u"upcoming"_s,  u"due"_s,
                                     u"unmarked"_s, u"draft"_s,   u"scheduled"_s, u"requested"_s};
  static const QSet<QString> bad{u"outstanding"_s, u"overdue"_s, u"unpaid"_s, u"absent"_s,    u"defaulters"_s,
                                 u"defaulter"_s,   u"missing"_s, u"failed"_s, u"rejected"_s,  u"late"_s,
                                 u"cancelled"_s,   u"down"_s,    u"suspended"_s};
  // The hyphen is kept inside words so that "on-time" can match. Whole words are compared, so
  // "unpaid" doesn't count as "paid".
  static const QRegularExpression split(u"[^a-z-]+"_s);
  bool g = false, w = false, b = false;
  for (const QString &word : text.toLower().split(split, Qt::SkipEmptyParts)) {
    g = g || good.contains(word);
    w = w || waiting.contains(word);
    b = b || bad.contains(word);
  }
  // Repeats within one group count once, but a mix gives no colour: "paid, then overdue" sets both
  // g and b, the sum is 2, and the result is none.
  if (int(g) + int(w) + int(b) != 1) return std::nullopt;
  return g ? verdictGood : w ? verdictWaiting : verdictBad;
}

FigureBuilder FigureBuilder::forAnswer(const QString &answer) {
  static const QRegularExpression bold(u"\\*\\*(.+?)\\*\\*"_s);
  FigureBuilder out;
  for (const QString &line : answer.split(u'\n')) {
    for (auto it = bold.globalMatch(line); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString inner = m.captured(1);
      std::optional<Argb> colour = verdictOf(inner);
      // A bold figure often has no telling word of its own, so up to 60 characters before it on
      // the same line are tried next. In "Pending fees: **₹500**" the word "pending" gives ₹500
      // the waiting colour.
      if (!colour) colour = verdictOf(line.left(m.capturedStart()).right(60));
      out.pairs_.push_back({inner, colour});
    }
  }
  return out;
}

std::optional<Argb> FigureBuilder::colourFor(const QString &runText) {
  for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
    if (it->text != runText) continue;
    const std::optional<Argb> colour = it->colour;
    // A used pair is removed, so when the same figure is bold twice, the second run gets the
    // second colour. Pairs passed over stay for later calls.
    pairs_.erase(it);
    return colour;
  }
  // A run that isn't in the list is judged by its own words alone.
  return runText.isEmpty() ? std::nullopt : verdictOf(runText);
}

} // namespace kavrel::ai_assist
