#pragma once
// The photo and logo form fields: they show the value they are given and report new values.
#include "features/common/kv_icons.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel {

// The bytes of an image file the user picks, or nothing when cancelled.
QCoro::Task<std::optional<QByteArray>> pickPhotoBytes(QWidget *context);

class PhotoField : public QWidget {
  Q_OBJECT
public:
  PhotoField(const QString &label, const QString &value, std::function<void(QString)> onChanged,
             QWidget *parent = nullptr);
  bool hasPhoto() const { return value_.startsWith(u"data:"); }
  QPushButton *uploadButton() const { return upload_; }
  QPushButton *removeButton() const { return remove_; } // null without a photo
  // Runs the upload button's work: pick, convert, report (tests await it).
  QCoro::Task<void> upload();

private:
  QString value_;
  std::function<void(QString)> onChanged_;
  QPushButton *upload_;
  QPushButton *remove_ = nullptr;
};

// A logo (data URL or web address) in a rounded square, or the fallback.
class LogoImage : public QWidget {
  Q_OBJECT
public:
  enum class Shows { picture, svgIcon, brokenIcon, fallback, loading };
  LogoImage(const QString &source, int size, QWidget *fallback = nullptr, QWidget *parent = nullptr);
  Shows shows() const { return shows_; }
  QSize sizeHint() const override { return {size_, size_}; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  QCoro::Task<void> fetch(QString url);
  int size_;
  Shows shows_ = Shows::fallback;
  QImage picture_;
  QWidget *fallback_ = nullptr;
  // Owns the picture fetch; last, so it goes first and the fetch ends while the rest stands.
  QObject fetches_;
};

class LogoField : public QWidget {
  Q_OBJECT
public:
  LogoField(const QString &label, const QString &value, const QString &fileName,
            std::function<void(QString, QString)> onChanged, qint64 maxBytes, bool allowUrl,
            QWidget *parent = nullptr);
  QPushButton *uploadButton() const { return upload_; }
  QPushButton *removeButton() const { return remove_; }
  QLineEdit *urlEdit() const { return url_; }
  LogoImage *image() const { return image_; }
  QCoro::Task<void> upload();

private:
  QString value_;
  std::function<void(QString, QString)> onChanged_;
  qint64 maxBytes_;
  LogoImage *image_;
  QPushButton *upload_;
  QPushButton *remove_ = nullptr;
  QLineEdit *url_ = nullptr;
};

} // namespace kavrel
