#include "waits.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <X11/Xlib.h>

namespace
{

/// The X id of the top-level window with this title, or 0.
unsigned long windowNamed(const QString &title)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") });
    info.waitForFinished(5000);
    const QString tree = QString::fromUtf8(info.readAllStandardOutput());
    // Qt also names a 1x1 helper window after the application; the real one carries a WM_CLASS.
    const QRegularExpression line(QStringLiteral("(0x[0-9a-f]+) \"%1\": \\(\"").arg(QRegularExpression::escape(title)));
    const auto match = line.match(tree);
    return match.hasMatch() ? match.captured(1).toULong(nullptr, 16) : 0;
}

/// Xlib's default handler ends the process on any error; a window that is already gone when the
/// close is sent again is an answer here, not a fault of the test.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

/// What a window manager sends when the user clicks the close button.
void requestClose(unsigned long window)
{
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const auto previous = XSetErrorHandler(ignoreXError);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
}

QSize sizeOf(unsigned long window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    XWindowAttributes attributes {};
    const bool ok = XGetWindowAttributes(display, window, &attributes);
    XCloseDisplay(display);
    return ok ? QSize(attributes.width, attributes.height) : QSize();
}

void resize(unsigned long window, const QSize &size)
{
    Display *display = XOpenDisplay(nullptr);
    QVERIFY(display);
    XResizeWindow(display, window, static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    XFlush(display);
    XCloseDisplay(display);
}

} // namespace

/// The real executable under a real X server: its window appears with the product title, and closing
/// it ends the program.
class TestHostWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowOpensAndClosingItQuits() { QVERIFY(runOnce({})); }
    void theWindowComesBackAtItsSize()
    {
        const QSize chosen(900, 640);
        QVERIFY(runOnce(chosen));
        QSize reopened;
        QVERIFY(runOnce({}, &reopened));
        QCOMPARE(reopened, chosen);
    }

private:
    /// Starts the program, optionally resizes its window, closes it and checks a clean exit.
    bool runOnce(const QSize &resizeTo, QSize *openedAt = nullptr)
    {
        bool ok = false;
        runOnceChecked(resizeTo, openedAt, &ok);
        return ok;
    }
    void runOnceChecked(const QSize &resizeTo, QSize *openedAt, bool *ok)
    {
        QProcess app;
        app.setProgram(QStringLiteral(QUORVEL_NVR_BIN));
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start();
        QVERIFY(app.waitForStarted());
        const QString title = QStringLiteral("Quorvel Nvr");
        // The id is kept from the look that found it: a second walk of the tree can come back
        // without it while the program makes and drops its helper windows.
        unsigned long window = 0;
        QTRY_VERIFY_WITH_TIMEOUT(app.state() != QProcess::Running || (window = windowNamed(title)) != 0,
            scaledMs(60000));
        QVERIFY2(window != 0, "the program ended without showing its window");
        if (openedAt) {
            // The size is restored once the window exists; wait for it to settle.
            QTRY_VERIFY_WITH_TIMEOUT(sizeOf(window) != QSize(1180, 760), scaledMs(10000));
            *openedAt = sizeOf(window);
        }
        if (resizeTo.isValid()) {
            resize(window, resizeTo);
            QTRY_COMPARE_WITH_TIMEOUT(sizeOf(window), resizeTo, scaledMs(10000));
        }

        // A close sent while the window is still being set up can go unanswered on a loaded
        // machine, as it would for a user clicking too early; a user clicks again.
        QDeadlineTimer deadline(scaledMs(30000));
        do {
            requestClose(window);
        } while (!app.waitForFinished(2000) && !deadline.hasExpired());
        QVERIFY2(app.state() == QProcess::NotRunning, "closing the window did not end the program");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        *ok = true;
    }
};

QTEST_GUILESS_MAIN(TestHostWindow)
#include "tst_host_window.moc"
