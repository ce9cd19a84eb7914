#pragma once
// Parent pickup passes: one wallet card per parent or guardian of a student, worked out from
// the student's record each time (nothing is stored), and the drawing of either side.
//
// A pass number is made of public facts (the school's initials, the year, the admission
// number), so anyone can make a card that looks right: the card is a convenience for the gate,
// never a proof. Nothing here marks a pass as checked; the school checks the holder.
#include "core/values/models.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

namespace kavrel {

struct PickupPass {
  QString holderName, relation, studentName, className, sectionName, passNo, phone, address, validUpto, photo;
};

inline constexpr QColor pickupTemplateColours[] = {QColor(0x0A, 0x55, 0xEB), QColor(0x0E, 0x74, 0x90),
                                                   QColor(0x4D, 0x7C, 0x0F), QColor(0x0F, 0x76, 0x6E),
                                                   QColor(0xA2, 0x1C, 0xAF)};
extern const QString pickupPlaceholderPhone;
extern const QString pickupPlaceholderAddress;

// "RPS" of Riverside Public School: letters that start a word, at most three; "S" for none.
QString pickupSchoolPrefix(const QString &school);
// The letters (upper-cased) and digits of the admission number (else of the id), padded to
// four with leading zeros: one student's passes never share a number with another's.
QString pickupNumberPart(const StudentRecord &student);
std::vector<PickupPass> pickupPassesFor(const StudentRecord &student, const QString &className, const QString &school,
                                        const QString &sectionName, const QString &validUpto, int year);
std::vector<PickupPass> pickupPassesFor(const StudentRecord &student, const QString &className, const QString &school,
                                        const QString &sectionName, const QString &validUpto);
// "31 Mar " and the year the school year of `date` ends in.
QString pickupValidUpto(const QDate &date);

// One side of a pass at its full size: 420 × 266, or 266 × 420 upright.
class PickupPassCard : public QWidget {
  Q_OBJECT
public:
  PickupPassCard(PickupPass pass, QString school, QColor accent, bool horizontal, bool back, QWidget *parent = nullptr);
  static QSize fullSize(bool horizontal) { return horizontal ? QSize(420, 266) : QSize(266, 420); }
  QSize sizeHint() const override { return fullSize(horizontal_); }
  const PickupPass &pass() const { return pass_; }
  bool back() const { return back_; }
  // Whether the holder's photo is drawn (a data URL that decodes), else the person icon.
  bool hasPhoto() const { return !photo_.isNull(); }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  PickupPass pass_;
  QString school_;
  QColor accent_;
  bool horizontal_, back_;
  QImage photo_;
};

// A side drawn at full size and shown scaled down to fit 300 × 190 (or 190 × 300).
class ScaledPassSide : public QWidget {
  Q_OBJECT
public:
  ScaledPassSide(PickupPassCard *card, QWidget *parent = nullptr);
  QSize sizeHint() const override { return size_; }
  QSize minimumSizeHint() const override { return size_; }
  PickupPassCard *card() const { return card_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  PickupPassCard *card_;
  QSize size_;
  QPixmap drawn_;
};

} // namespace kavrel
