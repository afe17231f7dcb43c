/*
 * Opens the save and pick dialogs through the platform services and answers each with keys, once
 * accepting and once cancelling. The service call is a coroutine that stays suspended while the
 * dialog is open; capture() stores its result, and the test waits for that result and then for the
 * dialog to go.
 */
#include "hostplatform.h"
#include "waits.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

/// The host's own file dialogs, driven as a user does: keys into the real dialog window.
class TestHostDialogs : public QObject
{
    Q_OBJECT

    // Set once the awaited choice arrives; stays empty while the caller still waits.
    using Outcome = std::optional<std::optional<QString>>;

    // Both parameters are taken by value because the coroutine outlives the call; the shared
    // pointer keeps the result's place alive even if the test returns early.
    static QCoro::Task<> capture(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Outcome> out)
    {
        out->emplace(co_await std::move(task));
    }

    // Runs the event loop until a file dialog is visible, or gives null after the time limit.
    // Hidden dialogs are passed over.
    static QFileDialog *shownDialog()
    {
        QFileDialog *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                        found = d;
                }
                return found != nullptr;
            },
            scaledMs(10000));
        return found;
    }

private Q_SLOTS:
    void everyChoiceEnds_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("accept");
        QTest::newRow("save, accepted") << true << true;
        QTest::newRow("save, cancelled") << true << false;
        QTest::newRow("pick, accepted") << false << true;
        QTest::newRow("pick, cancelled") << false << false;
    }
    void everyChoiceEnds()
    {
        QFETCH(bool, save);
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("picked.mp4"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // The save target does not exist yet, so its absence at the end shows that nothing was
        // written.
        const QString target = save ? dir.filePath(QStringLiteral("saved.mp4")) : existing;

        const auto platform = makePlatformServices();
        auto outcome = std::make_shared<Outcome>();
        if (save)
            capture((*platform->get<FileSelectorService>())->saveFile(QStringLiteral("clip.mp4")), outcome);
        else
            capture((*platform->get<FilePickerService>())->pickFile(QStringLiteral("Pick"), {}), outcome);

        // Becomes null when the dialog is deleted, which the last wait relies on.
        QPointer<QFileDialog> dialog = shownDialog();
        QVERIFY(dialog);
        if (accept) {
            // This is the object name inside Qt's own widget dialog; a native dialog would have no
            // such child.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setFocus();
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // The outer optional only says that an answer came. The inner one holds the path, or is
        // empty after a cancel.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->has_value(), scaledMs(10000));
        if (accept)
            QCOMPARE(**outcome, std::optional<QString>(target));
        else
            QCOMPARE(**outcome, std::optional<QString>());
        // The dialog goes once answered, and saving wrote nothing itself.
        QTRY_VERIFY(!dialog);
        QVERIFY(!save || !QFile::exists(target));
    }
};

QTEST_MAIN(TestHostDialogs)
#include "tst_hostdialogs.moc"
