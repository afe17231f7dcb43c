#include "applocalizations.h"
#include "apptexts.h"
#include "apptheme.h"
#include "localecontroller.h"
#include "preferences.h"
#include "themecolors.h"
#include "waits.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

// Renders a sample page in light and dark, with two seeds, in English and Traditional Chinese,
// keeps the screenshots in the build tree and checks the pixels against the scheme.
class TestThemedPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir { QDir::home().filePath(QStringLiteral("settings-XXXXXX")) };
    std::unique_ptr<Preferences> m_settings;
    std::unique_ptr<LocaleController> m_locale;
    std::unique_ptr<AppLocalizations> m_l10n;
    std::unique_ptr<AppTheme> m_theme;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Searches the visual tree: a Repeater's delegates are not QObject children of the page.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = findItem(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *item(const char *name) const { return findItem(m_window->contentItem(), QString::fromLatin1(name)); }

    static QRgb pixelAt(const QImage &image, QPointF point)
    {
        return image.pixel(qRound(point.x() * image.devicePixelRatio()), qRound(point.y() * image.devicePixelRatio()));
    }

    static bool near(QRgb a, QRgb b, int tolerance)
    {
        return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
            && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
    }

    static QString hex(QRgb c) { return QColor::fromRgb(c).name(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_settings = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_locale = std::make_unique<LocaleController>(m_settings.get());
        m_l10n = std::make_unique<AppLocalizations>(nullptr);
        m_l10n->setController(m_locale.get());
        m_theme = std::make_unique<AppTheme>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_l10n->setEngine(m_engine.get());
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_engine->setInitialProperties({ { QStringLiteral("appTheme"), QVariant::fromValue(m_theme.get()) } });
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(SAMPLE_QML)));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window, scaledMs(5000)));
    }

    void rendersSchemeAndTexts_data()
    {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hint");
        const QString en = QStringLiteral("Try changing camera/date/type or refresh");
        const QString hant = QStringLiteral("嚐試切換攝像頭/日期/類別或刷新");
        for (uint seed : { 0xFFE5461Bu, 0xFF4F46E5u }) {
            for (bool dark : { false, true }) {
                const QString name = QStringLiteral("%1-%2").arg(seed, 8, 16).arg(dark ? "dark" : "light");
                QTest::addRow("%s-en", qPrintable(name)) << seed << dark << "en" << en;
                QTest::addRow("%s-zh-Hant", qPrintable(name)) << seed << dark << "zh-Hant" << hant;
            }
        }
    }
    void rendersSchemeAndTexts()
    {
        QFETCH(uint, seed);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, hint);
        m_theme->setSeedColor(QColor::fromRgba(seed));
        m_theme->setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QVERIFY(m_locale->setLocale(language));

        QQuickItem *hintLabel = item("hint");
        QVERIFY(hintLabel);
        QCOMPARE(hintLabel->property("text").toString(), hint);

        const QImage shot = m_window->grabWindow();
        QVERIFY(!shot.isNull());
        const QString dir = QStringLiteral(TEST_BUILD_DIR "/screenshots");
        QDir().mkpath(dir);
        QVERIFY(shot.save(QStringLiteral("%1/themed-%2.png").arg(dir, QString::fromLatin1(QTest::currentDataTag()))));

        const ColorScheme scheme = ColorScheme::tonalSpot(seed, dark);
        // The window background is the scheme's surface (an empty corner of the page).
        const QRgb corner = pixelAt(shot, QPointF(m_window->width() - 4, m_window->height() - 4));
        QVERIFY2(near(corner, scheme.color(ColorScheme::Role::Surface), 1),
            qPrintable(hex(corner) + " vs " + hex(scheme.color(ColorScheme::Role::Surface))));
        // Swatches show the roles themselves.
        for (const auto role : { ColorScheme::Role::Primary, ColorScheme::Role::TertiaryContainer }) {
            const QByteArray name = QByteArray("swatch_") + ColorScheme::roleName(role);
            QQuickItem *swatch = item(name.constData());
            QVERIFY2(swatch, name.constData());
            const QRgb got = pixelAt(shot, swatch->mapToScene(QPointF(swatch->width() / 2, 10)));
            QVERIFY2(near(got, scheme.color(role), 1), qPrintable(name + ": " + hex(got)));
        }
        // The highlighted button is filled with Material's accent, the scheme's primary.
        QQuickItem *retry = item("retry");
        QVERIFY(retry);
        const QRgb fill = pixelAt(shot, retry->mapToScene(QPointF(8, retry->height() / 2)));
        QVERIFY2(near(fill, scheme.color(ColorScheme::Role::Primary), 3),
            qPrintable(hex(fill) + " vs " + hex(scheme.color(ColorScheme::Role::Primary))));
    }

    // Chinese must not render as boxes: every glyph of the shown text comes from an installed font.
    void cjkTextHasGlyphs()
    {
        QVERIFY(m_locale->setLocale(QStringLiteral("zh-Hant")));
        QQuickItem *hintLabel = item("hint");
        const QString text = hintLabel->property("text").toString();
        QTextLayout layout(text, hintLabel->property("font").value<QFont>());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                QVERIFY2(index != 0, qPrintable(run.rawFont().familyName()));
                ++glyphs;
            }
        }
        QCOMPARE(glyphs, text.size());
    }

    // The setup page's results begin with emoji; a machine set up by scripts/setup draws them.
    void emojiInTextsHaveGlyphs()
    {
        const QFont font = item("hint")->property("font").value<QFont>();
        for (const char *key : { "setup.testOk", "setup.testFailed" }) {
            const QString text = AppTexts::text(LocaleRules::TextClass::En, QString::fromLatin1(key)).left(1);
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const auto runs = layout.glyphRuns();
            QVERIFY(!runs.isEmpty());
            for (const QGlyphRun &run : runs) {
                for (quint32 index : run.glyphIndexes())
                    QVERIFY2(index != 0, qPrintable(QStringLiteral("%1 has no glyph").arg(text)));
            }
        }
    }

    // The body's width follows the window's class, never the parent's width.
    void containerFollowsWindowWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<qreal>("bodyWidth");
        QTest::addColumn<qreal>("bodyX");
        // Inbox widths: 760 / 1040 / 1180; side padding 20 from 700, 28 from 1180, 32 from 1400.
        QTest::newRow("699") << 699 << 675.0 << 12.0;
        QTest::newRow("700") << 700 << 660.0 << 20.0;
        QTest::newRow("1399") << 1399 << 1040.0 << (1399 - 1040) / 2.0;
        QTest::newRow("1400") << 1400 << 1180.0 << 110.0;
    }
    void containerFollowsWindowWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(qreal, bodyWidth);
        m_window->setWidth(windowWidth);
        QQuickItem *container = item("container");
        QVERIFY(container);
        auto *body = container->property("body").value<QQuickItem *>();
        QVERIFY(body);
        QTRY_COMPARE(body->width(), bodyWidth);
        QTEST(body->x(), "bodyX");
        QCOMPARE(body->height(), container->height()); // the inbox fills its page
    }

    void givenPaddingReplacesSidePadding()
    {
        m_window->setWidth(900);
        QQuickItem *container = item("container");
        auto *body = container->property("body").value<QQuickItem *>();
        QVERIFY(container->setProperty("topPadding", 8));
        QVERIFY(container->setProperty("customPadding", true));
        QTRY_COMPARE(body->width(), 900.0);
        QCOMPARE(body->x(), 0.0);
        QCOMPARE(body->y(), 8.0);
        QVERIFY(container->setProperty("customPadding", false));
        QTRY_COMPARE(body->width(), 900.0 - 2 * 24);
    }
};

int main(int argc, char **argv)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestThemedPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themedpage.moc"
