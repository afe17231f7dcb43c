#include "downloadservice.h"
#include "savefiledialogpresenter.h"
#include "waits.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

/// DownloadService with the real save dialog over a real window. (Choosing a path in it is
/// covered with a scripted dialog: the non-native dialog of this toolkit cannot be driven to a new file.)
class TestSaveDialog : public QObject
{
    Q_OBJECT

private:
    QQmlApplicationEngine *m_engine = nullptr;
    SaveFileDialogPresenter *m_presenter = nullptr;

    /// The dialog once it is open, or null.
    QObject *openDialog() const
    {
        QObject *dialog = nullptr;
        QTest::qWaitFor(
            [&] {
                dialog = m_presenter->findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly);
                return dialog && dialog->property("visible").toBool();
            },
            scaledMs(5000));
        return dialog && dialog->property("visible").toBool() ? dialog : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine = new QQmlApplicationEngine(this);
        m_engine->loadData("import QtQuick\nWindow { width: 800; height: 600; visible: true }");
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_presenter = new SaveFileDialogPresenter(m_engine, m_engine);
        m_presenter->install();
    }

    void dismissingSavesNothing()
    {
        auto saving = DownloadService::saveBytes("data", "clip:1.mp4");
        QObject *dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("fileMode").toInt(), 2); // FileDialog.SaveFile
        QMetaObject::invokeMethod(dialog, "reject");
        const auto saved = QCoro::waitFor(std::move(saving));
        QVERIFY(saved.ok());
        QVERIFY(!saved->has_value());
        QVERIFY(!QFile::exists(*DownloadService::defaultDir() + "/clip_1.mp4"));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
