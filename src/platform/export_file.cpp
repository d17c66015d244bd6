// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/export_file.h"

#include <QBuffer>
#include <QFile>
#include <cstdint>
#include <span>

#include "core/read_file.h"
#include "core/safe_file.h"

namespace velmor {

namespace {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::optional<QString> sameFileRefusal(const QString& path, const QString& source) {
    if (source.isEmpty() || !sameFile(localPath(path), localPath(source))) return std::nullopt;
    return QStringLiteral("%1: this is the same file as %2; nothing written").arg(path, source);
}

}  // namespace

std::optional<QString> saveExportBytes(const QString& path, const QByteArray& bytes,
                                       const QString& source) {
    if (auto refused = sameFileRefusal(path, source)) return refused;
    const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::size_t(bytes.size()));
    if (const auto err = saveFileAtomically(localPath(path), data))
        return path + QStringLiteral(": ") + QString::fromStdString(err->reason);
    return std::nullopt;
}

std::optional<QString> saveRenderedExport(const QString& path, const ExportRenderer& render,
                                          const QString& source) {
    if (auto refused = sameFileRefusal(path, source)) return refused;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (auto why = render(buffer)) return path + QStringLiteral(": ") + *why;
    }
    return saveExportBytes(path, bytes, source);
}

}  // namespace velmor
