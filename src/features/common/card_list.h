#pragma once
// A long list of cards over an item model: each row gives a CardData (title, pill, lines,
// chips and buttons) that the delegate paints, so thousands of rows cost no widgets. A click
// on a button, or Enter and a click elsewhere on the card ("open"), is reported as an action.
#include "core/values/kv.h"

#include <QAbstractListModel>
#include <QListView>
#include <QMetaType>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavrel {

using namespace Qt::StringLiterals;

struct CardButton {
  enum Kind { filled, outlined, text, icon };
  QString key;
  QString label; // the tooltip of an icon button
  Kind kind = outlined;
  QString iconKey; // for icon buttons
  bool enabled = true;
};

struct CardChip {
  QString text;
  KvTone tone = KvTone::neutral;
};

struct CardData {
  QString title;
  QString pill;
  KvTone pillTone = KvTone::brand;
  // In place of the tone's colours, where an area's status words have tones of their own.
  std::optional<KvToneColors> pillColors;
  QStringList lines;      // ink, one line each
  std::optional<Argb> lineColor; // in place of ink (a refused row's red)
  QStringList mutedLines; // small grey
  QList<CardChip> chips;
  QList<CardButton> buttons;
  // Everything a screen reader hears for the card.
  QString spoken() const;
};

inline constexpr int cardDataRole = Qt::UserRole + 40;

// A model of cards built on demand from the row number.
class CardModel : public QAbstractListModel {
  Q_OBJECT
public:
  using Build = std::function<CardData(int row)>;
  explicit CardModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
  // Replaces every row.
  void reset(int count, Build build);
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex &index, int role) const override;

private:
  int count_ = 0;
  Build build_;
};

class CardListView : public QListView {
  Q_OBJECT
public:
  explicit CardListView(QWidget *parent = nullptr);
  // The rectangles of a card's buttons for a card drawn in `rect` (tests click them).
  static QList<QRect> buttonRects(const CardData &card, const QRect &rect, const QFont &font);
  // Presses the button `key` of `row` as a click would (disabled buttons do nothing).
  bool trigger(int row, const QString &key);
  // Room around the cards (the floating button's room below the last one).
  void setCardMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }

Q_SIGNALS:
  // `key` is a button's key, or "open".
  void action(int row, const QString &key);

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

} // namespace kavrel

Q_DECLARE_METATYPE(kavrel::CardData)
