#pragma once
// Two guide pages of the platform console: the index of its set-up areas, each explained on a
// page of its own that leads to where the area is done, and the way to the marketing site's
// admin. Neither reads or writes anything.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kavrel::superadmin {

struct SetupLink {
  QString href;
  QString label;
};

struct PlatformSetupSection {
  QString key, group, title, href, buttonLabel, description, icon;
  QStringList points;
  QList<SetupLink> links; // done elsewhere
};

// The four areas, in the order of the index.
const QList<PlatformSetupSection> &platformSetupSections();

class PlatformSetupScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformSetupScreen(QWidget *parent = nullptr);
};

class PlatformSetupSectionScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformSetupSectionScreen(PlatformSetupSection section, QWidget *parent = nullptr);
};

class PlatformMarketingScreen : public QWidget {
  Q_OBJECT
public:
  explicit PlatformMarketingScreen(QWidget *parent = nullptr);
};

} // namespace kavrel::superadmin
