// The rules under the settings screen's actions: reading a server log down to its tail, marking
// its lines, naming a saved log, and measuring and emptying the export caches on disk.
#include "cachefolders.h"
#include "logrules.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Creates missing parent folders first, since opening a file for writing does not. The file is
// closed when the function returns, so its full size is on disk for the caller to measure.
bool writeFile(const QString &path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'x')) == bytes;
}
} // namespace

// The tests share no state: each builds its own input, and the one that touches the disk works
// inside its own temporary folder.
class TestSettingsActionRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jsonLogIsCutToItsTail()
    {
        QJsonArray lines;
        for (int i = 0; i < 1200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        const QJsonObject body { { "totalLines", 5000 }, { "lines", lines } };
        const LogData data = LogRules::parseBody(QJsonDocument(body).toJson(), 500);
        QCOMPARE(data.lines.size(), 500);
        QCOMPARE(data.lines.first(), QStringLiteral("line 700"));
        QCOMPARE(data.lines.last(), QStringLiteral("line 1199"));
        QCOMPARE(data.totalLines, std::optional<qint64>(5000));
        // A larger tail than the log keeps every line.
        QCOMPARE(LogRules::parseBody(QJsonDocument(body).toJson(), 2000).lines.size(), 1200);
    }

    // No row comes near the limit of 500 that bodies() passes, so a missing line here was dropped
    // for its content and not cut off.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("total"); // -1: none
        QTest::newRow("crlf text") << QByteArray("a\r\n\r\nb") << QStringList { "a", "b" } << qint64(-1);
        // A line of spaces alone goes, but spaces or a tab before text stay, so indented log lines
        // keep their shape.
        QTest::newRow("text drops blank lines, keeps inner spaces")
            << QByteArray("  x  \n   \n\ty\n") << QStringList { "  x", "\ty" } << qint64(-1);
        // Blank means something else here than in plain text: three spaces are a line, while an
        // empty string and null are not.
        QTest::newRow("json keeps a blank element, drops empty ones")
            << QByteArray(R"({"totalLines":3,"lines":["a","   ","",null]})") << QStringList { "a", "   " } << qint64(3);
        QTest::newRow("total as text") << QByteArray(R"({"totalLines":"42","lines":["a"]})") << QStringList { "a" }
                                       << qint64(42);
        // The fraction is cut off, not rounded: 42.9 gives 42.
        QTest::newRow("total with a fraction")
            << QByteArray(R"({"totalLines":42.9,"lines":["a"]})") << QStringList { "a" } << qint64(42);
        QTest::newRow("total spelling no number")
            << QByteArray(R"({"totalLines":"many","lines":["a"]})") << QStringList { "a" } << qint64(-1);
        // Valid JSON without a "lines" list, such as a server's error reply, is shown as it
        // arrived and not as an empty log.
        QTest::newRow("object without a lines list is its text")
            << QByteArray(R"({"detail":"Not a valid service"})")
            << QStringList { R"({"detail":"Not a valid service"})" } << qint64(-1);
        QTest::newRow("broken json is text")
            << QByteArray("{oops\nnext") << QStringList { "{oops", "next" } << qint64(-1);
        QTest::newRow("empty") << QByteArray() << QStringList {} << qint64(-1);
        // The escaped bytes are the UTF-8 form of the two characters expected on the second line.
        QTest::newRow("utf-8 lines") << QByteArray("früh\n\xe6\x97\xa5\xe5\xbf\x97") << QStringList { "früh", "日志" }
                                     << qint64(-1);
    }
    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        QFETCH(qint64, total);
        const LogData data = LogRules::parseBody(body, 500);
        QCOMPARE(data.lines, lines);
        // Turns the table's -1 back into "no total", so a missing total is told apart from a total
        // of zero.
        QCOMPARE(data.totalLines, total < 0 ? std::nullopt : std::optional<qint64>(total));
    }

    // A text log of 50 MB: only its end is decoded, and the last lines come out whole.
    void aLargeTextLogIsReadFromItsEnd()
    {
        QByteArray body;
        // The loop stops with the first line that passes 50 MB, so the spare 2 MB keeps the buffer
        // from being reallocated as it fills.
        body.reserve(52 * 1024 * 1024);
        for (int i = 0; body.size() < 50 * 1024 * 1024; ++i)
            body += "2024-06-21 13:00:00.000 [INFO] line " + QByteArray::number(i) + " of a long log file\r\n";
        // Trimming first removes the final line break, which would otherwise leave an empty last
        // element and shift the count by one. Each piece still ends in \r after the split, hence
        // the trimmed() in the comparisons below.
        const QList<QByteArray> all = body.trimmed().split('\n');
        const LogData data = LogRules::parseBody(body, 1000);
        QCOMPARE(data.lines.size(), 1000);
        QCOMPARE(data.lines.last(), QString::fromUtf8(all.last().trimmed()));
        // The oldest line kept is the one at risk, because a cut by bytes can land in the middle
        // of it.
        QCOMPARE(data.lines.first(), QString::fromUtf8(all.at(all.size() - 1000).trimmed()));
        QVERIFY(!data.totalLines);
    }

    void linesAreMarked_data()
    {
        QTest::addColumn<QString>("line");
        // Carried as int so that the enum needs no metatype declaration to be a table column.
        QTest::addColumn<int>("kind");
        const int plain = int(LogRules::LineKind::Plain);
        const int warning = int(LogRules::LineKind::Warning);
        const int error = int(LogRules::LineKind::Error);
        // The line matches both kinds, and the error takes precedence.
        QTest::newRow("error and warning") << "Error: Warning ahead" << error;
        QTest::newRow("[ERROR]") << "13:00 [ERROR] db" << error;
        QTest::newRow(" ERROR ") << "13:00 ERROR db" << error;
        QTest::newRow("Warning") << "Warning: disk" << warning;
        QTest::newRow(" WRN ") << "1 WRN x" << warning;
        QTest::newRow(" WARN ") << "1 WARN x" << warning;
        QTest::newRow("[WARN]") << "[WARN] x" << warning;
        QTest::newRow("case counts") << "error and warning in lower case" << plain;
        // The closing bracket is part of the mark, and upper-case WARNING does not match "Warning"
        // either.
        QTest::newRow("[WARNING] is not [WARN]") << "[WARNING] x" << plain;
    }
    void linesAreMarked()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QCOMPARE(int(LogRules::kindOf(line)), kind);
    }

    // Colons are not allowed in Windows file names, so the time 14:05:09 is written 14-05-09.
    // Milliseconds stay in the name, which keeps two logs saved within one second apart.
    void savedNamesHaveNoColon()
    {
        const QDateTime at(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
        QCOMPARE(LogRules::savedFileName(QStringLiteral("nginx"), at),
            QStringLiteral("log_nginx_2025-03-01T14-05-09.123.txt"));
    }

    // Nested files count; links count nothing and are not followed, to a file or a folder.
    void cacheSizeCountsFilesNotLinks()
    {
        // The cache holds 1000 + 234 + 6 = 1240 bytes, counting the nested and the hidden file.
        // Either link, if followed, would add the 3 MB stored outside.
        QTemporaryDir dir;
        const QString cache = dir.filePath("export_cache");
        const QString outside = dir.filePath("elsewhere");
        QVERIFY(writeFile(cache + "/a.mp4", 1000));
        QVERIFY(writeFile(cache + "/deep/er/b.png", 234));
        QVERIFY(writeFile(cache + "/.hidden", 6));
        QVERIFY(writeFile(outside + "/big.mp4", 3 * 1024 * 1024));
        QVERIFY(QFile::link(outside + "/big.mp4", cache + "/link.mp4"));
        QVERIFY(QFile::link(outside, cache + "/linked-folder"));
        QCOMPARE(CacheFolders::dirBytes(cache), qint64(1240));
        QCOMPARE(CacheFolders::dirBytes(dir.filePath("missing")), qint64(0));
        const QStringList all { cache, dir.filePath("missing"), outside };
        // The big file counts once, through its own folder, although the cache links to it twice.
        // The missing folder adds nothing.
        QCOMPARE(CacheFolders::totalBytes(all), qint64(1240 + 3 * 1024 * 1024));

        // Emptied: the folder is there and empty, and what its links pointed to is untouched.
        QCOMPARE(CacheFolders::recreateEmpty(cache), QString());
        QVERIFY(QFileInfo(cache).isDir());
        // Hidden and System have to be named, or a leftover .hidden file or a dangling link could
        // go unnoticed and the folder would pass as empty.
        QVERIFY(QDir(cache).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        QCOMPARE(QFileInfo(outside + "/big.mp4").size(), qint64(3 * 1024 * 1024));
        // Removing a missing folder is no failure.
        QCOMPARE(CacheFolders::remove(dir.filePath("missing")), QString());
        // An empty string is the success result here too, so the check that follows confirms that
        // the folder is really gone.
        QCOMPARE(CacheFolders::remove(cache), QString());
        QVERIFY(!QFileInfo::exists(cache));
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettingsActionRules)
#include "tst_settingsactionrules.moc"
