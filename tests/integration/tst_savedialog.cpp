/*
 * Opens the real file dialog through DownloadService::saveBytes and checks its folder, its
 * suggested name and what a dismissal returns. The test functions share one engine, window and
 * presenter, set up once in initTestCase. A function starts a save, holds the unfinished task in a
 * local, finds the dialog among the presenter's children, rejects it, and only then waits for the
 * task.
 */
#include "downloadservice.h"
#include "savefiledialogpresenter.h"
#include "waits.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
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
                // Looked up afresh at each poll, since the dialog may not exist yet when a save
                // has just begun. An empty name matches any direct child.
                dialog = m_presenter->findChild<QObject *>(QString(), Qt::FindDirectChildrenOnly);
                return dialog && dialog->property("visible").toBool();
            },
            scaledMs(5000));
        // Asked again because the wait can time out with a dialog that was found but is still
        // hidden.
        return dialog && dialog->property("visible").toBool() ? dialog : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine = new QQmlApplicationEngine(this);
        m_engine->loadData("import QtQuick\nWindow { width: 800; height: 600; visible: true }");
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_presenter = new SaveFileDialogPresenter(m_engine, m_engine);
        m_presenter->install();
    }

    // The dialog opens in the folder a desktop keeps such files in, with the name suggested there;
    // the home folder stands in for one that does not exist.
    void opensInTheFolderOfItsKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("exists");
        QTest::newRow("picture") << "front_1.jpg" << int(QStandardPaths::PicturesLocation) << true;
        QTest::newRow("video") << "event_1.mp4" << int(QStandardPaths::MoviesLocation) << true;
        QTest::newRow("text") << "log_nginx_1.txt" << int(QStandardPaths::DocumentsLocation) << true;
        QTest::newRow("no Videos folder") << "event_2.mp4" << int(QStandardPaths::MoviesLocation) << false;
    }
    void opensInTheFolderOfItsKind()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, exists);
        QDir folder(QStandardPaths::writableLocation(QStandardPaths::StandardLocation(kind)));
        if (exists)
            QVERIFY(folder.mkpath(QStringLiteral(".")));
        else
            QVERIFY(folder.removeRecursively());
        const QString expected = exists ? folder.absolutePath() : QDir::homePath();
        // Not awaited here: the task ends only once the dialog is answered, which the guard below
        // does.
        auto saving = DownloadService::saveBytes("data", name);
        QObject *dialog = openDialog();
        QVERIFY(dialog);
        // A failing QCOMPARE or QVERIFY returns from the function, so a guard closes the dialog on
        // that path too. Otherwise it would still be open for the next row.
        const auto dismiss = qScopeGuard([&] {
            QMetaObject::invokeMethod(dialog, "reject");
            QVERIFY(QCoro::waitFor(std::move(saving)).ok());
        });
        QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), expected);
        auto *window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QObject *field = nullptr;
        // Hidden items can carry this name as well, so only a visible one is taken.
        for (auto *o : window->findChildren<QObject *>(QStringLiteral("fileNameTextField"))) {
            if (o->property("visible").toBool())
                field = o;
        }
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), name);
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
        // A dismissal is a success without a value, so ok() alone does not tell it from a finished
        // save.
        QVERIFY(!saved->has_value());
        QVERIFY(!QFile::exists(*DownloadService::defaultDir() + "/clip_1.mp4"));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_savedialog.moc"
