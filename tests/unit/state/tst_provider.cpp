#include "valueprovider.h"
#include "waits.h"

#include <QSignalSpy>
#include <QtTest>

class TestProvider : public QObject
{
    Q_OBJECT

private:
    /// Waits until an auto-disposing provider let go now, with twice `delay`, is disposed: by then
    /// every disposal due within `delay` of now has had its turn.
    static bool disposalsDueByNowRan(std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        ValueProvider<int> witness(
            QStringLiteral("witness"),
            [](auto &self) {
                self.setValue(0);
            },
            nullptr,
            Provider::Lifetime::AutoDispose);
        witness.setDisposeDelay(2 * delay);
        QSignalSpy disposed(&witness, &Provider::disposed);
        {
            auto listener = witness.listen();
            witness.value();
        }
        return disposed.count() == 1 || disposed.wait(scaledMs(5000));
    }

private Q_SLOTS:
    void buildsOnReadAndAgainAfterInvalidate()
    {
        int builds = 0;
        ValueProvider<int> provider(QStringLiteral("counter"), [&builds](auto &self) {
            self.setValue(++builds);
        });
        QSignalSpy changed(&provider, &Provider::changed);
        QCOMPARE(builds, 0);
        QCOMPARE(provider.value(), std::optional(1));
        QCOMPARE(provider.value(), std::optional(1));
        QCOMPARE(changed.count(), 0); // a read reports nothing to the reader's peers

        provider.invalidate();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(builds, 1); // nothing is built until someone reads
        provider.invalidate();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.property("value").toInt(), 2);
    }

    void watchersFollowWhatTheyWatch()
    {
        ValueProvider<int> source(QStringLiteral("source"), [](auto &self) {
            self.setValue(1);
        });
        int builds = 0;
        ValueProvider<int> doubled(QStringLiteral("doubled"), [&](auto &self) {
            ++builds;
            self.watch(&source);
            self.setValue(*source.value() * 2);
        });
        QCOMPARE(doubled.value(), std::optional(2));
        QSignalSpy changed(&doubled, &Provider::changed);
        source.setValue(5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(doubled.value(), std::optional(10));
        QCOMPARE(builds, 2);

        source.setError({ QStringLiteral("down"), {} });
        QCOMPARE(changed.count(), 2);
    }

    void errorsAndLoadingHaveNoValue()
    {
        quint64 generation = 0;
        ValueProvider<QString> provider(QStringLiteral("async"), [&](auto &self) {
            generation = self.buildGeneration(); // completes later
        });
        QVERIFY(provider.loading());
        QVERIFY(!provider.value());
        const auto first = generation;
        provider.invalidate();
        QVERIFY(provider.loading());
        QVERIFY(!provider.isCurrent(first)); // a late answer of the first build is dropped
        QVERIFY(provider.isCurrent(generation));
        provider.setError({ QStringLiteral("No server configured"), QStringLiteral("at here") });
        QVERIFY(provider.hasError());
        QCOMPARE(provider.errorText(), QStringLiteral("No server configured"));
        QVERIFY(!provider.value());
        QVERIFY(!provider.property("value").isValid());
    }

    void autoDisposeFollowsListeners()
    {
        int disposals = 0;
        ValueProvider<int> provider(
            QStringLiteral("auto"),
            [&](auto &self) {
                self.onDispose([&] {
                    ++disposals;
                });
                self.setValue(1);
            },
            nullptr,
            Provider::Lifetime::AutoDispose);
        provider.setDisposeDelay(std::chrono::milliseconds(30));
        {
            auto listener = provider.listen();
            QVERIFY(provider.value());
        }
        // A listener that comes back within the delay keeps the value.
        auto again = provider.listen();
        QVERIFY(disposalsDueByNowRan(std::chrono::milliseconds(30)));
        QCOMPARE(disposals, 0);
        QVERIFY(provider.isBuilt());
        again.release();
        QTRY_COMPARE(disposals, 1);
        QVERIFY(!provider.isBuilt());
    }

    void watchingKeepsAnAutoDisposingDependencyAlive()
    {
        int disposals = 0;
        ValueProvider<int> dependency(
            QStringLiteral("dependency"),
            [&](auto &self) {
                self.onDispose([&] {
                    ++disposals;
                });
                self.setValue(3);
            },
            nullptr,
            Provider::Lifetime::AutoDispose);
        ValueProvider<int> root(QStringLiteral("root"), [&](auto &self) {
            self.watch(&dependency);
            self.setValue(*dependency.value());
        });
        QCOMPARE(root.value(), std::optional(3));
        QCOMPARE(dependency.listenerCount(), 1);
        QVERIFY(disposalsDueByNowRan());
        QCOMPARE(disposals, 0);

        root.dispose(); // the end of the scope lets go of what the root watched
        QTRY_COMPARE(disposals, 1);
    }

    void keepAliveLivesUntilItsScopeEnds()
    {
        int disposals = 0;
        auto *provider = new ValueProvider<int>(QStringLiteral("kept"), [&](auto &self) {
            self.onDispose([&] {
                ++disposals;
            });
            self.setValue(1);
        });
        provider->listen().release();
        QVERIFY(provider->value());
        QVERIFY(disposalsDueByNowRan());
        QCOMPARE(disposals, 0);
        delete provider;
        QCOMPARE(disposals, 1);
    }
};

QTEST_GUILESS_MAIN(TestProvider)
#include "tst_provider.moc"
