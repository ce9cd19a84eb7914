#include "features/fees/fee_structure_tools.h"

#include "core/finance/money_text.h"
#include "core/files/csv.h"

#include <cmath>

namespace kavrel::fees {

namespace {

qint64 idOf(const Json &head) {
  if (!head.is_object() || !head.contains("id")) return 0;
  const Json &id = head.at("id");
  if (id.is_number()) return qint64(std::trunc(id.get<double>()));
  bool ok = false;
  const qint64 n = textOf(id).trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

QString oneOf(const QString &cell, std::initializer_list<const char16_t *> allowed, const QString &otherwise) {
  for (const char16_t *a : allowed)
    if (cell == QStringView(a)) return cell;
  return otherwise;
}

} // namespace

FeeHeadImport parseFeeHeadsCsv(const QString &text, const std::vector<Json> &existing) {
  FeeHeadImport out;
  qint64 counter = 0;
  for (const Json &h : existing) counter = std::max(counter, idOf(h));
  // quoted cells keep their commas, so "2,500" is one amount
  const QList<QStringList> rows = parseCsv(text);
  int line = 0;
  for (const QStringList &raw : rows) {
    ++line;
    QStringList cells;
    for (int i = 0; i < 6; ++i) cells << (i < raw.size() ? csvTrimmed(raw[i]) : QString());
    const QString &name = cells[0];
    if (name.isEmpty()) continue;
    QString amountText = cells[2];
    if (amountText.endsWith(u"/-"_s)) amountText.chop(2); // "₹1200/-"
    double amount = 0;
    if (!amountText.trimmed().isEmpty()) {
      const ParsedAmount parsed = parseAmount(amountText, u"Amount"_s);
      if (parsed.amount) {
        amount = *parsed.amount;
      } else if (QString(amountText).remove(u'₹').remove(u',').trimmed().toDouble() == 0 &&
                 parsed.error->endsWith(u" must be greater than zero"_s)) {
        amount = 0;
      } else {
        out.problems << u"Line "_s + QString::number(line) + u" (" + name + u"): "_s + *parsed.error + u"."_s;
        continue;
      }
    }
    const QString freq = oneOf(cells[3], {u"Monthly", u"Quarterly", u"Annually", u"One-time"}, u"Monthly"_s);
    Json head = Json::object();
    head["id"] = ++counter;
    head["name"] = ss(name);
    head["category"] = ss(oneOf(cells[1], {u"Academic", u"Facility", u"Optional"}, u"Academic"_s));
    head["amount"] = std::floor(amount) == amount ? Json(qint64(amount)) : Json(amount);
    head["freq"] = ss(freq);
    head["applies"] = ss(cells[4].isEmpty() ? u"All Classes"_s : cells[4]);
    head["mandatory"] = !(cells[5].startsWith(u'o') || cells[5].startsWith(u'O'));
    head["dueIn"] = freq == u"One-time" ? "At event" : "5th of every month";
    head["active"] = true;
    out.heads.push_back(std::move(head));
  }
  return out;
}

} // namespace kavrel::fees
