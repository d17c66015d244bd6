// SPDX-License-Identifier: GPL-3.0-or-later
// What poppler's tools read from a PDF file: its text (pdftotext, the layout
// kept) and its page count (pdfinfo), as a reader of the file would get them.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace velmor::testing {

inline QString runPoppler(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, p.errorString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString& path) {
    return runPoppler(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

inline int pdfPages(const QString& path) {
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every font of the document embedded ("yes" in pdffonts' emb column).
inline bool pdfFontsEmbedded(const QString& path, int* fonts = nullptr) {
    const QStringList lines =
        runPoppler(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
    int n = 0;
    bool all = lines.size() >= 2;
    for (qsizetype i = 2; i < lines.size(); ++i, ++n) {
        const QStringList cols = lines[i].split(QRegularExpression(QStringLiteral("\\s+")));
        // name type [type] encoding emb sub uni object ID: emb is the fifth from the end.
        all = all && cols.size() >= 7 && cols[cols.size() - 5] == u"yes";
    }
    if (fonts) *fonts = n;
    return all;
}

}  // namespace velmor::testing
