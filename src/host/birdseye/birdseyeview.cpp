/*
 * Hosts a web view inside a Quick item and starts the Birdseye page in it. The constructor makes
 * the web view from QML text, ties its size to the parent and puts the cookies into the profile's
 * store. loadPage() is then reached from the last cookie confirmation, from the time limit, or
 * from the event loop when there are no cookies to wait for. Whichever comes first loads the page,
 * and m_loaded turns the others away.
 */
#include "birdseyeview.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace
{
// The web view with a profile of its own that keeps nothing on disk.
constexpr const char *kWebViewQml = R"(
import QtQuick
import QtWebEngine
WebEngineView {
    backgroundColor: "black"
    settings.javascriptCanOpenWindows: false
    profile: WebEngineProfile { offTheRecord: true }
}
)";
constexpr const char *kBlankPage = R"(<!DOCTYPE html><html><body style="background:#000"></body></html>)";
} // namespace

// The library's one entry point, which the host resolves when it makes its first view.
extern "C" Q_DECL_EXPORT QQuickItem *
hostBirdseyeCreateView(QQmlEngine *engine, const QVariant &arguments, QQuickItem *parent)
{
    // The caller gets an item even when the web view could not be made; webView() is then null and
    // no page is requested.
    return new BirdseyeJsmpegView(engine, BirdseyePage::readArguments(arguments), parent);
}

BirdseyeJsmpegView::BirdseyeJsmpegView(QQmlEngine *engine, BirdseyePage::Arguments arguments, QQuickItem *parent)
    : QQuickItem(parent)
    , m_arguments(std::move(arguments))
{
    QQmlComponent component(engine);
    component.setData(kWebViewQml, QUrl(QStringLiteral("qrc:/birdseye/BirdseyeWebView.qml")));
    QObject *made = component.create(qmlContext(parent) ? qmlContext(parent) : engine->rootContext());
    m_webView = qobject_cast<QQuickItem *>(made);
    if (!m_webView) {
        qWarning("Birdseye view: %s", qPrintable(component.errorString()));
        delete made;
        return;
    }
    // The item parent places the web view in the scene, and the object parent makes this item its
    // owner.
    m_webView->setParentItem(this);
    m_webView->setParent(this);
    // The view fills its parent, as a platform view fills the space it is given.
    if (parent) {
        const auto fill = [this, parent] {
            setSize(parent->size());
        };
        connect(parent, &QQuickItem::widthChanged, this, fill);
        connect(parent, &QQuickItem::heightChanged, this, fill);
        // The signals report later changes only, so the present size is taken over here.
        fill();
    }
    m_webView->setSize(size());

    const QUrl base = BirdseyePage::baseUrl(m_arguments.originUrl, m_arguments.url);
    const auto cookies = BirdseyePage::cookies(m_arguments.cookieHeader, base);
    auto *profile = m_webView->property("profile").value<QQuickWebEngineProfile *>();
    if (cookies.isEmpty() || !profile) {
        // Queued, so the constructor has returned and the creator can connect to pageRequested()
        // before it is emitted.
        QMetaObject::invokeMethod(this, &BirdseyeJsmpegView::loadPage, Qt::QueuedConnection);
        return;
    }
    // The page starts only once every cookie is in the store (or after a short limit, should the
    // store not confirm one).
    QWebEngineCookieStore *store = profile->cookieStore();
    m_cookiesPending = static_cast<int>(cookies.size());
    // Connected before the first setCookie(), so no confirmation is missed. With three cookies the
    // count goes 3, 2, 1, 0 and the third signal loads the page. Cookies added later take it below
    // zero, where loadPage() returns at once.
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &) {
        if (--m_cookiesPending <= 0)
            loadPage();
    });
    m_cookieLimit.setSingleShot(true);
    m_cookieLimit.setInterval(2000);
    connect(&m_cookieLimit, &QTimer::timeout, this, &BirdseyeJsmpegView::loadPage);
    m_cookieLimit.start();
    for (const QNetworkCookie &cookie : cookies)
        store->setCookie(cookie, base);
}

BirdseyeJsmpegView::~BirdseyeJsmpegView()
{
    // The web view is a child and is deleted only after this body, so it can still be told to stop
    // and to drop the player page.
    if (m_webView) {
        QMetaObject::invokeMethod(m_webView, "stop");
        QMetaObject::invokeMethod(m_webView,
            "loadHtml",
            Q_ARG(QString, QString::fromLatin1(kBlankPage)),
            Q_ARG(QUrl, QUrl()));
    }
}

void BirdseyeJsmpegView::loadPage()
{
    if (m_loaded || !m_webView)
        return;
    m_loaded = true;
    m_cookieLimit.stop();
    const QUrl base = BirdseyePage::baseUrl(m_arguments.originUrl, m_arguments.url);
    // Called by name, because the web view is known here only as a QQuickItem.
    QMetaObject::invokeMethod(m_webView,
        "loadHtml",
        Q_ARG(QString, BirdseyePage::html(m_arguments.url, m_arguments.cookieHeader)),
        Q_ARG(QUrl, base));
    Q_EMIT pageRequested();
}

void BirdseyeJsmpegView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The web view is null here if its creation failed.
    if (m_webView)
        m_webView->setSize(newGeometry.size());
}
