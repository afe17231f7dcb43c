// The Settings section as the user reaches it: through the shell, in a real window, against the
// fake server.
#include "apptheme.h"
#include "homeshellstate.h"
#include "platformservices.h"
#include "quickwaits.h"
#include "settingspagestate.h"
#include "shellharness.h"
#include "waits.h"

#include <QDir>
#include <QQuickItem>
#include <QSettings>
#include <QtTest>

#include <cmath>

namespace
{

class FixedPackage : public PackageInformationService
{
public:
    QString appName() const override { return QStringLiteral("Quorvel Nvr"); }
    QString version() const override { return QStringLiteral("7.5.7"); }
    QString buildNumber() const override { return QStringLiteral("42"); }
};

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

    ShellHarness *m_h = nullptr;
    int m_statsCalls = 0;
    QList<FakeResponse> m_statsAnswers; // taken in order; the server's own answer when empty

    HomeShellState *shell() const { return m_h->currentScreen()->property("pageState").value<HomeShellState *>(); }
    QQuickItem *find(const QString &name) const { return m_h->window()->findChild<QQuickItem *>(name); }
    QObject *findObject(const QString &name) const { return m_h->window()->findChild<QObject *>(name); }
    SettingsPageState *state() const
    {
        auto *page = find(QStringLiteral("settingsPage"));
        return page ? page->property("pageState").value<SettingsPageState *>() : nullptr;
    }
    static QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
    {
        QList<QQuickItem *> out;
        for (auto *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                out << child;
            out += visibleNamed(child, name);
        }
        return out;
    }
    QQuickItem *shown(const QString &name) const
    {
        const auto items = visibleNamed(m_h->window()->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    bool textShown(QQuickItem *root, const QString &text) const
    {
        for (auto *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->property("text").toString() == text || textShown(child, text))
                return true;
        }
        return false;
    }
    void tap(QQuickItem *item)
    {
        QVERIFY(item && item->isVisible());
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QVERIFY(clickAt(m_h->window(), at));
    }
    int countShown(QQuickItem *root, const QString &text) const
    {
        int n = 0;
        for (auto *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            n += child->property("text").toString() == text ? 1 : 0;
            n += countShown(child, text);
        }
        return n;
    }
    // Scrolls the settings list so that a row inside it is on screen.
    void reveal(QQuickItem *item)
    {
        auto *flick = list();
        auto *content = flick ? flick->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content || !content->isAncestorOf(item))
            return;
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal most = qMax(0.0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", qBound(0.0, y - flick->height() / 3, most));
    }
    void tapShown(const QString &name)
    {
        QTRY_VERIFY2(shown(name), qPrintable(name));
        // Not while a page slides in or out.
        QTRY_VERIFY(!m_h->window()->findChild<QObject *>(QStringLiteral("rootStack"))->property("busy").toBool());
        reveal(shown(name));
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        tap(shown(name));
    }
    void shoot(const QString &name)
    {
        QTRY_VERIFY(!m_h->window()->findChild<QObject *>(QStringLiteral("rootStack"))->property("busy").toBool());
        QVERIFY(waitForFrames(m_h->window()));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/settings-shots");
        QDir().mkpath(dir);
        QVERIFY(m_h->window()->grabWindow().save(dir + "/" + name + ".png"));
    }
    QString subtitle(const QString &row) const
    {
        auto *item = shown(QStringLiteral("settingsRow_") + row);
        auto *label = item ? item->findChild<QQuickItem *>(QStringLiteral("rowSubtitle")) : nullptr;
        return label ? label->property("text").toString() : QStringLiteral("<no row>");
    }
    QQuickItem *list() const { return find(QStringLiteral("settingsList")); }
    static qreal luminance(const QColor &c)
    {
        const auto channel = [](qreal v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    }
    /// The contrast ratio of the title of the settings toolbar against the toolbar (1 to 21).
    qreal titleContrast() const
    {
        auto *title = shown(QStringLiteral("settingsTitle"));
        QQuickItem *bar = title;
        while (bar && !QString::fromLatin1(bar->metaObject()->className()).contains(QLatin1String("ToolBar")))
            bar = bar->parentItem();
        auto *background = bar ? bar->property("background").value<QQuickItem *>() : nullptr;
        if (!background)
            return 0;
        const qreal a = luminance(title->property("color").value<QColor>());
        const qreal b = luminance(background->property("color").value<QColor>());
        return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    }
    // Resizes the window until the list is `width` wide (the shell's sidebar and the page's
    // margins take their part).
    void setListWidth(int width)
    {
        for (int round = 0; round < 4 && qRound(list()->width()) != width; ++round) {
            m_h->window()->resize(m_h->window()->width() + width - qRound(list()->width()), 800);
            QTRY_VERIFY(waitForFrames(m_h->window()));
        }
        QCOMPARE(qRound(list()->width()), width);
    }
    void backToSettings()
    {
        QTRY_VERIFY(popupsSettled(m_h->window()));
        tapShown(QStringLiteral("pageBack"));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
    }

    /// The file the application keeps its preferences in (the test world's, not the user's).
    std::unique_ptr<QSettings> prefs() const
    {
        const QString file = m_h->world.repository()->settingsFile();
        return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_h = new ShellHarness;
        // English, the default theme: whatever an earlier run chose goes.
        for (const char *key : { "app.lang", "app.themeMode", "app.themeSeedColor" })
            prefs()->remove(QLatin1String(key));
        prefs()->setValue(QStringLiteral("app.lang"), QStringLiteral("en"));
        m_h->server.setVersion(QStringLiteral("0.17.0"));
        m_h->server.route("GET", QStringLiteral("/api/stats"), [this](const FakeRequest &) {
            ++m_statsCalls;
            if (!m_statsAnswers.isEmpty())
                return m_statsAnswers.takeFirst();
            return FakeResponse::json(m_h->server.stats());
        });
        // As the setup page stores a plain server: no https base.
        auto config = m_h->world.config(false);
        config.httpsBase.clear();
        QVERIFY(QCoro::waitFor(m_h->world.repository()->saveServer(config)));
        m_h->engine = std::make_unique<QQmlApplicationEngine>();
        auto *services = new AppServices(m_h->world.repositoryFactory());
        auto platform = std::make_shared<PlatformServices>();
        platform->add(std::make_unique<FixedPackage>());
        services->setPlatformServices(platform);
        startApp(*m_h->engine, services);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->screen(), QStringLiteral("HomeShell"), scaledMs(20000));
        m_h->window()->resize(1180, 800);
        shell()->select(4);
        QTRY_VERIFY(state());
        QTRY_COMPARE(state()->status(), SettingsPageState::Status::Ready);
        // The banner's answer changes its height and moves the rows below it: taps wait for it.
        QTRY_VERIFY(!state()->bannerLoading() && shown(QStringLiteral("bannerVersion")));
    }
    void cleanupTestCase() { delete m_h; }

    void showsItsCardsAndTheServer()
    {
        for (const char *section : { "server", "language", "theme", "firebase", "local", "cache", "system", "about" })
            QTRY_VERIFY2(shown(QStringLiteral("settingsSection_") + section), section);
        QCOMPARE(subtitle(QStringLiteral("serverAddress")), m_h->world.config(false).httpBase);
        QCOMPARE(subtitle(QStringLiteral("mqtt")), QStringLiteral("Host=follow server  Port=1883  Prefix=frigate"));
        QTRY_VERIFY(!state()->bannerLoading());
        QCOMPARE(state()->serverVersion(), QStringLiteral("0.17.0"));
        QVERIFY(textShown(shown(QStringLiteral("serverBanner")), QStringLiteral("Uptime: 1d 0h 0m")));
    }

    void columnsFollowTheWidth()
    {
        const auto x = [this](const char *section) {
            return shown(QStringLiteral("settingsSection_") + section)->mapToScene({}).x();
        };
        setListWidth(900);
        QTRY_VERIFY(x("language") > x("server"));
        // Left: 1, 3, 5, 7; right: 2, 4, 6, 8.
        QCOMPARE(x("theme"), x("server"));
        QCOMPARE(x("system"), x("server"));
        QCOMPARE(x("about"), x("language"));
        QCOMPARE(x("cache"), x("language"));
        shoot(QStringLiteral("settings-wide-light"));
        setListWidth(899);
        QTRY_COMPARE(x("language"), x("server"));
        QCOMPARE(x("about"), x("server"));
        shoot(QStringLiteral("settings-narrow-light"));
        m_h->window()->resize(1180, 800);
    }

    // The classification row needs a server of 0.17.1 or later and stays once one was seen.
    void classificationRowFollowsTheServerVersion()
    {
        QVERIFY(!shown(QStringLiteral("settingsRow_classification")));
        m_h->server.setVersion(QStringLiteral("0.17.1-abc"));
        tapShown(QStringLiteral("serverBanner"));
        QTRY_VERIFY(shown(QStringLiteral("settingsRow_classification")));

        m_statsAnswers << FakeResponse::json(QJsonObject { { "message", "down" } }, 500);
        tapShown(QStringLiteral("serverBanner"));
        QTRY_VERIFY(shown(QStringLiteral("bannerError")));
        QVERIFY(!shown(QStringLiteral("bannerVersion")));
        QVERIFY(shown(QStringLiteral("settingsRow_classification")));
    }

    // Only the newest of overlapping loads applies: an older answer that arrives later is dropped.
    void anOlderBannerAnswerArrivingLateIsDropped()
    {
        auto answer = [this](const QString &version, int delayMs) {
            auto stats = m_h->server.stats();
            auto service = stats.value("service").toObject();
            service.insert("version", version);
            stats.insert("service", service);
            return FakeResponse::json(stats).withDelay(delayMs);
        };
        m_statsAnswers << answer(QStringLiteral("0.16.0"), 600) << answer(QStringLiteral("0.18.0"), 0)
                       << answer(QStringLiteral("0.18.1"), 1500);
        QStringList seen;
        connect(state(), &SettingsPageState::bannerChanged, this, [&] {
            if (!state()->bannerLoading())
                seen << state()->serverVersion();
        });
        const int before = m_statsCalls;
        state()->loadBanner(false);
        QTRY_COMPARE(m_statsCalls, before + 1);
        state()->loadBanner(false);
        QTRY_COMPARE(state()->serverVersion(), QStringLiteral("0.18.0"));
        // A third, slower load ends after the first one's answer has come in.
        state()->loadBanner(true);
        QTRY_COMPARE_WITH_TIMEOUT(state()->serverVersion(), QStringLiteral("0.18.1"), scaledMs(10000));
        disconnect(state(), &SettingsPageState::bannerChanged, this, nullptr);
        QCOMPARE(seen, (QStringList { QStringLiteral("0.18.0"), QStringLiteral("0.18.1") }));
    }

    void languageSheetSwitchesTheWholeWindow()
    {
        prefs()->remove(QStringLiteral("app.lang"));
        const QString saved = subtitle(QStringLiteral("language"));
        // Cancel writes nothing.
        tapShown(QStringLiteral("settingsRow_language"));
        tapShown(QStringLiteral("lang_3"));
        tapShown(QStringLiteral("languageCancel"));
        QTRY_VERIFY(!shown(QStringLiteral("languageSheet")));
        QVERIFY(!prefs()->contains(QStringLiteral("app.lang")));

        tapShown(QStringLiteral("settingsRow_language"));
        tapShown(QStringLiteral("lang_2"));
        // The header names the saved language, not the one picked.
        QVERIFY(textShown(m_h->window()->contentItem(), QStringLiteral("Current: ") + saved));
        tapShown(QStringLiteral("languageSave"));
        QTRY_COMPARE(prefs()->value(QStringLiteral("app.lang")).toString(), QStringLiteral("zh_Hant"));
        auto *root = m_h->window()->contentItem();
        // The shell's header and the page's own title change together.
        QTRY_VERIFY(countShown(root, QStringLiteral("設置")) >= 2);
        QVERIFY(textShown(root, QStringLiteral("中文（繁體）")));
        QVERIFY(!textShown(root, QStringLiteral("Server address")));
        shoot(QStringLiteral("settings-wide-zh-hant"));
        m_h->window()->resize(700, 800);
        shoot(QStringLiteral("settings-narrow-zh-hant"));
        m_h->window()->resize(1180, 800);

        // About in Chinese.
        tapShown(QStringLiteral("settingsRow_about"));
        QTRY_VERIFY(shown(QStringLiteral("aboutVersion")));
        QCOMPARE(shown(QStringLiteral("aboutVersion"))->property("text").toString(),
            QStringLiteral("版本 7.5.7（42）"));
        backToSettings();

        tapShown(QStringLiteral("settingsRow_language"));
        tapShown(QStringLiteral("lang_3"));
        tapShown(QStringLiteral("languageSave"));
        QTRY_COMPARE(prefs()->value(QStringLiteral("app.lang")).toString(), QStringLiteral("en"));
        QTRY_VERIFY(textShown(root, QStringLiteral("Server address")));
    }

    // The language sheet opens at its share of the window, grows and shrinks by its handle within
    // its limits, and dragged well below them goes away without saving.
    void theLanguageSheetResizesByItsHandle()
    {
        prefs()->remove(QStringLiteral("app.lang"));
        tapShown(QStringLiteral("settingsRow_language"));
        QObject *sheet = findObject(QStringLiteral("languageSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        const qreal window = m_h->window()->height();
        QCOMPARE(qRound(sheet->property("height").toReal()), qRound(window * 0.62));
        QTRY_VERIFY(popupsSettled(m_h->window()));
        const auto drag = [this](qreal dy) {
            auto *handle = shown(QStringLiteral("sheetHandle"));
            QVERIFY(handle);
            QPoint at = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
            QTest::mousePress(m_h->window(), Qt::LeftButton, {}, at);
            const int steps = 12;
            for (int i = 1; i <= steps; ++i) {
                QTest::mouseMove(m_h->window(), at + QPoint(0, qRound(dy * i / steps)));
                QVERIFY(waitForFrames(m_h->window()));
            }
            QTest::mouseRelease(m_h->window(), Qt::LeftButton, {}, at + QPoint(0, qRound(dy)));
        };
        // Up past the top limit: it stops there.
        drag(-window * 0.5);
        QTRY_COMPARE(qRound(sheet->property("height").toReal()), qRound(window * 0.9));
        // Down a little: it follows.
        drag(window * 0.2);
        QTRY_VERIFY(qAbs(sheet->property("height").toReal() - window * 0.7) < window * 0.03);
        QVERIFY(sheet->property("opened").toBool());
        // Down far below the least share: it goes away and nothing is saved.
        drag(window * 0.6);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(!prefs()->contains(QStringLiteral("app.lang")));
        prefs()->setValue(QStringLiteral("app.lang"), QStringLiteral("en"));
    }

    void themeSheetRecoloursTheWindow()
    {
        const int typeId = qmlTypeId("App", 1, 0, "AppTheme");
        auto *theme = m_h->engine->singletonInstance<AppTheme *>(typeId);
        QVERIFY(theme);
        const QColor before = theme->materialPrimary();
        // The toolbar's title reads well in every theme (the usual 4.5:1 of body text).
        QTRY_VERIFY2(titleContrast() >= 4.5, qPrintable(QString::number(titleContrast())));
        // The stored default is none of the six colours.
        tapShown(QStringLiteral("settingsRow_theme"));
        for (const char *dot : { "2196f3", "009688", "673ab7", "ff9800", "4caf50", "f44336" }) {
            QTRY_VERIFY(shown(QStringLiteral("seed_") + dot));
            QTRY_COMPARE(shown(QStringLiteral("seed_") + dot)->width(), 38.0);
        }
        tapShown(QStringLiteral("seed_009688"));
        tapShown(QStringLiteral("themeMode_2"));
        QVERIFY(textShown(m_h->window()->contentItem(), QStringLiteral("Current: Dark")));
        tapShown(QStringLiteral("themeDone"));
        QTRY_VERIFY(!shown(QStringLiteral("themeSheet")));
        QCOMPARE(prefs()->value(QStringLiteral("app.themeSeedColor")).toLongLong(), qlonglong(0xFF009688));
        QCOMPARE(prefs()->value(QStringLiteral("app.themeMode")).toString(), QStringLiteral("dark"));
        QTRY_VERIFY(theme->dark());
        QVERIFY(theme->materialPrimary() != before);
        QTRY_VERIFY2(titleContrast() >= 4.5, qPrintable(QString::number(titleContrast())));
        QVERIFY(textShown(shown(QStringLiteral("settingsRow_theme")), QStringLiteral("Dark")));
        shoot(QStringLiteral("settings-wide-dark"));
        m_h->window()->resize(700, 800);
        shoot(QStringLiteral("settings-narrow-dark"));
        m_h->window()->resize(1180, 800);

        // Opened again, teal is the chosen dot; a change then cancelled writes nothing.
        tapShown(QStringLiteral("settingsRow_theme"));
        QTRY_VERIFY(shown(QStringLiteral("seed_009688")));
        QTRY_COMPARE(shown(QStringLiteral("seed_009688"))->width(), 44.0);
        tapShown(QStringLiteral("seed_f44336"));
        tapShown(QStringLiteral("themeMode_1"));
        tapShown(QStringLiteral("themeCancel"));
        QTRY_VERIFY(!shown(QStringLiteral("themeSheet")));
        QCOMPARE(prefs()->value(QStringLiteral("app.themeSeedColor")).toLongLong(), qlonglong(0xFF009688));
        QVERIFY(theme->dark());
    }

    void aboutShowsTheBuildNumber()
    {
        tapShown(QStringLiteral("settingsRow_about"));
        QTRY_VERIFY(shown(QStringLiteral("aboutVersion")));
        QCOMPARE(shown(QStringLiteral("aboutVersion"))->property("text").toString(),
            QStringLiteral("Version 7.5.7 (42)"));
        shoot(QStringLiteral("about"));
        backToSettings();
    }

    void localModelsRowOpensTheManager()
    {
        tapShown(QStringLiteral("settingsRow_localModels"));
        QTRY_VERIFY(shown(QStringLiteral("localAiModelManagerPage")));
        QVERIFY(textShown(shown(QStringLiteral("localAiModelManagerPage")), QStringLiteral("Local model manager")));
        backToSettings();
    }

    // Another screen saving the configuration refreshes the open screen's fields.
    void aConfigurationSavedElsewhereRefreshesTheFields()
    {
        auto config = m_h->world.config(false);
        config.httpsBase.clear();
        config.mqttHost = QStringLiteral("broker.lan");
        auto notifier = AppServices::installed()->serverConfigNotifier();
        QVERIFY(QCoro::waitFor(notifier->save(config)).ok());
        QTRY_COMPARE(subtitle(QStringLiteral("mqtt")), QStringLiteral("Host=broker.lan  Port=1883  Prefix=frigate"));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
