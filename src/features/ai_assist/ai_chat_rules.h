#pragma once
// The chat's plain rules: in what capacity a user asks, the credit chip, the provider notice,
// the greeting, the conversation list's lines, and the colours of bold figures in an answer.
#include "core/api/ai_api.h"
#include "core/values/kv.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavrel::ai_assist {

using namespace Qt::StringLiterals;

enum class AiMode { assistant, tutor };

QString assistantPersonaFor(const std::optional<QString> &role, bool inSchool, bool forTrial = false);

struct QuotaChip {
  QString text;
  Argb fg;
  Argb bg;
};
// Nothing for an unlimited allowance.
std::optional<QuotaChip> quotaChip(const AiQuota &quota);

// The line under the app bar when the provider answers `live` false; nothing otherwise.
std::optional<QString> providerNotice(const Json &reply);

QString greetingFor(const std::optional<QString> &fullName, const QString &blurb);

// "HH:mm" in local time, or empty for a missing or unreadable time.
QString clockOf(const QString &isoDateTime);
// The first ten characters of `updated_at`, else of `created_at`; empty when shorter.
QString conversationDay(const Json &item);
QString conversationTitle(const Json &item);

// The colour a text's words give a figure: exactly one of good, waiting or bad; else none.
std::optional<Argb> verdictOf(const QString &text);

// The colours of an answer's bold runs, taken in the order the runs are drawn.
class FigureBuilder {
public:
  static FigureBuilder forAnswer(const QString &answer);
  // The colour of the next bold run reading `runText`; none draws it in the plain bold style.
  std::optional<Argb> colourFor(const QString &runText);

private:
  struct Pair {
    QString text;
    std::optional<Argb> colour;
  };
  std::vector<Pair> pairs_;
};

inline constexpr Argb verdictGood = opaque(0x15803D);
inline constexpr Argb verdictWaiting = opaque(0xC2410C);
inline constexpr Argb verdictBad = opaque(0xD41F1F);

} // namespace kavrel::ai_assist
