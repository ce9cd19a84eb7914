/*
 * Builds the wrapped grey note and the scrolling column that the timetable sheets fill with their
 * fields.
 */
#include "features/timetable/sheet_parts.h"

#include "core/net/api_error.h"
#include "features/common/bottom_sheet.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::timetable {

QLabel *sheetNote(const QString &text, QWidget *parent) {
  auto *note = new QLabel(text, parent);
  // Without this, QLabel guesses the format and could read text with tags as markup.
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setFont(kvFont(12.5));
  setTextColor(note, Kv::muted);
  return note;
}

QVBoxLayout *sheetColumn(BottomSheet *sheet, QVBoxLayout *outer, QScrollArea *&scroll) {
  scroll = new QScrollArea(sheet->body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *inner = new QWidget(scroll);
  auto *box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 4, 0);
  box->setSpacing(10);
  // The layout is already set on inner, as QScrollArea needs; callers reach inner through
  // scroll->widget().
  scroll->setWidget(inner);
  outer->addWidget(scroll, 1);
  return box;
}

} // namespace kavrel::timetable
