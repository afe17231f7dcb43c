// The status page's per-tick cost: parsing a statistics answer, building the tabs' cards, and
// repainting the trend chart with two full 60-point series, against the same repaint through
// Qt Charts (the QGraphicsScene that its QML ChartView paints into its own image).
#include "statuscards.h"
#include "statusvalues.h"
#include "systempagestate.h"
#include "trendchartitem.h"

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Takes a copy, so sorting leaves the caller's list in order. With an even count it returns the
// upper of the two middle values: 300 rounds give index 150, the 151st smallest. An empty list
// gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // An argument that is not a number becomes 0, the loops then do nothing and each median prints
    // as 0.
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    QFile file(QStringLiteral(FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Read once up front, so file access stays out of the timed parse.
    const QByteArray body = file.readAll();
    const StatusCards::Texts texts = [](const QString &key) {
        return key + QStringLiteral(" %1");
    };

    QList<double> parseMs;
    for (int i = 0; i < rounds; ++i) {
        // A new timer each round covers the parse and all five card builders, which share the one
        // parsed object. The reading is taken before the cards are destroyed.
        QElapsedTimer t;
        t.start();
        const QJsonObject stats = QJsonDocument::fromJson(body).object();
        auto cards = StatusCards::cameras(stats, texts);
        cards += StatusCards::mounts(stats, texts);
        cards += StatusCards::detectors(stats, texts);
        cards += StatusCards::processes(stats, texts);
        cards += StatusCards::gpus(stats, texts);
        parseMs << t.nsecsElapsed() / 1e6;
    }

    // Points as a page holds them after five minutes: 60 a series, 5 s apart.
    QList<QPointF> cpu;
    QList<QPointF> mem;
    // x runs from 0 to 59 * 5 = 295 seconds; cpu stays within 6 to 18 and mem within 38 to 42, so
    // a 0 to 50 axis holds both.
    for (int i = 0; i < 60; ++i) {
        cpu << QPointF(i * 5, 12 + 6 * std::sin(i * 0.7));
        mem << QPointF(i * 5, 40 + 2 * std::sin(i * 0.3));
    }

    QImage image(1000, 220, QImage::Format_ARGB32_Premultiplied);
    QList<double> ownMs;
    {
        // The item paints from the state's series; feed them through its public paint path.
        SystemPageState state;
        // The state takes milliseconds: the last point's 295 s goes in as 295000.
        for (qsizetype i = 0; i < cpu.size(); ++i)
            state.addSample(qint64(cpu.at(i).x() * 1000), cpu.at(i).y(), mem.at(i).y());
        TrendChartItem item;
        item.setSize(QSizeF(1000, 220));
        item.setSource(&state);
        for (int i = 0; i < rounds; ++i) {
            // Cleared before the timer starts, so the fill is not counted.
            image.fill(Qt::white);
            QElapsedTimer t;
            t.start();
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            item.paint(&painter);
            painter.end();
            ownMs << t.nsecsElapsed() / 1e6;
        }
    }

    QList<double> chartsMs;
    {
        QChart chart;
        chart.legend()->hide();
        chart.setBackgroundVisible(false);
        auto *cpuLine = new QLineSeries;
        auto *memLine = new QLineSeries;
        auto *cpuArea = new QAreaSeries(cpuLine);
        auto *memArea = new QAreaSeries(memLine);
        chart.addSeries(cpuArea);
        chart.addSeries(memArea);
        // Needs the series added first, as the axes are made for those the chart already holds;
        // the loop below fetches them with first().
        chart.createDefaultAxes();
        QGraphicsScene scene;
        scene.addItem(&chart);
        chart.resize(1000, 220);
        for (int i = 0; i < rounds; ++i) {
            image.fill(Qt::white);
            QElapsedTimer t;
            t.start();
            // This span includes replacing both series and setting the ranges, while the item's
            // span above covers painting alone.
            cpuLine->replace(cpu);
            memLine->replace(mem);
            chart.axes(Qt::Horizontal).first()->setRange(0, 295);
            chart.axes(Qt::Vertical).first()->setRange(0, 50);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Source and target rectangles are equal, so the scene is drawn unscaled.
            scene.render(&painter, QRectF(0, 0, 1000, 220), QRectF(0, 0, 1000, 220));
            painter.end();
            chartsMs << t.nsecsElapsed() / 1e6;
        }
        // A scene deletes the items it still holds. The chart lives on the stack and outlasts the
        // scene, so it must be taken out first or it would be destroyed twice.
        scene.removeItem(&chart);
    }
    std::printf("parse + cards  median %.3f ms\n", median(parseMs));
    std::printf("own chart      median %.3f ms (2 x 60 points)\n", median(ownMs));
    std::printf("Qt Charts      median %.3f ms (2 x 60 points)\n", median(chartsMs));
    return 0;
}
