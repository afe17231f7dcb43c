#include "localerules.h"

#include "log.h"

namespace LocaleRules
{
namespace
{
    const QString kEn = QStringLiteral("en");
    const QString kZh = QStringLiteral("zh");
    const QString kHans = QStringLiteral("Hans");
    const QString kHant = QStringLiteral("Hant");
} // namespace

QList<LocaleTag> supportedLocales()
{
    return { { kEn, {}, {} }, { kZh, {}, {} }, { kZh, kHans, {} }, { kZh, kHant, {} } };
}

bool isSupported(const LocaleTag &locale)
{
    return locale.language == kEn || locale.language == kZh;
}

LocaleTag resolve(const std::optional<LocaleTag> &appLocale, const QStringList &systemPreferred)
{
    QList<LocaleTag> wanted;
    if (appLocale)
        wanted << *appLocale;
    else
        for (const QString &name : systemPreferred)
            wanted << LocaleTag::parse(name);

    const QList<LocaleTag> supported = supportedLocales();
    std::optional<LocaleTag> sameLanguage;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const LocaleTag &want = wanted.at(i);
        for (const LocaleTag &s : supported)
            if (!want.script.isEmpty() && s.language == want.language && s.script == want.script)
                return s;
        if (sameLanguage)
            continue;
        for (const LocaleTag &s : supported) {
            if (s.language != want.language)
                continue;
            sameLanguage = s; // the first of that language is the one without a script
            // The system lists a locale again with its script ("zh-TW", then "zh-Hant-TW"): the
            // next entry of the same language may still name the script.
            if (i + 1 >= wanted.size() || wanted.at(i + 1).language != want.language)
                return s;
            break;
        }
    }
    return sameLanguage.value_or(supported.first());
}

std::optional<TextClass> textClassFor(const LocaleTag &resolved)
{
    if (resolved.language == kZh && resolved.script == kHans)
        return TextClass::ZhHans;
    if (resolved.language == kZh && resolved.script == kHant)
        return TextClass::ZhHant;
    if (resolved.language == kEn)
        return TextClass::En;
    if (resolved.language == kZh)
        return TextClass::Zh;
    Log::e(lcI18n, QStringLiteral("no texts for the locale \"%1\"").arg(resolved.name()));
    return std::nullopt;
}

QString pick(TextClass textClass, const QString &english, const QString &simplified, const QString &traditional)
{
    switch (textClass) {
    case TextClass::En:
        return english;
    case TextClass::Zh:
    case TextClass::ZhHans:
        return simplified;
    case TextClass::ZhHant:
        return traditional;
    }
    return english;
}

LocaleText localeText(const LocaleTag &locale)
{
    const QString language = locale.language.toLower();
    if (language != kZh && language != QLatin1String("yue"))
        return LocaleText::English;
    const QString country = locale.country.toLower();
    const bool traditional = locale.script == kHant || country == QLatin1String("hk") || country == QLatin1String("mo")
        || country == QLatin1String("tw");
    return traditional ? LocaleText::Traditional : LocaleText::Simplified;
}

QString pick(const LocaleTag &locale, const QString &english, const QString &simplified, const QString &traditional)
{
    switch (localeText(locale)) {
    case LocaleText::English:
        return english;
    case LocaleText::Simplified:
        return simplified;
    case LocaleText::Traditional:
        return traditional;
    }
    return english;
}
} // namespace LocaleRules
