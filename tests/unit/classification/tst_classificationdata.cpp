// The classification readers on the shapes servers answer in, the failure texts, and the
// picture addresses.
#include "classificationdata.h"

#include <QJsonDocument>
#include <QtTest>

using namespace ClassificationData;

namespace
{
// Wraps the text in brackets before parsing, so that a bare string or number can be a test body as
// well as an object or list: `"text"` is read as `["text"]` and element 0 is the string. Malformed
// text leaves an empty array, and at(0) then gives an undefined value instead of failing.
QJsonValue parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

/// "id=name" pairs, so a table row reads at a glance.
QStringList pairs(const QList<Image> &images)
{
    QStringList out;
    for (const Image &image : images)
        out << image.id + QLatin1Char('=') + image.displayName;
    return out;
}

// Flattens each category to "name:id=name,id=name". A category without images ends in its colon,
// so "closed:" in a table means listed but empty, which differs from not being listed.
QStringList categories(const QList<Category> &list)
{
    QStringList out;
    for (const Category &c : list)
        out << c.name + QLatin1Char(':') + pairs(c.images).join(QLatin1Char(','));
    return out;
}

// Passed to friendlyError as its text lookup. The angle brackets let a row tell a message that was
// looked up by key from one that came through as plain text.
QString keyText(const char *key)
{
    return QStringLiteral("<") + QLatin1String(key) + QStringLiteral(">");
}
} // namespace

// QtTest runs each slot once per row of the slot with the same name plus _data. The readers'
// results are flattened to string lists first, so a failed comparison prints readable text.
class TestClassificationData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trainImages_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // The order of the answer is kept: b stays ahead of a, unlike the categories of a data
        // set, which are sorted.
        QTest::newRow("the server's list of files")
            << R"(["b.webp", "a.webp"])" << QStringList { "b.webp=b.webp", "a.webp=a.webp" };
        // A repeated id makes no second entry. The later object replaces the name but the entry
        // keeps its first position, so x.webp stays ahead of y.webp.
        QTest::newRow("one id listed as text, then as an object: first place, last name")
            << R"(["x.webp", "y.webp", {"id": "x.webp", "label": "Robin"}])"
            << QStringList { "x.webp=Robin", "y.webp=y.webp" };
        QTest::newRow("nested lists and an object under data, to any depth")
            << R"({"data": [["a", ["b"]], {"results": [{"file": "c", "path": "/p/c"}]}]})"
            << QStringList { "a=a", "b=b", "c=c" };
        QTest::newRow("items walked because images is no list")
            << R"({"images": "z", "items": ["i1"]})" << QStringList { "i1=i1" };
        // Of six items only " t " survives, and its id is trimmed to "t".
        QTest::newRow("blanks, numbers, booleans, nulls and objects without an id key give nothing")
            << R"(["  ", 5, true, null, {"label": "no id"}, " t "])" << QStringList { "t=t" };
        // A number counts as an id inside an object, while the bare 5 in the row above is skipped.
        QTest::newRow("a number id is its text, named by itself") << R"([{"id": 7}])" << QStringList { "7=7" };
        QTest::newRow("an object with none of the list keys is one entry")
            << R"({"image_id": "o1", "filename": "shown"})" << QStringList { "o1=shown" };
        QTest::newRow("a text body gives its own entry") << R"("<html>")" << QStringList { "<html>=<html>" };
    }
    void trainImages()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        // The temporary byte array from toUtf8 lives until the end of this full expression, so the
        // pointer stays valid while parse reads it. Keeping the pointer in a variable for a later
        // statement would leave it dangling.
        QCOMPARE(pairs(parseTrainImages(parse(json.toUtf8().constData()))), expected);
    }

    void dataset_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // Once "categories" is found, the keys beside it are not taken for categories. The result
        // is sorted by name, so closed precedes open.
        QTest::newRow("the server's answer from 0.17, beside its training figures")
            << R"({"categories": {"open": ["a.webp"], "closed": []}, "training_metadata": {"has_trained": false}})"
            << QStringList { "closed:", "open:a.webp=a.webp" };
        // The code units are 0x42, 0x61 and 0x62, so the capital comes first. A locale-aware
        // comparison would usually put "a" ahead of "B".
        QTest::newRow("names by UTF-16 code units: B, a, b")
            << R"({"b": [], "B": [], "a": []})" << QStringList { "B:", "a:", "b:" };
        QTest::newRow("a null category is listed without images")
            << R"({"empty": null, "x": [["n1"], "n2"]})" << QStringList { "empty:", "x:n1=n1,n2=n2" };
        // Inside a category an object is taken whole by its id. Its own "images" list is not
        // searched, so "not" and "walked" must not appear.
        QTest::newRow("an image object holding an images list is one entry")
            << R"({"c": [{"id": "i", "images": ["not", "walked"]}]})" << QStringList { "c:i=i" };
        // The blank category falls back to the name N. The entry with just a blank label and the
        // number 3 are dropped. In the last entry the null images give way to items, where the
        // repeated "b" counts once. Sorting then puts C before N.
        QTest::newRow("list form: category, then name; all blank is dropped; items when images is null")
            << R"([{"category": " ", "name": "N", "images": ["a"]}, {"label": " "}, 3,
                  {"category": "C", "images": null, "items": ["b", "b"]}])"
            << QStringList { "C:b=b", "N:a=a" };
        // The empty name is kept here because it is a key of the object, whereas the list form
        // above drops an entry whose names are all blank.
        QTest::newRow("an object body keeps an empty key as a category") << R"({"": ["q"]})" << QStringList { ":q=q" };
        QTest::newRow("anything else gives nothing") << R"("text")" << QStringList {};
    }
    void dataset()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QCOMPARE(categories(parseDataset(parse(json.toUtf8().constData()))), expected);
    }

    void firstNonEmptyTakesTrimmedTexts()
    {
        // The null and the blank text are passed over, then 12 is turned into "12" and ends the
        // search before "x".
        QCOMPARE(firstNonEmpty({ QJsonValue(), QJsonValue(QStringLiteral("  ")), QJsonValue(12), QJsonValue("x") }),
            QStringLiteral("12"));
        QCOMPARE(firstNonEmpty({ QJsonValue(), QJsonValue(QStringLiteral(" ")) }), QString());
    }

    void friendlyErrors_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("403 status") << "Classification dataset failed: 403" << keyText("classification.adminError");
        QTest::newRow("500 unchanged") << "Classification dataset failed: 500"
                                       << "Classification dataset failed: 500";
        QTest::newRow("Exception prefix dropped") << "Exception: went wrong"
                                                  << "went wrong";
        // The text matches two rules, so this row fixes their order: the admin check has to run
        // before the 404 check.
        QTest::newRow("access denied beats 404") << "Access Denied (404)" << keyText("classification.adminError");
        QTest::newRow("admin role") << "Admin role is required" << keyText("classification.adminError");
        QTest::newRow("an HTML page for an object")
            << "Invalid JSON object response: <!DOCTYPE html><html>" << keyText("classification.htmlError");
        QTest::newRow("an HTML page for a list")
            << "Invalid JSON array response: <html><body>" << keyText("classification.htmlError");
        // Same prefix as the HTML rows, but without a page behind it, so the HTML check must come
        // before this more general one.
        QTest::newRow("other invalid JSON")
            << "Invalid JSON object response: garbage" << keyText("classification.invalidJsonError");
        QTest::newRow("404") << "Classification train images failed: 404" << keyText("classification.notFoundError");
        QTest::newRow("401 before 403") << "failed: 401 403" << keyText("classification.authError");
    }
    void friendlyErrors()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(friendlyError(error, keyText), shown);
    }

    void noticesFollowTheirOwnRules()
    {
        // friendlyError maps a 403 status to the admin text, yet this check does not react to the
        // number. It goes by the wording, in any letter case.
        QVERIFY(!isAdminRequiredError(QStringLiteral("Classification dataset failed: 403")));
        QVERIFY(isAdminRequiredError(QStringLiteral("ACCESS DENIED")));
        // The word HTML in a sentence is enough here; no "Invalid JSON" prefix is needed.
        QVERIFY(isHtmlResponseError(QStringLiteral("the proxy sent an HTML page")));
        QVERIFY(!isHtmlResponseError(QStringLiteral("Invalid JSON object response: {")));
    }

    void picturesAreOneSegmentEach_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "bird"
                               << "Robin"
                               << "a.png"
                               << "/clips/bird/dataset/Robin/a.png";
        // The slash, blank and question mark are percent-encoded as %2F, %20 and %3F. Left raw,
        // "a/b" would add a path level and "?" would start the query.
        QTest::newRow("slash and blank") << "a/b"
                                         << "x y"
                                         << "f?.png"
                                         << "/clips/a%2Fb/dataset/x%20y/f%3F.png";
        // Encoding cannot help with "." and "..", since dots are left as they are and URL
        // resolution treats such segments as steps in the path. The address is therefore refused
        // altogether.
        QTest::newRow("dot-dot category refused") << "bird"
                                                  << ".."
                                                  << "a.png"
                                                  << "";
        QTest::newRow("dot file refused") << "bird"
                                          << "Robin"
                                          << "."
                                          << "";
    }
    void picturesAreOneSegmentEach()
    {
        QFETCH(QString, model);
        QFETCH(QString, category);
        QFETCH(QString, file);
        QFETCH(QString, path);
        // A refused address is an empty optional, which value_or turns into the empty text used in
        // the table.
        QCOMPARE(datasetImagePath(model, category, file).value_or(QString()), path);
        QVERIFY(!trainImagePath(QStringLiteral(".."), file));
    }
};

// Creates a core application without a GUI. The .moc include below it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClassificationData)
#include "tst_classificationdata.moc"
