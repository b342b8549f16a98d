/*
 * Turns a picked image file into the JPEG data URI stored for the profile. The file is decoded
 * with its content deciding the format, shrunk when too large, painted onto an opaque white canvas
 * and encoded as JPEG in memory. A read failure maps the reader's error to a reason for the user,
 * and a failed encoding has its own message. On success only dataUri is set; on failure only error
 * is.
 */
#include "screens/edit_profile_screen/profile_photo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace profile_photo {

namespace {

// UnknownError breaks out of the switch to the generic message below.
QString readerErrorText(QImageReader::ImageReaderError error) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("berkas tidak ditemukan");
    case QImageReader::DeviceError:
        return QStringLiteral("berkas tidak dapat dibaca");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("berkas bukan gambar yang dikenali");
    case QImageReader::InvalidDataError:
        return QStringLiteral("isi berkas bukan gambar yang utuh");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("gambar tidak dapat dibaca");
}

} // namespace

Prepared prepare(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The format is judged by the content, not the file's name: a text file named .png is not a
    // picture.
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return {QString(), readerErrorText(reader.error())};

    QSize size = picture.size();
    // Only an oversize picture is scaled: 2000 by 1000 becomes 500 by 250, while 300 by 200 keeps
    // its size, so nothing is enlarged.
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        size.scale(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
    // expandedTo keeps each side at least 1: 5000 by 2 scales to 500 by 0 (integer division),
    // which becomes 500 by 1. Format_RGB32 holds no alpha.
    QImage fitted(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so the canvas is filled first;
    // transparent parts of the picture then show this white.
    fitted.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has finished before the canvas is
        // encoded.
        QPainter painter(&fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled smoothly to the exact canvas size first, so drawing it into the
        // full canvas rectangle needs no further resampling.
        painter.drawImage(
            QRect(QPoint(0, 0), fitted.size()),
            picture.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(fitted))
        return {QString(), QStringLiteral("gambar tidak dapat diubah menjadi JPEG")};
    // The prefix plus the Base64 of the JPEG bytes forms the complete data URI.
    return {QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64()),
            QString()};
}

} // namespace profile_photo
