// A server log of 50 MB cut to the logs page's largest tail (1000 lines), as text and as the
// server's JSON, against bare anchors that only split the text at line feeds and only parse the
// JSON. The page does this on a worker thread; the figures say how long a user waits for the
// lines. Interleaved samples after a warm-up; min / median / max per side, in milliseconds.
#include "logrules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return { v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back() };
}
double timed(const std::function<qsizetype()> &work, qsizetype *sink)
{
    QElapsedTimer t;
    t.start();
    *sink += work();
    return double(t.nsecsElapsed()) / 1e6;
}
void report(const char *name, const std::vector<double> &ours, const std::vector<double> &bare)
{
    const Spread o = spread(ours);
    const Spread b = spread(bare);
    std::printf("%-6s ours %8.1f / %8.1f / %8.1f   bare %8.1f / %8.1f / %8.1f   ratio %.2f\n",
        name,
        o.min,
        o.median,
        o.max,
        b.min,
        b.median,
        b.max,
        o.median / b.median);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr qsizetype kSize = 50 * 1024 * 1024;
    QByteArray text;
    QJsonArray lines;
    text.reserve(kSize + 1024);
    for (int i = 0; text.size() < kSize; ++i) {
        const QByteArray line = "2024-06-21 13:00:00.000 INF go2rtc line " + QByteArray::number(i) + " of a long log";
        text += line + '\n';
        lines.append(QString::fromLatin1(line));
    }
    const QByteArray json = QJsonDocument(QJsonObject { { "totalLines", lines.size() }, { "lines", lines } })
                                .toJson(QJsonDocument::Compact);
    std::printf("text %.1f MB, json %.1f MB, %lld lines; tail 1000\n",
        text.size() / 1048576.0,
        json.size() / 1048576.0,
        static_cast<long long>(lines.size()));

    qsizetype sink = 0;
    const auto oursText = [&] {
        return LogRules::parseBody(text, 1000).lines.size();
    };
    const auto bareText = [&] {
        return text.split('\n').size();
    };
    const auto oursJson = [&] {
        return LogRules::parseBody(json, 1000).lines.size();
    };
    const auto bareJson = [&] {
        return QJsonDocument::fromJson(json).object().size();
    };
    // Warm-up.
    timed(oursText, &sink);
    timed(bareText, &sink);
    timed(oursJson, &sink);
    timed(bareJson, &sink);
    std::vector<double> ot, bt, oj, bj;
    for (int round = 0; round < 7; ++round) {
        ot.push_back(timed(oursText, &sink));
        bt.push_back(timed(bareText, &sink));
        oj.push_back(timed(oursJson, &sink));
        bj.push_back(timed(bareJson, &sink));
    }
    report("text", ot, bt);
    report("json", oj, bj);
    return sink > 0 ? 0 : 1;
}
