#pragma once

#include "mpvcontroller.h"
#include "quickwaits.h"
#include "reviewdetailpagestate.h"
#include "shellharness.h"
#include "waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>

/// The review detail player as its openers reach it: pushed by id onto the real shell's stack.
struct ReviewDetailDriver {
    ShellHarness &h;

    QQuickItem *stack() const { return h.window()->findChild<QQuickItem *>(QStringLiteral("rootStack")); }
    ReviewDetailPageState *state() const
    {
        auto *page = h.currentScreen();
        return page ? page->property("pageState").value<ReviewDetailPageState *>() : nullptr;
    }
    /// Opens the page for `id`; null when it did not come up.
    QQuickItem *open(const QString &id)
    {
        const QString quoted =
            QString::fromUtf8(QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        QQmlExpression expression(qmlContext(stack()),
            stack(),
            QStringLiteral("AppNavigator.open(\"ReviewDetailPage\", { reviewId: %1 })").arg(quoted));
        expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        if (!QTest::qWaitFor(
                [this] {
                    return h.screen() == QLatin1String("ReviewDetailPage") && !stack()->property("busy").toBool();
                },
                scaledMs(5000)))
            return nullptr;
        return h.currentScreen();
    }
    /// Waits until nothing runs any more (load, mark, open), and a load has ended: the page starts
    /// its first load once it is shown, which a busy machine can leave until after open() returned.
    bool settled(int ms = 20000) const
    {
        return QTest::qWaitFor(
            [this] {
                auto *s = state();
                return s && !s->loading() && !s->busy() && (s->hasItem() || !s->errorText().isEmpty());
            },
            scaledMs(ms));
    }
    void click(const QString &name) const
    {
        auto *item = h.currentScreen()->findChild<QQuickItem *>(name);
        QVERIFY2(item, qPrintable(name));
        QMetaObject::invokeMethod(item, "clicked");
    }
};
