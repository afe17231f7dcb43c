#include "keyedlistmodel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

namespace
{
struct Row {
    QString key;
    int value = 0;
    bool operator==(const Row &) const = default;
};

class Rows : public KeyedListModel
{
public:
    using KeyedListModel::KeyedListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row &row = m_rows.at(index.row());
        if (role == Qt::DisplayRole)
            return row.key;
        return role == Qt::UserRole ? QVariant(row.value) : QVariant();
    }
    bool set(QList<Row> rows)
    {
        return updateKeyed(m_rows, std::move(rows), [](const Row &row) {
            return row.key;
        });
    }
    QString keys() const
    {
        QString out;
        for (const Row &row : m_rows)
            out += row.key;
        return out;
    }
    QList<Row> m_rows;
};

QList<Row> rowsOf(const QString &keys, int value = 0)
{
    QList<Row> out;
    for (const QChar key : keys)
        out << Row { QString(key), value };
    return out;
}
} // namespace

/// Rows reach every new list by inserts, removes, moves and changes, never a reset, and rows that
/// stay keep their identity (a persistent index follows them).
class TestKeyedListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reachesTheNewList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("insert first") << "abc"
                                      << "nabc";
        QTest::newRow("remove middle") << "abcd"
                                       << "ad";
        QTest::newRow("reorder") << "abcd"
                                 << "dacb";
        QTest::newRow("mixed") << "abcde"
                               << "excay";
        QTest::newRow("repeated keys") << "aab"
                                       << "abba";
        QTest::newRow("from empty") << ""
                                    << "ab";
        QTest::newRow("to empty") << "ab"
                                  << "";
        QTest::newRow("same") << "abc"
                              << "abc";
    }
    void reachesTheNewList()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        Rows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set(rowsOf(before));
        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i)
            kept << QPersistentModelIndex(model.index(i));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        QCOMPARE(model.set(rowsOf(after)), before != after);
        QCOMPARE(model.keys(), after);
        QCOMPARE(resets.count(), 0);
        // A row whose key stays is the same row, wherever it went.
        for (const QPersistentModelIndex &index : kept) {
            if (index.isValid())
                QVERIFY(after.contains(index.data().toString()));
        }
        for (const QChar key : before) {
            if (before.count(key) == 1 && after.count(key) == 1) {
                const bool followed = std::any_of(kept.cbegin(), kept.cend(), [&](const QPersistentModelIndex &index) {
                    return index.isValid() && index.row() == after.indexOf(key) && index.data().toString() == key;
                });
                QVERIFY2(followed, qPrintable(QString(key)));
            }
        }
    }

    void aChangedRowIsTheOnlyOneTold()
    {
        Rows model;
        model.set(rowsOf("abc"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QList<Row> next = rowsOf("abc");
        next[1].value = 7;
        QVERIFY(model.set(next));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.data(model.index(1), Qt::UserRole).toInt(), 7);
    }
};

QTEST_GUILESS_MAIN(TestKeyedListModel)
#include "tst_keyedlistmodel.moc"
