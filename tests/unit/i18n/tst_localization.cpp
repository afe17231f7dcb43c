/*
 * Checks the path from a language choice to the text on screen. LocaleRules turns tags into a text
 * class, LocaleController stores and publishes the user's choice, AppTexts looks up keys in the
 * tables, and AppLocalizations joins these and refreshes QML bindings. Tests that need settings
 * mostly use an ini file of their own in one temporary directory, so a stored choice does not leak
 * between them. The exception is the restart test, which uses the application's own preferences
 * and relies on the names set in main().
 */
#include "applocalizations.h"
#include "apptexts.h"
#include "localecontroller.h"
#include "localerules.h"
#include "preferences.h"
#include "textentry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using LocaleRules::LocaleText;
using LocaleRules::TextClass;

// Two rules meet here and can disagree for one locale: the catalogue's text class comes from the
// resolved tag, while texts picked at the point of use depend on the unresolved tag with its
// country.
class TestLocalization : public QObject
{
    Q_OBJECT

private:
    // The X's are replaced to make a unique name under the home directory. The directory and its
    // files live as long as the test object and are removed with it.
    QTemporaryDir m_dir { QDir::home().filePath(QStringLiteral("settings-XXXXXX")) };

    // The caller owns the result and passes a raw pointer on to the controller. Declare it before
    // the controller, so that it is destroyed after it.
    std::unique_ptr<Preferences> settingsFile(const QString &name)
    {
        return std::make_unique<Preferences>(m_dir.filePath(name));
    }

private Q_SLOTS:
    // The system's language decides the text class by language and script only; the shell's own
    // rule also reads the country and treats yue as Chinese.
    void systemLocaleRules_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<TextClass>("textClass");
        QTest::addColumn<LocaleText>("pointOfUse");
        QTest::newRow("zh-Hant") << "zh-Hant"
                                 << "zh-Hant" << TextClass::ZhHant << LocaleText::Traditional;
        // Without a script the tag resolves to plain zh, whose catalogue texts are Simplified,
        // while the country makes the other rule choose Traditional.
        QTest::newRow("zh-TW") << "zh-TW"
                               << "zh" << TextClass::Zh << LocaleText::Traditional;
        QTest::newRow("zh-HK") << "zh-HK"
                               << "zh" << TextClass::Zh << LocaleText::Traditional;
        QTest::newRow("zh-MO") << "zh-MO"
                               << "zh" << TextClass::Zh << LocaleText::Traditional;
        QTest::newRow("zh-Hans") << "zh-Hans"
                                 << "zh-Hans" << TextClass::ZhHans << LocaleText::Simplified;
        QTest::newRow("zh") << "zh"
                            << "zh" << TextClass::Zh << LocaleText::Simplified;
        // The country is dropped in resolution: zh-Hans-CN becomes zh-Hans.
        QTest::newRow("zh-Hans-CN") << "zh-Hans-CN"
                                    << "zh-Hans" << TextClass::ZhHans << LocaleText::Simplified;
        // A script other than Hans or Hant falls back to plain zh.
        QTest::newRow("zh-Latn") << "zh-Latn"
                                 << "zh" << TextClass::Zh << LocaleText::Simplified;
        // The underscore and the codeset suffix of a POSIX name are accepted, with the same
        // outcome as for zh-TW.
        QTest::newRow("POSIX zh_TW.UTF-8") << "zh_TW.UTF-8"
                                           << "zh" << TextClass::Zh << LocaleText::Traditional;
        // The catalogue does not take yue for Chinese and resolves it to en, yet the other rule
        // reads it as Chinese, and as Traditional once HK is added.
        QTest::newRow("yue") << "yue"
                             << "en" << TextClass::En << LocaleText::Simplified;
        QTest::newRow("yue-HK") << "yue-HK"
                                << "en" << TextClass::En << LocaleText::Traditional;
        QTest::newRow("en") << "en"
                            << "en" << TextClass::En << LocaleText::English;
        QTest::newRow("en-GB") << "en-GB"
                               << "en" << TextClass::En << LocaleText::English;
        QTest::newRow("fr") << "fr"
                            << "en" << TextClass::En << LocaleText::English;
        QTest::newRow("deprecated iw is he") << "iw"
                                             << "en" << TextClass::En << LocaleText::English;
    }
    void systemLocaleRules()
    {
        QFETCH(QString, system);
        QFETCH(QString, resolved);
        QFETCH(TextClass, textClass);
        QFETCH(LocaleText, pointOfUse);

        const LocaleTag locale = LocaleTag::parse(system);
        // No app locale is given, so the one-entry system list decides.
        const LocaleTag resolvedTag = LocaleRules::resolve(std::nullopt, { system });
        QCOMPARE(resolvedTag.name(), resolved);
        QCOMPARE(LocaleRules::textClassFor(resolvedTag), std::optional(textClass));
        // This takes the tag as parsed, not the resolved one: zh-TW has already lost its country
        // in the latter and would come out as Simplified.
        QCOMPARE(LocaleRules::localeText(locale), pointOfUse);
        // The pick must agree with localeText(); the letters stand for the English, Simplified and
        // Traditional arguments, in that order.
        QCOMPARE(LocaleRules::pick(locale, "E", "S", "T"),
            pointOfUse == LocaleText::English ? "E" : (pointOfUse == LocaleText::Simplified ? "S" : "T"));
    }

    void resolutionOrder()
    {
        // The first preferred language we have wins; an app locale overrides the system.
        QCOMPARE(LocaleRules::resolve(std::nullopt, { "fr-FR", "zh-Hant-TW", "en" }).name(), "zh-Hant");
        // With nothing to choose from, English is the fallback.
        QCOMPARE(LocaleRules::resolve(std::nullopt, {}).name(), "en");
        QCOMPARE(LocaleRules::resolve(LocaleTag::parse(u"en"), { "zh-Hant" }).name(), "en");
        // An app locale without texts leads to English. It does not hand the choice back to the
        // system, which would have given zh-Hant.
        QCOMPARE(LocaleRules::resolve(LocaleTag::parse(u"de"), { "zh-Hant" }).name(), "en");
        // A tag that has not gone through resolve() may have no text class, hence the optional.
        QCOMPARE(LocaleRules::textClassFor(LocaleTag::parse(u"fr")), std::nullopt);

        // What the system lists for LANG=zh_TW.UTF-8 and zh_CN.UTF-8: the locale, then the same
        // locale with its script.
        QCOMPARE(LocaleRules::resolve(std::nullopt, { "zh-TW", "zh-Hant-TW" }).name(), "zh-Hant");
        // The plain zh from the first entry is refined by the zh-Hant entry right after it, and
        // the English entry that follows changes nothing.
        QCOMPARE(LocaleRules::resolve(std::nullopt, { "zh-HK", "zh-Hant-HK", "en-US" }).name(), "zh-Hant");
        QCOMPARE(LocaleRules::resolve(std::nullopt, { "zh-CN", "zh-Hans-CN" }).name(), "zh-Hans");
        // A Chinese locale without a script, followed by another language, stays the plain one.
        QCOMPARE(LocaleRules::resolve(std::nullopt, { "zh-TW", "en-US", "zh-Hant" }).name(), "zh");
        // The second entry is Chinese as well but names no script, so there is nothing to refine
        // with.
        QCOMPARE(LocaleRules::resolve(std::nullopt, { "zh-TW", "zh-SG" }).name(), "zh");
    }

    // Stored tags use an underscore and must match exactly. What is not recognised reads as an
    // empty locale name, which means following the system.
    void storedTags_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("locale");
        // An invalid QVariant stands for a key that was not written at all.
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("system") << QVariant("system") << "";
        QTest::newRow("zh_Hans") << QVariant("zh_Hans") << "zh-Hans";
        QTest::newRow("zh_Hant") << QVariant("zh_Hant") << "zh-Hant";
        QTest::newRow("zh") << QVariant("zh") << "zh";
        QTest::newRow("en") << QVariant("en") << "en";
        QTest::newRow("other case") << QVariant("EN") << "";
        QTest::newRow("BCP 47 form is not a stored tag") << QVariant("zh-Hant") << "";
        QTest::newRow("unknown") << QVariant("fr") << "";
    }
    void storedTags()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, locale);
        // The row's name goes into the file name, so no row finds a value left by another.
        auto settings = settingsFile(QStringLiteral("%1.ini").arg(QTest::currentDataTag()));
        if (stored.isValid())
            QVERIFY(settings->setValue(QLatin1String(LocalePrefs::Key), stored));
        // Built after the value is written, because the test is about what a new controller finds
        // in its settings.
        LocaleController controller(settings.get());
        QCOMPARE(controller.localeName(), locale);
    }

    // The reverse of storedTags: names with a hyphen go in, tags with an underscore come out.
    void setLocaleStoresItsTag_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("tag");
        QTest::newRow("follow the system") << ""
                                           << "system";
        QTest::newRow("Simplified") << "zh-Hans"
                                    << "zh_Hans";
        QTest::newRow("Traditional") << "zh-Hant"
                                     << "zh_Hant";
        // There is no tag for this script, so the plain one is stored. The running controller
        // keeps zh-Latn, but a new one would read zh.
        QTest::newRow("Chinese in Latin script") << "zh-Latn"
                                                 << "zh";
        QTest::newRow("English") << "en"
                                 << "en";
        // German stays the published locale for now, but what is stored is "system", which
        // storedTags shows being read back as no choice.
        QTest::newRow("German has no tag") << "de"
                                           << "system";
    }
    void setLocaleStoresItsTag()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, tag);
        auto settings = settingsFile(QStringLiteral("set-%1.ini").arg(QTest::currentDataTag()));
        LocaleController controller(settings.get());
        QVERIFY(controller.setLocale(chosen));
        // The name is compared in its parsed form; the empty choice must stay empty.
        QCOMPARE(controller.localeName(), LocaleTag::parse(chosen).name());
        // Read back through a separate QSettings on the same file, so the test sees the stored tag
        // and not the controller's own state.
        QCOMPARE(QSettings(settings->fileName(), QSettings::IniFormat).value(LocalePrefs::Key).toString(), tag);
    }

    // The stored choice is in effect from construction on, and the write goes through the
    // application's own preferences.
    void choiceSurvivesRestart()
    {
        {
            // Without an argument the controller uses the application's preferences. The block
            // destroys it before the next one is built, as a restart would.
            LocaleController controller;
            QVERIFY(controller.setLocale(QStringLiteral("zh-Hant")));
        }
        LocaleController again;
        QCOMPARE(again.localeName(), "zh-Hant");
        // Besides being checked below, this puts the stored choice back to following the system,
        // so the next run does not start with zh-Hant.
        QVERIFY(again.setLocale(QString()));
        QCOMPARE(LocaleController().localeName(), "");
    }

    void failedWriteKeepsPublishedLocale()
    {
        // A settings "file" that is a directory cannot be written, not even by root.
        Preferences blocked(m_dir.path());
        LocaleController controller(&blocked);
        // The spy has to exist before setLocale(), since it does not see earlier signals.
        QSignalSpy changed(&controller, &LocaleController::localeChanged);
        // False reports the failed write alone. The choice is still announced once and stays in
        // effect for this controller, so a caller must not take false to mean that the language
        // did not change.
        QVERIFY(!controller.setLocale(QStringLiteral("zh-Hans")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.localeName(), "zh-Hans");
    }

    // Samples with their wording written out. everyTextAnswersFromItsTable compares the lookup
    // with the tables themselves and so cannot notice a wrong text in them; these rows can.
    void catalogue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("simplified");
        QTest::addColumn<QString>("traditional");
        QTest::newRow("retry") << "retry"
                               << "Retry"
                               << "重试"
                               << "重試";
        QTest::newRow("loading") << "loading"
                                 << "Loading…"
                                 << "加载中…"
                                 << "加載中…";
        QTest::newRow("setup.login") << "setup.login"
                                     << "Login"
                                     << "登录"
                                     << "登錄";
        QTest::newRow("camera.section") << "camera.section"
                                        << "Cameras"
                                        << "摄像头"
                                        << "攝像頭";
        QTest::newRow("section subtitle") << "review.sectionSubtitle"
                                          << "Review queue"
                                          << "核查队列"
                                          << "核查隊列";
        QTest::newRow("dash") << "dash"
                              << "—"
                              << "—"
                              << "—";
        QTest::newRow("noEventSnapshot") << "noEventSnapshot"
                                         << "No snapshot available — can't submit to Frigate+"
                                         << "当前事件没有可用快照，无法提交到 Frigate+"
                                         << "當前事件沒有可用快照，無法提交到 Frigate+";
        QTest::newRow("eventLifecycleInsufficientData") << "eventLifecycleInsufficientData"
                                                        << "Not enough time/camera info to generate lifecycle preview."
                                                        << "没有足够的时间范围/摄像头信息来生成生命周期预览"
                                                        << "沒有足夠的時間範圍/攝影機資訊來產生生命週期預覽";
    }
    void catalogue()
    {
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, simplified);
        QFETCH(QString, traditional);
        QCOMPARE(AppTexts::text(TextClass::En, key), english);
        // Plain zh and zh-Hans read the same column: there are four text classes but three texts
        // per entry.
        QCOMPARE(AppTexts::text(TextClass::Zh, key), simplified);
        QCOMPARE(AppTexts::text(TextClass::ZhHans, key), simplified);
        QCOMPARE(AppTexts::text(TextClass::ZhHant, key), traditional);
    }

    // Every text of every area's table is what the lookup answers, in each class: no key shadows
    // another and no column is read for the wrong class.
    void everyTextAnswersFromItsTable()
    {
        int checked = 0;
        const auto tables = TextTables::all();
        for (const auto &table : tables) {
            for (const TextEntry &e : table) {
                // fromUtf16 gets no length here, so it reads up to the terminating zero.
                const QString key = QString::fromUtf16(e.key);
                QCOMPARE(AppTexts::text(TextClass::En, key), QString::fromUtf16(e.english));
                QCOMPARE(AppTexts::text(TextClass::Zh, key), QString::fromUtf16(e.simplified));
                QCOMPARE(AppTexts::text(TextClass::ZhHans, key), QString::fromUtf16(e.simplified));
                QCOMPARE(AppTexts::text(TextClass::ZhHant, key), QString::fromUtf16(e.traditional));
                ++checked;
            }
        }
        // Together with the check for duplicates in catalogueIsComplete, equal counts mean that no
        // table entry is missing from keys() and that keys() lists nothing extra.
        QCOMPARE(checked, AppTexts::keys().size());
        // Each area's table carries one prefix of its own, so its keys never meet another area's.
        QSet<QString> prefixes;
        // Starts at 1 because the first table is exempt from the prefix rule. A key without a dot,
        // such as "retry", can stand only there: in a later table it would fail the check for
        // starting with "retry.".
        for (qsizetype i = 1; i < tables.size(); ++i) {
            // The first entry sets the prefix for its table: "setup.login" gives "setup" and then
            // "setup.". The dot is part of it, so a key like "setupX" would not pass. The table
            // must not be empty, since front() needs an entry.
            const QString prefix = QString::fromUtf16(tables[i].front().key).section(QLatin1Char('.'), 0, 0) + u'.';
            for (const TextEntry &e : tables[i])
                QVERIFY2(QString::fromUtf16(e.key).startsWith(prefix), qPrintable(QString::fromUtf16(e.key)));
            QVERIFY2(!prefixes.contains(prefix), qPrintable(prefix));
            prefixes.insert(prefix);
        }
        // With no tables the loops above would pass without checking anything; naming known areas
        // rules that out.
        QVERIFY(prefixes.contains(QStringLiteral("setup.")) && prefixes.contains(QStringLiteral("shell."))
            && prefixes.contains(QStringLiteral("player.")));
    }

    // A character-by-character conversion from Simplified picks the wrong one of two Traditional
    // characters where one Simplified character stands for both ("发" is "發" or "髮", hair).
    void traditionalTextsHoldNoWrongConversion()
    {
        // Some entries are two characters long because the single one is correct in other words: 繫
        // belongs in 聯繫 but not in 系統. Add a lone character only if no text can rightly contain
        // it.
        const QStringList wrong { QStringLiteral("髮"),
            QStringLiteral("颱"),
            QStringLiteral("繫統"),
            QStringLiteral("証"),
            QStringLiteral("自籤"),
            QStringLiteral("隻看") };
        for (const auto &table : TextTables::all()) {
            for (const TextEntry &e : table) {
                const QString traditional = QString::fromUtf16(e.traditional);
                for (const QString &w : wrong)
                    QVERIFY2(!traditional.contains(w),
                        qPrintable(QString::fromUtf16(e.key) + QStringLiteral(": ") + traditional));
            }
        }
    }

    void catalogueIsComplete()
    {
        const QStringList keys = AppTexts::keys();
        // A set drops duplicates, so equal sizes mean that the keys are unique.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        // TextClass::Zh is left out, as the tests above show it answering with the Simplified
        // text.
        for (const QString &key : keys)
            for (auto cls : { TextClass::En, TextClass::ZhHans, TextClass::ZhHant })
                QVERIFY2(!AppTexts::text(cls, key).isEmpty(), qPrintable(key));
        // An unknown key gives a null string, so a caller can tell it from a text and supply its
        // own substitute.
        QVERIFY(AppTexts::text(TextClass::En, u"noSuchText").isNull());
    }

    void operationsInsertTheirValue()
    {
        Preferences settings(m_dir.filePath("ops.ini"));
        LocaleController controller(&settings);
        // No QML engine is needed for the methods called from C++. The controller is declared
        // earlier and so outlives this object.
        AppLocalizations l10n(nullptr);
        l10n.setController(&controller);
        controller.setLocale(QStringLiteral("en"));
        QCOMPARE(l10n.eventObjectIsLabel(QStringLiteral("person")), "Is this object \"person\"?");
        // The id may be a number or a text; both forms are used in this test.
        QCOMPARE(l10n.eventSubmittedToPlusWithId(42), "Submitted to Frigate+ (42)");
        controller.setLocale(QStringLiteral("zh-Hans"));
        QCOMPARE(l10n.eventObjectIsLabel(QStringLiteral("person")), "这个对象是 person 吗？");
        controller.setLocale(QStringLiteral("zh-Hant"));
        // A value that looks like a place marker must come out unchanged, so the inserted text may
        // not be searched for markers again.
        QCOMPARE(l10n.eventObjectIsLabel(QStringLiteral("%1")), "這個物件是 %1 嗎？");
        QCOMPARE(l10n.eventSubmittedToPlusWithId(QStringLiteral("ab12")), "已提交到 Frigate+（ab12）");
    }

    // Bindings on qsTrId follow a language switch at run time, and an explicit app locale wins
    // over the system's languages.
    void qmlTextsFollowTheLanguage()
    {
        Preferences settings(m_dir.filePath("qml.ini"));
        LocaleController controller(&settings);
        // Declared before the objects that use it, so it is destroyed after both the localizations
        // and the created QML object.
        QQmlEngine engine;
        AppLocalizations l10n(nullptr);
        l10n.setEngine(&engine);
        // French has no texts, so English is expected until the app locale is set.
        l10n.setSystemLanguages({ QStringLiteral("fr-FR") });
        l10n.setController(&controller);

        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject { property string retry: qsTrId(\"retry\");"
                          " property string label: qsTrId(\"eventObjectIsLabel\").arg(\"car\") }",
            QUrl());
        // create() hands ownership to the caller and returns null on an error, in which case the
        // component's error text explains the failure.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(l10n.resolvedLocale(), "en");
        QCOMPARE(object->property("retry").toString(), "Retry");

        // Attached after the set-up, so the count covers the one switch below and not the signals
        // of the initial calls.
        QSignalSpy changed(&l10n, &AppLocalizations::textsChanged);
        controller.setLocale(QStringLiteral("zh-Hant"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(object->property("retry").toString(), "重試");
        // The whole binding is evaluated again, including the arg() call, so the inserted value
        // survives the switch.
        QCOMPARE(object->property("label").toString(), "這個物件是 car 嗎？");

        // An empty choice gives control back to the system's languages. Without this step zh-Hant
        // would still override the list set next.
        controller.setLocale(QString());
        l10n.setSystemLanguages({ QStringLiteral("zh-CN") });
        QCOMPARE(l10n.textClass(), TextClass::Zh);
        QCOMPARE(object->property("retry").toString(), "重试");
        // Where AppTexts answers null, this level returns the key itself, so a missing text shows
        // up by name instead of as a blank.
        QCOMPARE(l10n.text(QStringLiteral("noSuchKey")), "noSuchKey");
    }
};

// Written out instead of using a QTest main macro because the organization and application names
// must be set before a controller opens the application's preferences. They give the test a
// settings location of its own. The result of qExec becomes the exit code, nonzero when a test
// fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_localization"));
    TestLocalization test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localization.moc"
