// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that describe Velmor outside the program, as the build makes
// them: the Debian package's long description, the AppStream metainfo and
// both manual pages say what the README's introduction says and name every
// sub-command velmor-tool lists, with its summary; no manual page repeats
// the help's summary line, which its NAME line already gives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace {

void writeText(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString collapsed(QString text) { return text.replace(QRegularExpression("\\s+"), " ").trimmed(); }

QString run(const QString& program, const QStringList& args) {
    static int argc = 1;
    static char name[] = "package_texts_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // never destroyed
    (void)app;
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) p.kill();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The README's first paragraph after its title, as plain text.
QString readmeIntroduction() {
    const QStringList lines = readText(VELMOR_SOURCE_DIR "/README.md").split('\n');
    QStringList paragraph;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            if (paragraph.isEmpty()) continue;
            break;
        }
        paragraph << lines[i];
    }
    QString text = paragraph.join(' ');
    text.replace(QRegularExpression("!\\[[^]]*\\]\\([^)]*\\)"), "");
    text.replace(QRegularExpression("\\[([^]]*)\\]\\([^)]*\\)"), "\\1");
    return collapsed(text.remove('`').remove("**"));
}

// velmor-tool's sub-commands and their summaries, from its help.
std::vector<std::pair<QString, QString>> subcommands() {
    std::vector<std::pair<QString, QString>> list;
    const QString help = run(VELMOR_BIN_DIR "/velmor-tool", {"--help"});
    const QRegularExpression item("^  ([a-z][a-z0-9_-]*) +(.+)$");
    bool inList = false;
    for (const QString& line : help.split('\n')) {
        if (line.compare("Subcommands:", Qt::CaseInsensitive) == 0) {
            inList = true;
        } else if (const auto m = item.match(line); inList && m.hasMatch()) {
            list.emplace_back(m.captured(1), m.captured(2).trimmed());
        } else {
            inList = false;
        }
    }
    return list;
}

// The help's summary line: its first line that is neither empty nor the usage.
QString helpSummary(const QString& program) {
    for (const QString& line : run(program, {"--help"}).split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith("Usage:")) return line.trimmed();
    return {};
}

QString xmlText(QString xml) {
    xml.remove(QRegularExpression("<!--.*?-->", QRegularExpression::DotMatchesEverythingOption));
    xml.replace(QRegularExpression("<[^>]*>"), " ");
    xml.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    return collapsed(xml);
}

// A manual page's words: the text of its lines, its requests' arguments,
// without comments and font changes.
QString roffText(const QString& page) {
    QStringList words;
    for (QString line : page.split('\n')) {
        if (line.startsWith(".\\\"")) continue;
        if (line.startsWith('.')) line = line.section(' ', 1).remove('"');
        line.remove(QRegularExpression("\\\\f(\\[[^]]*\\]|\\(..|.)"));
        line.remove("\\/").remove("\\,").remove("\\&");
        line.replace("\\-", "-").replace("\\e", "\\");
        words << line;
    }
    return collapsed(words.join(' '));
}

QString manPage(const char* name) {
    QProcess gzip;
    gzip.start("gzip", {"-dc", QStringLiteral(VELMOR_BUILD_DIR "/man/%1.1.gz").arg(name)});
    gzip.waitForFinished(30000);
    return QString::fromUtf8(gzip.readAllStandardOutput());
}

class PackageTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        intro = readmeIntroduction();
        ASSERT_GT(intro.size(), 200) << intro.toStdString();
        commands = subcommands();
        ASSERT_GE(commands.size(), 12u) << "velmor-tool --help lists its sub-commands";
    }
    // `text` (plain, collapsed) says the introduction and lists every
    // sub-command with its summary; nothing of the old short description.
    void expectComplete(const char* what, const QString& text) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(text.contains(intro)) << text.toStdString();
        for (const auto& [name, summary] : commands)
            EXPECT_TRUE(text.contains(name + ": " + summary)) << name.toStdString();
        EXPECT_FALSE(text.contains("exports them as text and analyses them for peaks"));
    }
    QString intro;
    std::vector<std::pair<QString, QString>> commands;
};

TEST_F(PackageTexts, TheDebianDescriptionAndTheMetainfoSayTheIntroductionAndEverySubCommand) {
    expectComplete("Debian description",
                   collapsed(readText(VELMOR_BUILD_DIR "/package/description.txt")));
    expectComplete("metainfo", xmlText(readText(VELMOR_BUILD_DIR "/share/metainfo/" VELMOR_APP_ID
                                                                 ".metainfo.xml")));
}

TEST_F(PackageTexts, TheManualPagesSayTheIntroductionAndDoNotRepeatTheHelpsSummary) {
#ifndef VELMOR_MAN_PAGES
    GTEST_SKIP() << "built without help2man";
#endif
    for (const char* program : {"velmor", "velmor-tool"}) {
        SCOPED_TRACE(program);
        const QString page = manPage(program);
        ASSERT_TRUE(page.contains(".SH DESCRIPTION")) << page.toStdString();
        const QString text = roffText(page);
        EXPECT_TRUE(text.contains(intro)) << text.toStdString();
        EXPECT_FALSE(text.contains("exports them as text and analyses them for peaks"));
        const QString summary = helpSummary(QStringLiteral(VELMOR_BIN_DIR "/") + program);
        ASSERT_FALSE(summary.isEmpty());
        EXPECT_FALSE(text.contains(collapsed(summary))) << summary.toStdString();
    }
    // velmor-tool's page: each sub-command in the description and a section
    // of its own with its whole help.
    const QString page = manPage("velmor-tool");
    const QString description =
        roffText(page.section(".SH DESCRIPTION", 1).section(QRegularExpression("\n\\.SH "), 0, 0));
    const QString sections = "\n" + page.section("\n.SH \"SUB-COMMANDS\"\n", 1);
    for (const auto& [name, summary] : commands) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(description.contains(QRegularExpression("\\b" + name + "\\b")));
        const QString own = sections.section("\n.SS " + name + "\n", 1)
                                .section(QRegularExpression("\n\\.S[SH] "), 0, 0);
        const QString help = run(VELMOR_BIN_DIR "/velmor-tool", {name, "--help"});
        ASSERT_FALSE(help.isEmpty());
        EXPECT_EQ(collapsed(roffText(own)).toStdString(), collapsed(help).toStdString());
    }
}

// The texts follow the program without an edit: a sub-command added to the
// tool (its summary on the next line after a long name, text that CMake's
// lists or roff would misread) and a new introduction are in them at the
// next build.
TEST(PackageTextsGenerator, ANewSubCommandAndANewIntroductionNeedNoEdit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.filePath("tool");
    writeText(tool, R"(#!/bin/sh
if [ "$1" = --help ]; then cat <<'END'
tool: one line
Usage: tool [OPTIONS] SUBCOMMAND

Subcommands:
  alpha                       First; with [brackets] and a \ backslash
  a-long-name-that-pushes-its-summary-down
                              Its summary, on the next line
  beta                        Last one

Trailing text
END
else printf '%s\n' "Help of $1" ".a line that starts with a dot" "[not a section]"; fi
)");
    QFile::setPermissions(tool, QFile::permissions(tool) | QFileDevice::ExeOwner);
    writeText(dir.filePath("README.md"),
              "# Name\n\nThe `new` introduction, with a [link](https://x)\n"
              "on two lines.\n\nNot this paragraph.\n");
    QProcess cmake;
    cmake.start(VELMOR_CMAKE_COMMAND,
                {"-DREADME=" + dir.filePath("README.md"), "-DTOOL=" + tool,
                 "-DTEMPLATES=" VELMOR_SOURCE_DIR "/resources", "-DOUT=" + dir.path(),
                 "-DMETAINFO=" + dir.filePath("metainfo.xml"), "-P",
                 VELMOR_SOURCE_DIR "/resources/generate/package_texts.cmake"});
    ASSERT_TRUE(cmake.waitForFinished(30000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().toStdString();

    const QString intro = "The new introduction, with a link on two lines.";
    const QStringList items = {
        "alpha: First; with [brackets] and a \\ backslash",
        "a-long-name-that-pushes-its-summary-down: Its summary, on the next line",
        "beta: Last one"};
    const QString debian = collapsed(readText(dir.filePath("description.txt")));
    const QString metainfo = xmlText(readText(dir.filePath("metainfo.xml")));
    EXPECT_TRUE(debian.startsWith(intro)) << debian.toStdString();
    for (const QString& text : {debian, metainfo}) {
        EXPECT_TRUE(text.contains(intro)) << text.toStdString();
        for (const QString& item : items) EXPECT_TRUE(text.contains(item)) << item.toStdString();
        EXPECT_FALSE(text.contains("Not this paragraph")) << text.toStdString();
        EXPECT_FALSE(text.contains("Trailing")) << text.toStdString();
    }
    for (const QString& line : readText(dir.filePath("description.txt")).split('\n'))
        EXPECT_LE(line.size(), 79) << line.toStdString();
    // The manual page's include: roff's minus signs, and the help's lines
    // that roff or help2man would read as requests or sections guarded.
    const QString include = readText(dir.filePath("velmor-tool.h2m"));
    EXPECT_TRUE(
        include.contains("alpha, a\\-long\\-name\\-that\\-pushes\\-its\\-summary\\-down, beta."))
        << include.toStdString();
    for (QString name : {"alpha", "a-long-name-that-pushes-its-summary-down", "beta"}) {
        const QString help = QStringLiteral(
                                 "Help of %1\n"
                                 "\\&.a line that starts with a dot\n"
                                 "\\&[not a section]\n")
                                 .arg(QString(name).replace("-", "\\-"));
        EXPECT_TRUE(include.contains("\n.SS " + name + "\n.nf\n" + help + ".fi\n"))
            << name.toStdString();
    }
    EXPECT_TRUE(readText(dir.filePath("velmor.h2m")).contains(intro));
}

}  // namespace
