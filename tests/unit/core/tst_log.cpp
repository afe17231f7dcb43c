/*
 * Checks the logging helpers by catching what they send to Qt's message system. Each test installs
 * a handler that records messages in shared lists, logs through the helpers, restores the former
 * handler and then compares the lists. The handler and the filter rules are process-wide, so both
 * have to be put back before a comparison can end the test early.
 */
#include "log.h"

#include <QtTest>

namespace
{
// File-level lists are needed because Qt takes a plain function pointer as handler, which cannot
// carry state of its own.
QStringList g_lines;
QList<QtMsgType> g_types;
QStringList g_categories;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    g_types << type;
    g_lines << msg;
    g_categories << QString::fromLatin1(context.category);
}
} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prefixes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("type");
        QTest::newRow("debug") << 0 << "hello"
                               << "[D] hello" << int(QtDebugMsg);
        QTest::newRow("warning") << 1 << "careful"
                                 << "[W] careful" << int(QtWarningMsg);
        QTest::newRow("error") << 2 << "broken"
                               << "[E] broken" << int(QtCriticalMsg);
        QTest::newRow("empty text keeps the prefix") << 1 << ""
                                                     << "[W] " << int(QtWarningMsg);
        QTest::newRow("line breaks as they are") << 0 << "a\nb"
                                                 << "[D] a\nb" << int(QtDebugMsg);
    }
    void prefixes()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        QFETCH(QString, line);
        QFETCH(int, type);
        // The rows share these lists, so without clearing a row would also see the lines of the
        // rows before it.
        g_lines.clear();
        g_types.clear();
        g_categories.clear();
        const auto previous = qInstallMessageHandler(capture);
        if (level == 0)
            Log::d(lcNetwork, text);
        else if (level == 1)
            Log::w(lcNetwork, text);
        else
            Log::e(lcNetwork, text);
        // A failing QCOMPARE returns from the slot at once. Restoring first keeps the handler from
        // staying installed and swallowing later output.
        qInstallMessageHandler(previous);
        QCOMPARE(g_lines, QStringList { line });
        QCOMPARE(int(g_types.value(0)), type);
        QCOMPARE(g_categories, QStringList { QStringLiteral("app.network") });
    }

    // The rules a user sets in QT_LOGGING_RULES silence one area and leave the others.
    void filterRulesSilenceOneArea()
    {
        g_lines.clear();
        // Debug and warning are switched off for the network area, but error is not. Of the four
        // calls below, the third and fourth get through.
        QLoggingCategory::setFilterRules(QStringLiteral("app.network.debug=false\napp.network.warning=false"));
        const auto previous = qInstallMessageHandler(capture);
        Log::d(lcNetwork, QStringLiteral("quiet"));
        Log::w(lcNetwork, QStringLiteral("quiet too"));
        Log::e(lcNetwork, QStringLiteral("still shown"));
        Log::d(lcMedia, QStringLiteral("other area"));
        qInstallMessageHandler(previous);
        // An empty rule text removes the rules, so later tests log normally again.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(g_lines, (QStringList { QStringLiteral("[E] still shown"), QStringLiteral("[D] other area") }));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
