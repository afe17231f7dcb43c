/*
 * Starts the application on a stored server and gives tests the means to find, scroll to, tap and
 * read items of its settings section. open() comes first, as it creates the engine and waits for
 * the page that the other helpers look into. A tap passes through tapShown(), which waits for the
 * item, lets pages and popups come to rest, scrolls it into view and clicks its centre. Lookups go
 * two ways: find() searches the object tree, hidden items included, while shown() walks the visual
 * tree and returns what is visible.
 */
#pragma once

// What the settings action suites share: the whole application through the shell in a real
// window, on the Settings section, and the ways a user reaches and taps its parts.
#include "homeshellstate.h"
#include "quickwaits.h"
#include "settingsactions.h"
#include "settingspagestate.h"
#include "shellharness.h"
#include "waits.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSettings>
#include <QtTest>

struct SettingsScreen {
    // Set by the caller before use and not deleted here; the helpers use it without a null check.
    ShellHarness *h = nullptr;

    QQuickItem *find(const QString &name) const { return h->window()->findChild<QQuickItem *>(name); }
    static QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            // An item counts as invisible when an ancestor is hidden, so nothing below a hidden
            // child could match and the whole branch is skipped.
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                out << child;
            // The search goes on below a match too; a parent therefore comes before its own
            // matching descendants, and shown() takes the outermost of them.
            out += visibleNamed(child, name);
        }
        return out;
    }
    QQuickItem *shown(const QString &name) const
    {
        const auto items = visibleNamed(h->window()->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QString shownText(const QString &name) const
    {
        // A missing item and an empty text both give an empty string; use shown() to tell them
        // apart.
        auto *item = shown(name);
        return item ? item->property("text").toString() : QString();
    }
    SettingsPageState *state() const
    {
        auto *page = find(QStringLiteral("settingsPage"));
        return page ? page->property("pageState").value<SettingsPageState *>() : nullptr;
    }
    SettingsActions *actions() const
    {
        auto *page = find(QStringLiteral("settingsPage"));
        return page ? page->property("actions").value<SettingsActions *>() : nullptr;
    }
    QObject *stack() const { return h->window()->findChild<QObject *>(QStringLiteral("rootStack")); }
    QQuickItem *list() const { return find(QStringLiteral("settingsList")); }
    void reveal(QQuickItem *item) const
    {
        auto *flick = list();
        auto *content = flick ? flick->property("contentItem").value<QQuickItem *>() : nullptr;
        // Items outside the list, such as the buttons of a sheet, need no scrolling and are left
        // where they are.
        if (!content || !content->isAncestorOf(item))
            return;
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        // Content shorter than the view would make this negative; qMax keeps it at 0, so the
        // bounds passed to qBound stay in order.
        const qreal most = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
        // Puts the item a third of the way down the view. With a view of 600 and content of 2000,
        // an item at 1000 gives 800; one at 100 would give -100 and is held at 0, and one at 1900
        // would give 1700 and is held at 1400.
        flick->setProperty("contentY", qBound(0.0, y - flick->height() / 3, most));
    }
    void tapAt(QPoint at) const { clickAt(h->window(), at); }
    bool settled() const
    {
        return QTest::qWaitFor(
            [this] {
                // A stack view takes no input while it moves, the shell's section host included.
                auto *sections = h->window()->findChild<QObject *>(QStringLiteral("sectionHost"));
                // A missing section host counts as idle, while the root stack is taken to exist.
                return !stack()->property("busy").toBool() && !(sections && sections->property("busy").toBool())
                    && popupsSettled(h->window());
            },
            scaledMs(5000));
    }
    /// Taps the visible item `name` as a user would, once pages and popups have stopped moving.
    bool tapShown(const QString &name) const
    {
        if (!QTest::qWaitFor(
                [&] {
                    return shown(name) != nullptr;
                },
                scaledMs(5000))
            || !settled())
            return false;
        reveal(shown(name));
        if (!waitForFrames(h->window()))
            return false;
        // Looked up again after the scroll, because waiting for frames runs the event loop and the
        // item may have moved or been replaced.
        auto *item = shown(name);
        tapAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }
    QString trailing(const QString &row) const
    {
        // Gives an empty string when the row is not shown, and also when its trailing label is
        // missing or hidden.
        auto *item = shown(QStringLiteral("settingsRow_") + row);
        auto *label = item ? item->findChild<QQuickItem *>(QStringLiteral("rowTrailing")) : nullptr;
        return label && label->isVisible() ? label->property("text").toString() : QString();
    }
    bool shoot(const QString &name) const
    {
        if (!settled() || !waitForFrames(h->window()))
            return false;
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/settings-shots");
        QDir().mkpath(dir);
        return h->window()->grabWindow().save(dir + "/" + name + ".png");
    }
    /// Runs `code` in QML with the application's singletons at hand (as another screen would).
    bool runQml(const QByteArray &code) const
    {
        QQmlComponent component(h->engine.get());
        component.setData("import QtQuick\nimport App\nQtObject { Component.onCompleted: { " + code + " } }", QUrl());
        // The code runs inside create(), as part of completing the object. The result says that
        // the object could be made; an error thrown by `code` itself does not turn it into false.
        std::unique_ptr<QObject> object(component.create());
        return object != nullptr;
    }
    /// The whole application on the stored server, on the Settings section, `width` wide.
    bool open(int width = 1180)
    {
        // Assigning a new engine destroys an earlier one, so pointers taken from a previous open()
        // must not be kept.
        h->engine = std::make_unique<QQmlApplicationEngine>();
        auto *services = new AppServices(h->world.repositoryFactory());
        services->setPlatformServices(std::make_shared<PlatformServices>());
        startApp(*h->engine, services);
        if (!QTest::qWaitFor(
                [this] {
                    return h->screen() == QLatin1String("HomeShell");
                },
                scaledMs(20000)))
            return false;
        h->window()->resize(width, 800);
        // Section 4 is Settings. Its page is not there at once, which is why the wait below tests
        // state() for null before reading the status.
        h->currentScreen()->property("pageState").value<HomeShellState *>()->select(4);
        return QTest::qWaitFor(
            [this] {
                return state() && state()->status() == SettingsPageState::Status::Ready;
            },
            scaledMs(10000));
    }
    /// Switches the language through the language sheet (2: Traditional Chinese, 3: English).
    bool chooseLanguage(int index) const
    {
        // The chain stops at the first tap that fails. For index 3 it taps settingsRow_language,
        // lang_3 and languageSave, then waits for the sheet to go.
        return tapShown(QStringLiteral("settingsRow_language")) && tapShown(QStringLiteral("lang_%1").arg(index))
            && tapShown(QStringLiteral("languageSave"))
            && QTest::qWaitFor(
                [this] {
                    return !shown(QStringLiteral("languageSheet"));
                },
                scaledMs(5000));
    }
};
