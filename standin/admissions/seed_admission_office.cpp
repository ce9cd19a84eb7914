// The admissions office's own records of the demo school: this year's campaigns and the form,
// registration and seat fees taken from families before admission.
#include "service/seed_parts.h"

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// Returns the new id so that other records can point to this one. Times are written as UTC text in
// one format, so sorting created_at as text sorts by time.
QString put(School &s, const char *kind, const Json &data, const QDateTime &at) {
  const QString when = at.toUTC().toString(Qt::ISODateWithMs), id = newId();
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, s.id, QString::fromLatin1(kind), jsonText(data), when, when});
  return id;
}

// 10 February 2027 gives 1 April 2026.
QDate fyStart(const QDate &today) { return QDate(today.month() >= 4 ? today.year() : today.year() - 1, 4, 1); }

} // namespace

// The admission records must already be there, since their follow-up fields and the payments are
// built from them. Without any, only the campaigns are written.
void seedAdmissionOffice(School &s, const QDate &today) {
  const QDate start = fyStart(today);
  // At least 1, so the sums below still have a day to work with on 1 April itself.
  const int span = std::max<qint64>(1, start.daysTo(today));
  const QDateTime at(start, QTime(9, 0), Qt::UTC);
  // from counts days after 1 April and days is the length of the run, with 0 for a campaign
  // without an end.
  const struct {
    const char *name, *channel;
    int cost, from, days;
    bool active;
    const char *notes;
  } campaigns[] = {{"Times of India — admissions open", "newspaper", 85000, 5, 30, false, "Half-page, two Sundays."},
                   {"Ring road hoarding", "hoarding", 40000, 20, 90, true, ""},
                   {"Instagram and Facebook reels", "social", 25000, 35, 0, true, "Boosted posts, 3 km radius."},
                   {"Open day and science fair", "event", 15000, 60, 1, false, ""}};
  QStringList campaignIds;
  for (const auto &c : campaigns) {
    // Early in the year a late start is pulled back: on 11 April span is 10, so the hoarding
    // planned for day 20 starts on day 10.
    const QDate from = start.addDays(std::min(c.from, span));
    Json row{{"name", c.name}, {"channel", c.channel}, {"start_on", str(from.toString(Qt::ISODate))}, {"cost", c.cost},
             {"active", c.active}, {"notes", c.notes}};
    row["end_on"] = c.days ? Json(str(from.addDays(c.days).toString(Qt::ISODate))) : Json(nullptr);
    // The ids keep the table's order, which the brought list further down relies on.
    campaignIds << put(s, "admission-campaign", row, at.addDays(c.from));
  }

  // who follows each enquiry up, how the family likes to be reached, and the campaign that
  // brought the campaign-sourced ones: the reels bring the most, the hoarding the fewest
  {
    const char *counsellors[] = {"Ms Kavita Rao", "Mr Arjun Menon", "Ms Farah Khan"};
    const char *modes[] = {"call", "whatsapp", "whatsapp", "sms", "email", ""};
    // Positions in campaignIds. Of every eight enquiries three go to the reels, two each to the
    // newspaper and the open day, and one to the hoarding.
    const int brought[] = {2, 0, 3, 1, 2, 0, 2, 3};
    int tagged = 0;
    QSqlQuery all = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'admission' ORDER BY created_at, rowid"_s, {s.id});
    // Changes are collected first and written after the loop, so the table is not altered while
    // the query is still reading it.
    std::vector<std::pair<QString, Json>> updates;
    int k = 0;
    while (all.next()) {
      Json a = jsonColumn(all.value(1));
      a["counsellor"] = counsellors[k % 3];
      // The empty sixth mode leaves the field out, so every sixth enquiry states no preference.
      if (*modes[k % 6]) a["preferred_contact"] = modes[k % 6];
      // tagged moves on only for campaign enquiries, which keeps the eight-step pattern whole
      // whatever other sources lie between.
      if (a.value("source", Json("")) == Json("campaign")) a["campaign_id"] = str(campaignIds[brought[tagged++ % 8]]);
      updates.emplace_back(all.value(0).toString(), a);
      ++k;
    }
    for (const auto &[id, data] : updates) s.db.run(u"UPDATE records SET data = ? WHERE id = ?"_s, {jsonText(data), id});
  }

  // fees taken from the first enquiries of the pipeline, spread over the financial year
  QSqlQuery q = s.db.run(u"SELECT id, data FROM records WHERE school_id = ? AND kind = 'admission' ORDER BY created_at, rowid LIMIT 14"_s,
                         {s.id});
  const struct {
    const char *kind;
    int amount;
  } kinds[] = {{"form", 500}, {"registration", 2500}, {"seat", 15000}, {"form", 500}, {"other", 1200}, {"registration", 2500}, {"seat", 20000}};
  const char *methods[] = {"cash", "upi", "card", "bank", "cheque", "online", "upi"};
  int n = 0;
  while (q.next()) {
    const Json enquiry = jsonColumn(q.value(1));
    const auto &k = kinds[n % 7];
    // Dividing by 16 with at most 14 payments keeps each date within the span: with 160 days the
    // first falls on day 10 and the fourteenth on day 140.
    const QDate paid = start.addDays(qint64(span) * (n + 1) / 16);
    // Names, class and application number are copied from the enquiry, so a later change there
    // does not reach the payment. The receipt number follows n, giving AR-2026-0001 for the first
    // one of 2026.
    Json row{{"application_id", str(q.value(0).toString())},
             {"receipt_no", str(u"AR-"_s + QString::number(start.year()) + u'-' + QString::number(n + 1).rightJustified(4, u'0'))},
             {"paid_on", str(paid.toString(Qt::ISODate))},
             {"applicant_name", enquiry.value("applicant_name", Json(""))},
             {"class_applied", enquiry.value("class_applied", Json(""))},
             {"parent_name", enquiry.value("parent_name", Json(""))},
             {"application_no", enquiry.value("application_no", Json(""))},
             {"kind", k.kind},
             {"method", methods[n % 7]},
             {"reference", n % 7 == 1 || n % 7 == 4 ? Json(str(u"UTR"_s + QString::number(40021890 + n * 37))) : Json("")},
             {"payer_name", n % 3 == 2 ? Json("") : enquiry.value("parent_name", Json(""))},
             {"amount", k.amount},
             {"status", n == 5 ? "cancelled" : "paid"}};
    // Numbered by the payment's place among all payments, so form numbers have gaps: the first two
    // are F-1001 and F-1004.
    if (QByteArray(k.kind) == "form") row["form_number"] = str(u"F-"_s + QString::number(1001 + n));
    // Must test the same n as the status above, so that the one cancelled payment is the one with
    // a reason.
    if (n == 5) row["cancelled_reason"] = "Paid twice by mistake; refunded.";
    put(s, "admission-payment", row, QDateTime(paid, QTime(11, 15), Qt::UTC));
    ++n;
  }
}

} // namespace kavrel::standin::seeding
