/*
 * Reads and rewrites student remarks inside one JSON document. Readers treat a missing or
 * misshapen level as empty. The writer changes a copy, so the caller's document stays as it was.
 */
#include "core/academic/card_remarks.h"

#include "core/academic/json_read.h"

namespace kavrel::academic {

namespace {

const Json &objectOr(const Json &v) {
  // Static, because a reference to it is returned.
  static const Json empty = Json::object();
  return v.is_object() ? v : empty;
}

Remarks remarksIn(const Json &group) {
  Remarks out;
  for (const auto &[id, remark] : objectOr(group).items())
    out.insert(qs(id), textOr(remark));
  return out;
}

} // namespace

QString cardGroupKey(const QString &sectionId, const QString &term) { return sectionId + u"::"_s + term; }

Remarks termRemarks(const Json &document, const QString &sectionId, const QString &term) {
  // The temporary key string lives until the end of this full expression, long enough for the
  // lookup.
  return remarksIn(member(objectOr(member(document, "byTerm")), ss(cardGroupKey(sectionId, term)).c_str()));
}

Remarks legacyRemarks(const Json &document) { return remarksIn(member(document, "byStudent")); }

Json withTermRemarks(const Json &document, const QString &sectionId, const QString &term,
                     const Remarks &remarks) {
  Json doc = objectOr(document);
  Json byTerm = objectOr(member(doc, "byTerm"));
  const std::string key = ss(cardGroupKey(sectionId, term));
  Json group = Json::object();
  // Starts from the stored group, so students missing from the new remarks keep theirs: stored a
  // and b, with b sent blank, leaves a.
  for (const auto &[id, remark] : objectOr(member(byTerm, key.c_str())).items())
    group[id] = ss(textOr(remark));
  for (auto it = remarks.cbegin(); it != remarks.cend(); ++it) {
    const QString remark = it.value().trimmed();
    if (remark.isEmpty())
      group.erase(ss(it.key()));
    else
      group[ss(it.key())] = ss(remark);
  }
  byTerm[key] = std::move(group);
  doc["byTerm"] = std::move(byTerm);
  return doc;
}

} // namespace kavrel::academic
