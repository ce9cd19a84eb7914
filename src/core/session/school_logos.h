#pragma once
// Each school's logo lives in its settings document "general" (`logoUrl`, `logoName`). The
// platform administrators' school screens read and write it in another school than their own,
// so the calls run through `Session.inSchool`; the addresses are remembered for the whole run.
#include "core/session/session.h"

#include <QHash>
#include <QObject>

namespace kavrel {

struct SchoolLogo {
  QString name;
  QString url;
};

// A whole number that rises with every change of the remembered logos; lists redraw on it.
class LogoChanges : public QObject {
  Q_OBJECT
public:
  int value() const { return value_; }
  void raise() {
    ++value_;
    Q_EMIT changed();
  }
Q_SIGNALS:
  void changed();

private:
  int value_ = 0;
};

class SchoolLogos {
public:
  static LogoChanges &changes();
  // The remembered address (empty: no logo), or none when nothing is remembered.
  static std::optional<QString> cached(const QString &schoolId);
  static void remember(const QString &schoolId, const QString &url);
  static void forget();
  // The settings form calls this after saving a document; "general" holds the logos.
  static void settingSaved(const QString &key);

  static SchoolLogo read(const Json &reply);
  static Json withLogo(const Json &current, const QString &url, const QString &name);
  static QCoro::Task<SchoolLogo> readFor(Session &session, QString schoolId);
  static QCoro::Task<void> writeFor(Session &session, QString schoolId, QString url, QString name);
  static QCoro::Task<void> writeWith(ApiClient &client, QString url, QString name);

  static inline const QString path = u"/api/erp/settings/general"_s;

private:
  static QHash<QString, QString> &byId();
};

} // namespace kavrel
