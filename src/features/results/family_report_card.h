#pragma once
// The report card panel of the family screens: the newest released term's card (or the term
// the user picked), a term picker and printing of the card shown. Whose card it is stays with
// the host, which gives the terms and the loader.
#include "core/academic/report_cards.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel::results {

class FamilyReportCard : public QWidget {
  Q_OBJECT
public:
  using Loader = std::function<QCoro::Task<academic::SectionReportCards>(QString term)>;
  FamilyReportCard(QString school, QStringList terms, Loader load, QWidget *parent = nullptr);

  // The host's new term list; the card is read again when the list changed.
  void setTerms(const QStringList &terms);
  void pick(const QString &term);
  std::optional<QString> shownTerm() const;
  bool busy() const { return busy_; }
  const std::optional<QString> &error() const { return error_; }
  const std::optional<academic::SectionReportCards> &cards() const { return cards_; }
  QPushButton *printButton() const { return print_; }

  static inline const QString loadFailure = QStringLiteral("Couldn't load the report card. Please try again later.");

private:
  QCoro::Task<void> fetch();
  void redraw();
  QString school_;
  QStringList terms_;
  Loader load_;
  std::optional<QString> picked_;
  std::optional<academic::SectionReportCards> cards_;
  std::optional<QString> error_;
  bool busy_ = false;
  quint64 ticket_ = 0;
  QPushButton *print_ = nullptr;
  QVBoxLayout *column_;
};

} // namespace kavrel::results
