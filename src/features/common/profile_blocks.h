#pragma once
// Display-only building blocks of the profile pages.
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <QImage>
#include <QLabel>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace kavrel {

// The first characters of the first two words, upper-cased; "" for a blank name.
QString profileInitials(const QString &name);
// Tiles a line of ProfileStatGrid at `width` pixels.
int profileTilesPerLine(int tiles, double width);

class ProfilePanel : public QWidget {
  Q_OBJECT
public:
  struct Action {
    QString label;
    std::function<void()> onPressed;
  };
  ProfilePanel(QWidget *body, std::optional<QString> title = std::nullopt, std::optional<KvIcon> icon = std::nullopt,
               std::optional<Action> action = std::nullopt, QWidget *parent = nullptr);
  bool hasHeader() const { return header_ != nullptr; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QWidget *header_ = nullptr;
};

class ProfileKeyValue : public QWidget {
  Q_OBJECT
public:
  ProfileKeyValue(const QString &label, const QString &value, QWidget *valueControl = nullptr,
                  QWidget *parent = nullptr);
  QLabel *valueLabel() const { return value_; } // null when a value control is shown

private:
  QLabel *value_ = nullptr;
};

class ProfileIconRow : public QWidget {
  Q_OBJECT
public:
  ProfileIconRow(KvIcon icon, const QString &label, const QString &value, bool wrap = false,
                 QWidget *parent = nullptr);
};

class ProfileStatTile : public QWidget {
  Q_OBJECT
public:
  ProfileStatTile(const QString &label, const QString &value, KvIcon icon, Argb iconBackground,
                  const QString &note = {}, bool alert = false, QWidget *parent = nullptr);
  QLabel *noteLabel() const { return note_; } // null without a note

protected:
  void paintEvent(QPaintEvent *) override;

private:
  KvIcon icon_;
  Argb iconBackground_;
  QLabel *note_ = nullptr;
};

class ProfileStatGrid : public QWidget {
  Q_OBJECT
public:
  explicit ProfileStatGrid(QList<QWidget *> tiles, QWidget *parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {600, heightForWidth(600)}; }
  QList<QWidget *> tiles() const { return tiles_; }

protected:
  void resizeEvent(QResizeEvent *) override;

private:
  QList<QWidget *> tiles_;
};

struct ProfileTab {
  std::optional<int> count;
  QString key;
  QString label;
};

class ProfileTabs : public QWidget {
  Q_OBJECT
public:
  ProfileTabs(QList<ProfileTab> tabs, const QString &selected, std::function<void(QString)> onChoose,
              QWidget *parent = nullptr);
  // The tab of `key` (object name "profile-tab-" + key), or null.
  QPushButton *tab(const QString &key) const;

protected:
  void paintEvent(QPaintEvent *) override;
};

// A grey chip with a hairline border, named "profileChip".
KvChip *profileChip(const QString &text, QWidget *parent = nullptr);
// A chip with a dot, green when active, named "profileStatusPill".
KvChip *profileStatusPill(const QString &text, bool active, QWidget *parent = nullptr);

class ProfileTile : public QWidget {
  Q_OBJECT
public:
  ProfileTile(const QString &name, const QString &photo, int size = 64, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }
  // What shows: the picture, the initials, or the person icon.
  enum class Shows { picture, initials, personIcon };
  Shows shows() const;
  QString initials() const { return initials_; }
  // The address being fetched, when the photo is a web address.
  QString fetching() const { return fetching_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QCoro::Task<void> fetch(QString url);
  int size_;
  QString initials_;
  QString fetching_;
  QImage picture_;
  // Owns the picture fetch; last, so it goes first and the fetch ends while the rest stands.
  QObject fetches_;
};

class ProfileEmpty : public QLabel {
  Q_OBJECT
public:
  explicit ProfileEmpty(const QString &text, QWidget *parent = nullptr);
};

} // namespace kavrel
