#pragma once
// The greeting banner at the top of every home page: it draws the title and subtitle it is
// given (callers compose them) above a short tagline.
#include <QWidget>

class QLabel;

namespace kavrel::home {

class HomeHero : public QWidget {
  Q_OBJECT
public:
  HomeHero(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
  QString title() const;
  QString subtitle() const;

  static QString tagline();
  // In place of the school's tagline, for a home that is not a school's.
  void setTagline(const QString &text);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QLabel *title_;
  QLabel *subtitle_;
  QLabel *tag_;
};

// The subtitle callers compose: the school's name and the role, empty parts left out,
// joined by " · ".
QString heroSubtitle(const QString &school, const QString &role);


} // namespace kavrel::home

namespace kavrel {
class Session;
}

namespace kavrel::home {
// The banner of the signed-in user: greetingFor of the trimmed full name over the school and
// the role.
HomeHero *sessionHero(const Session *session, QWidget *parent = nullptr);
} // namespace kavrel::home
