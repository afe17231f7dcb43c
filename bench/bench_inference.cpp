// On-device classification on a generated MobileNet-v2-shaped model (random weights, 224 x 224,
// 1001 classes), float32 and uint8: load time and time per image of the fast engine (XNNPACK)
// against the reference engine (Arm NN's reference backend) in one run, interleaved after a
// warm-up, with min / median / max; the floor is each of the model's operators run alone in
// XNNPACK, summed. Everything on one thread; times are that thread's CPU time, so a busy machine
// (other builds) does not inflate them, with the wall time of the medians beside. Also checks
// that both engines agree.
#include "classifier.h"
#include "tinymodels.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{
using TinyModels::Block;
using TinyModels::GraphWriter;
using TinyModels::Kind;

struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return { v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back() };
}
std::string show(const Spread &s)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f ms", s.min, s.median, s.max);
    return text;
}
/// This thread's CPU time since start().
class CpuTimer
{
public:
    void start() { m_start = now(); }
    double ms() const { return now() - m_start; }

private:
    static double now()
    {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    double m_start = 0;
};
std::vector<std::uint8_t> bytesOf(const QByteArray &model)
{
    return std::vector<std::uint8_t>(model.begin(), model.end());
}
std::vector<float> inputFor(const inference::Classifier &c)
{
    std::size_t n = 1;
    for (const int d : c.input().shape)
        n *= static_cast<std::size_t>(d);
    std::vector<float> values(n);
    const bool integers = c.input().typeName == "uint8";
    for (std::size_t i = 0; i < n; ++i) {
        const int v = static_cast<int>((i * 37 + i / 3) % 256);
        values[i] = integers ? float(v) : (float(v) - 127.5f) / 127.5f;
    }
    return values;
}

/// Each operator of the float model as a model of its own, in the same order and shapes.
std::vector<QByteArray> singleOperatorModels(int edge, const std::vector<Block> &blocks, int classes)
{
    std::vector<QByteArray> out;
    const auto one = [&out](auto build) {
        GraphWriter w(Kind::Float32, 7);
        const auto [in, result] = build(w);
        out.push_back(w.finish(in, result));
    };
    int size = (edge + 1) / 2;
    int channels = 32;
    one([&](GraphWriter &w) {
        const int in = w.input(edge);
        return std::pair { in, w.conv(in, 3, channels, 3, 2, true, { 1, size, size, channels }) };
    });
    for (const Block &block : blocks) {
        const int wide = channels * block.expansion;
        const int next = (size + block.stride - 1) / block.stride;
        if (block.expansion != 1) {
            one([&](GraphWriter &w) {
                const int in = w.activation({ 1, size, size, channels }, GraphWriter::kWide, "in");
                return std::pair { in, w.conv(in, channels, wide, 1, 1, true, { 1, size, size, wide }) };
            });
        }
        one([&](GraphWriter &w) {
            const int in = w.activation({ 1, size, size, wide }, GraphWriter::kRelu6, "in");
            return std::pair { in, w.depthwise(in, wide, block.stride, { 1, next, next, wide }) };
        });
        one([&](GraphWriter &w) {
            const int in = w.activation({ 1, next, next, wide }, GraphWriter::kRelu6, "in");
            return std::pair { in, w.conv(in, wide, block.channels, 1, 1, false, { 1, next, next, block.channels }) };
        });
        if (block.stride == 1 && block.channels == channels) {
            one([&](GraphWriter &w) {
                // A one-input model: both operands are its input.
                const int a = w.activation({ 1, next, next, channels }, GraphWriter::kWide, "a");
                return std::pair { a, w.add(a, a, { 1, next, next, channels }) };
            });
        }
        size = next;
        channels = block.channels;
    }
    one([&](GraphWriter &w) {
        const int in = w.activation({ 1, size, size, channels }, GraphWriter::kWide, "in");
        return std::pair { in, w.mean(in, channels) };
    });
    one([&](GraphWriter &w) {
        const int in = w.activation({ 1, channels }, GraphWriter::kWide, "in");
        return std::pair { in, w.fullyConnected(in, channels, classes) };
    });
    one([&](GraphWriter &w) {
        const int in = w.activation({ 1, classes }, GraphWriter::kWide, "in");
        return std::pair { in, w.softmax(in, classes) };
    });
    return out;
}

/// The median time of each single-operator model on the fast engine, summed.
double floorMs(int edge, const std::vector<Block> &blocks, int classes, int samples)
{
    double sum = 0;
    for (const QByteArray &model : singleOperatorModels(edge, blocks, classes)) {
        auto c = inference::loadClassifier(bytesOf(model), inference::Engine::Fast);
        const auto input = inputFor(*c);
        c->run(input); // warm-up
        std::vector<double> ms;
        for (int i = 0; i < samples; ++i) {
            CpuTimer t;
            t.start();
            c->run(input);
            ms.push_back(t.ms());
        }
        sum += spread(ms).median;
    }
    return sum;
}
} // namespace

int main(int argc, char **argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 5;
    const int edge = argc > 2 ? std::atoi(argv[2]) : 224;
    const int classes = 1001;
    const auto &blocks = TinyModels::mobileNetV2Blocks();
    std::printf("model: MobileNet-v2-shaped, %d x %d x 3, %zu blocks, %d classes; %d samples per side\n",
        edge,
        edge,
        blocks.size(),
        classes,
        samples);
    const double floor = floorMs(edge, blocks, classes, std::max(samples, 5));
    std::printf("floor (each operator alone in XNNPACK, medians summed): %.1f ms\n", floor);

    for (const Kind kind : { Kind::Float32, Kind::UInt8 }) {
        const char *name = kind == Kind::Float32 ? "float32" : "uint8";
        const auto bytes = bytesOf(TinyModels::mobileNetShaped(kind, edge, blocks, classes));
        std::printf("\n%s model: %.1f MB\n", name, double(bytes.size()) / 1e6);
        CpuTimer t;
        t.start();
        auto fast = inference::loadClassifier(bytes, inference::Engine::Fast);
        const double fastLoad = t.ms();
        t.start();
        auto reference = inference::loadClassifier(bytes, inference::Engine::Reference);
        const double referenceLoad = t.ms();
        const auto input = inputFor(*fast);
        // Warm-up, then interleaved: the fast engine, then the reference, per sample.
        std::vector<float> fastOut = fast->run(input);
        std::vector<float> referenceOut = reference->run(input);
        std::vector<double> fastMs;
        std::vector<double> referenceMs;
        std::vector<double> fastWall;
        std::vector<double> referenceWall;
        QElapsedTimer wall;
        for (int i = 0; i < samples; ++i) {
            t.start();
            wall.start();
            fastOut = fast->run(input);
            fastMs.push_back(t.ms());
            fastWall.push_back(double(wall.nsecsElapsed()) / 1e6);
            t.start();
            wall.start();
            referenceOut = reference->run(input);
            referenceMs.push_back(t.ms());
            referenceWall.push_back(double(wall.nsecsElapsed()) / 1e6);
        }
        float diff = 0;
        for (std::size_t i = 0; i < fastOut.size() && i < referenceOut.size(); ++i)
            diff = std::max(diff, std::abs(fastOut[i] - referenceOut[i]));
        // With random weights the 1001 probabilities are close together, so the top class of a
        // uint8 run (steps of 1/256) is noise; the difference is the measure.
        const auto top = [](const std::vector<float> &v) {
            return std::max_element(v.begin(), v.end()) - v.begin();
        };
        const Spread f = spread(fastMs);
        const Spread r = spread(referenceMs);
        std::printf("  load: fast %.1f ms, reference %.1f ms\n", fastLoad, referenceLoad);
        std::printf("  per image, fast:      %s (wall median %.1f ms)\n", show(f).c_str(), spread(fastWall).median);
        std::printf("  per image, reference: %s (wall median %.1f ms)\n",
            show(r).c_str(),
            spread(referenceWall).median);
        std::printf("  reference / fast (medians): %.1fx; fast / floor: %.2fx\n",
            r.median / f.median,
            f.median / floor);
        std::printf("  outputs: max difference %.5f, top class fast %td, reference %td\n",
            double(diff),
            top(fastOut),
            top(referenceOut));
    }
    return 0;
}
