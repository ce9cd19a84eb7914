/*
 * Draws single dataset values as widgets and shows one row's fields and actions in a bottom sheet.
 * The sheet lists the fields that hold something, passing each value to the cell builder, which
 * picks a widget by the field's kind. File chips start a save of their own and leave the sheet
 * open. The edit and action buttons all end in one coroutine, which asks for confirmation where
 * the action wants it and then closes the sheet with a number. The sheet performs no action
 * itself: its opener reads that number and acts on it.
 */
#include "features/records/dataset_detail.h"

#include "core/values/rupee_text.h"
#include "core/records/dataset_view.h"
#include "core/values/platform_format.h"
#include "core/values/status_words.h"
#include "features/common/confirm_dialog.h"
#include "features/common/cp_kit.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/net_image.h"
#include "features/common/plain_text.h"
#include "features/common/platform_glue.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/records/record_values.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::records {

namespace {

// a brand status is shown grey like any other that carries no warning
QWidget *pill(const QString &text, KvTone tone, QWidget *parent) {
  return cpPill(text, tone == KvTone::brand ? KvTone::neutral : tone, parent);
}

// Falls back from "name" to "file_name" to the plain word "file", so a chip never has an empty
// caption.
QString fileLabel(const Json &item) {
  QString name = strOf(item, "name");
  if (name.isEmpty()) name = strOf(item, "file_name");
  return name.isEmpty() ? u"file"_s : name;
}

// A data URL is decoded at once, and a web address gives an empty 48-pixel label that is filled
// when the image arrives. Anything else, including a data URL whose bytes are no readable image,
// drops the label and shows a dash.
QWidget *photoCell(const QString &text, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setFixedSize(48, 48);
  label->setAccessibleName(u"Photo"_s);
  if (const std::optional<QByteArray> bytes = dataUrlBytes(Json(ss(text)))) {
    QImage image;
    if (image.loadFromData(*bytes)) {
      label->setPixmap(coverSquare(image, 48, 24, label->devicePixelRatioF()));
      return label;
    }
  } else if (text.startsWith(u"http"_s)) {
    QPointer<QLabel> guard(label);
    // The lambda captures nothing on purpose: its closure is a temporary that is gone once the
    // call suspends, while parameters are copied into the coroutine frame. The guarded pointer
    // covers a cell deleted during the download. A download that gives no image leaves the label
    // blank.
    [](QPointer<QLabel> guard, QUrl url) -> QCoro::Task<void> {
      const std::optional<QImage> image = co_await fetchImage(url, guard.data());
      if (guard && image) guard->setPixmap(coverSquare(*image, 48, 24, guard->devicePixelRatioF()));
    }(guard, QUrl(text));
    return label;
  }
  delete label;
  return plainLine(u"—"_s, parent, Kv::secondary);
}

} // namespace

// The kinds are tested in turn, and an unknown one ends as plain text. Null becomes empty text, so
// the "bool" and "files" branches look at the value itself instead.
QWidget *datasetValueCell(const Json &value, const QString &kind, bool compact, QWidget *parent) {
  const QString text = value.is_null() ? QString() : textOf(value);
  if (kind == u"bool"_s)
    return datasetYes(value) ? pill(u"Yes"_s, KvTone::ok, parent) : pill(u"No"_s, KvTone::neutral, parent);
  if (kind == u"badge"_s) return pill(platformTitleCase(text), datasetStatusTone(text), parent);
  if (kind == u"files"_s) {
    auto *box = new QWidget(parent);
    auto *flow = new FlowLayout(box, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    if (value.is_array())
      for (const Json &item : value) {
        // Entries that are not objects are skipped, so a non-empty array can still give no chips;
        // the count below therefore looks at the layout and not at the array.
        if (!item.is_object()) continue;
        auto *chip = new QPushButton(kvIcon(KvIcon::document, Kv::brand), fileLabel(item), box);
        chip->setProperty("kind", u"outlined"_s);
        chip->setAccessibleName(fileLabel(item));
        // The handler holds its own copy of the item, since the loop's reference is not valid by
        // the time of a click.
        QObject::connect(chip, &QPushButton::clicked, chip, [chip, item] { saveInlineFile(chip, item); });
        flow->addWidget(chip);
      }
    if (flow->count() == 0) {
      delete box;
      return plainLine(u"—"_s, parent, Kv::secondary);
    }
    return box;
  }
  if (kind == u"photo"_s) return photoCell(text, parent);
  if (kind == u"code"_s) return plainLine(statusWords(text), parent, Kv::ink, compact ? 13 : 14, compact ? 700 : 400);
  if (kind == u"money"_s) return plainLine(inrFigure(datasetThousands(text)), parent, Kv::ink, compact ? 13 : 14, 700);
  if (kind == u"date"_s) return plainLine(datasetDate(text), parent, compact ? Kv::secondary : Kv::ink, compact ? 12 : 14);
  return plainLine(text, parent, Kv::ink, compact ? 13 : 14, compact ? 700 : 400);
}

QCoro::Task<void> saveInlineFile(QWidget *context, Json item) {
  QString address = strOf(item, "url");
  if (address.isEmpty()) address = strOf(item, "dataUrl");
  // Only content held inside the record can be saved here. An ordinary address gives no bytes, so
  // the user is told the address, and an empty one is reported as no content.
  const std::optional<QByteArray> bytes = dataUrlBytes(Json(ss(address)));
  if (!bytes) {
    showSnack(context, address.isEmpty() ? u"This file has no content stored."_s : u"Stored at "_s + address);
    co_return;
  }
  const QString mime = dataUrlMime(address);
  const QString name = datasetInlineFileName(strOf(item, "name"), mime);
  // The widget may be closed while the save is under way; the file is still written, only the
  // message is dropped.
  QPointer<QWidget> self(context);
  const SavedFile saved = co_await saveFile(name, *bytes, mime);
  if (self) tellSaved(self, saved);
}

DatasetDetailSheet::DatasetDetailSheet(const DatasetConfig &config, Json row, bool canEdit,
                                       std::function<bool(const DatasetRowAction &)> offered, QWidget *parent)
    : BottomSheet(parent, 0.92, true), config_(config), row_(std::move(row)) {
  setObjectName(u"datasetDetail"_s);
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(20, 8, 20, 16);
  box->setSpacing(12);
  const QString name = datasetRecordName(config_, row_);
  auto *title = plainLine(name.isEmpty() ? config_.title : name, body(), Kv::ink, 18, 700);
  title->setObjectName(u"detailTitle"_s);
  box->addWidget(title);
  setAccessibleName(title->text());

  auto *scroll = new QScrollArea(body());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *fields = new QWidget(scroll);
  auto *grid = new QGridLayout(fields);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  grid->setColumnStretch(1, 1);
  int line = 0;
  for (const DatasetField &f : config_.fields) {
    const Json v = readField(row_, f.path);
    // Blank fields take no grid line, so `line` counts the rows really drawn and stays 0 when
    // every field is empty.
    if (v.is_null() || textOf(v).trimmed().isEmpty()) continue;
    auto *label = plainLine(f.label, fields, Kv::secondary, 13);
    label->setFixedWidth(132);
    grid->addWidget(label, line, 0, Qt::AlignTop);
    grid->addWidget(datasetValueCell(v, f.kind, false, fields), line, 1, Qt::AlignLeft | Qt::AlignTop);
    ++line;
  }
  if (line == 0) grid->addWidget(plainLine(u"This record carries no further detail."_s, fields), 0, 0, 1, 2);
  grid->setRowStretch(line + 1, 1);
  scroll->setWidget(fields);
  box->addWidget(scroll, 1);

  auto *actions = new QWidget(body());
  auto *flow = new FlowLayout(actions, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  if (canEdit) {
    auto *edit = new QPushButton(kvKeyIcon(u"edit"_s, kvColor(Kv::white)), u"Edit"_s, actions);
    edit->setObjectName(u"edit"_s);
    edit->setProperty("kind", u"filled"_s);
    edit->setMinimumHeight(44);
    connect(edit, &QPushButton::clicked, this, [this] { press(editChoice); });
    flow->addWidget(edit);
    buttons_ << edit;
  }
  // The handler keeps the index in config_.rowActions, not the button's position. With three
  // actions and the second hidden, the two buttons close the sheet with 0 and 2, which the opener
  // can look up in its own list.
  for (size_t i = 0; i < config_.rowActions.size(); ++i) {
    const DatasetRowAction &a = config_.rowActions[i];
    if (!a.visibleFor(row_) || !offered(a)) continue;
    auto *b = new QPushButton(a.label, actions);
    b->setObjectName(u"action:"_s + a.callback);
    b->setProperty("kind", u"outlined"_s);
    if (a.destructive) b->setStyleSheet(u"QPushButton { color: #E11D48; border-color: #E11D48; }"_s);
    b->setMinimumHeight(44);
    connect(b, &QPushButton::clicked, this, [this, i] { press(int(i)); });
    flow->addWidget(b);
    buttons_ << b;
  }
  if (flow->count() > 0) box->addWidget(actions);
  else delete actions;
  // Just over half the window: a height of 1000 gives 550, and without a parent window the assumed
  // 800 gives 440.
  const int height = parent && parent->window() ? parent->window()->height() : 800;
  resize(width(), int(height * 0.55));
}

// editChoice is negative, so it skips the lookup in rowActions and closes at once.
QCoro::Task<void> DatasetDetailSheet::press(int choice) {
  if (choice >= 0) {
    const DatasetRowAction &a = config_.rowActions[size_t(choice)];
    if (a.kind == DatasetRowAction::Kind::Run && !a.confirm.isEmpty()) {
      QPointer<DatasetDetailSheet> self(this);
      ConfirmArgs ask{.title = a.label + u'?', .text = a.confirm, .confirm = a.label, .danger = a.destructive};
      const bool yes = co_await confirmDialog(this, ask);
      // The sheet can be deleted or dismissed while the question is open. `self` has to be tested
      // first, because isVisible() must not be called on a deleted sheet.
      if (!self || !yes || !isVisible()) co_return;
    }
  }
  finishWith(choice);
}

} // namespace kavrel::records
