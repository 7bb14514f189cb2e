// train_face_clusters: trains the cluster tables of the face features on the training
// faces of the fetched media and writes <folder>/FaceClusterTables.cpp.
//
//   train_face_clusters [--clusters 6|1] [--seed N] [--threads N] [--labels FILE] <folder>
//
// The faces of the labels file's "train" set are found as the surveillance engine finds
// them (detection and facial features with the engine's settings; faces whose eyes are
// less than 40 pixels apart, and faces the quality check refuses, are left out), each
// rendered in its augmented variants, and the extractor's normalisations and fine-grid
// responses give nine vectors per block point and rendering (Augmentation.h,
// FineGridVectors.h). Every person weighs the same, however many faces they have. Per
// block point, spherical k-means (--clusters, default 6, k-means++ from --seed, default
// 29) clusters the vectors; table t holds cluster t, the heaviest first. With one
// cluster its centre is copied into all six tables. The media folder is
// VIGILUX_MEDIA_DIR, else build-media/ of the source tree. Exit status 0 when written,
// 1 on a failure, 2 on a usage error.
#include "tools/face_clusters/Augmentation.h"
#include "tools/face_clusters/ClusterTableWriter.h"
#include "tools/face_clusters/FaceSamples.h"
#include "tools/face_clusters/FineGridVectors.h"
#include "tools/face_clusters/SphericalKMeans.h"

#include "core/YCore.h"
#include "core/YMemory.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using namespace faces;

constexpr int tableCount = 6;

struct Options {
    int clusters = tableCount;
    std::uint64_t seed = 29;
    int threads = 3;
    std::string labels = defaultLabelsPath();
    std::string folder;
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const usage =
    "usage: train_face_clusters [--clusters 6|1] [--seed N] [--threads N] [--labels FILE] <folder>\n";

long numberNamed(const std::string& text, const char* what, long low, long high)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high)
        throw UsageError(std::string("bad value for ") + what + ": " + text);
    return value;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--clusters") {
            options.clusters = static_cast<int>(numberNamed(value(), "--clusters", 1, tableCount));
            if (options.clusters != 1 && options.clusters != tableCount) throw UsageError("--clusters is 6 or 1");
        } else if (arg == "--seed") {
            options.seed = static_cast<std::uint64_t>(numberNamed(value(), "--seed", 0, INT32_MAX));
        } else if (arg == "--threads") {
            options.threads = static_cast<int>(numberNamed(value(), "--threads", 1, 64));
        } else if (arg == "--labels") {
            options.labels = value();
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option: " + arg);
        } else if (options.folder.empty()) {
            options.folder = arg;
        } else {
            throw UsageError("more than one folder given");
        }
    }
    if (options.folder.empty()) throw UsageError("no output folder given");
    return options;
}

// Whether the extractor makes a template of the face: the quality check passes.
bool extractable(HYFaceExtractor hExtractor, const Face& face)
{
    YInt32 status = 0;
    HYFaceTemplate hTemplate = nullptr;
    check(YFaceExtractorExtract(hExtractor, face.image.get(), &face.details, &status, &hTemplate),
          "YFaceExtractorExtract");
    const Object extracted(hTemplate);
    return status == yesTemplateExtracted;
}

std::vector<Face> trainingFaces(HYFaceExtractor hExtractor, const std::vector<LabelledSource>& labels)
{
    std::vector<Face> faces;
    for (const LabelledSource& label : labels) {
        if (label.split != Split::train) continue;
        int kept = 0, found = 0;
        for (Face& face : facesOf(hExtractor, label, EyeSource::detected)) {
            ++found;
            if (!extractable(hExtractor, face)) continue;
            faces.push_back(std::move(face));
            ++kept;
        }
        std::printf("%-48s %-10s %3d face%s, %d kept\n", label.source.c_str(), label.person.c_str(), found,
                    found == 1 ? " " : "s", kept);
    }
    return faces;
}

// Runs work(i) for i in [0, count) on the given number of threads; each index once.
void parallelFor(int threads, size_t count, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    std::exception_ptr failure;
    std::mutex failureLock;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            try {
                for (size_t i = next++; i < count; i = next++) work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                next = count;
            }
        });
    }
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

// Every rendering's vectors, face by face in order.
std::vector<std::vector<BlockPointVectors>> renderedVectors(HYFaceExtractor hExtractor, const std::vector<Face>& faces,
                                                            int threads)
{
    std::vector<std::vector<BlockPointVectors>> perFace(faces.size());
    parallelFor(threads, faces.size(), [&](size_t i) {
        forEachRendering(faces[i], [&](const Rendering& rendering) {
            perFace[i].push_back(blockPointVectors(hExtractor, rendering));
        });
    });
    return perFace;
}

// The vectors of every block point, each weighted so that every person's renderings
// together weigh 1.
std::vector<WeightedVectors> vectorsByPoint(const std::vector<Face>& faces,
                                            const std::vector<std::vector<BlockPointVectors>>& rendered)
{
    std::map<std::string, size_t> renderingsOfPerson;
    for (size_t i = 0; i < faces.size(); ++i) renderingsOfPerson[faces[i].label->person] += rendered[i].size();
    std::vector<WeightedVectors> points(blockPointCount);
    for (WeightedVectors& point : points) point.dimension = magnitudeCount;
    for (size_t i = 0; i < faces.size(); ++i) {
        const double weight = 1.0 / static_cast<double>(renderingsOfPerson[faces[i].label->person]);
        for (const BlockPointVectors& vectors : rendered[i]) {
            for (int p = 0; p < blockPointCount; ++p) {
                WeightedVectors& point = points[static_cast<size_t>(p)];
                for (int j = 0; j < translationCount; ++j) {
                    const size_t v = static_cast<size_t>(p * translationCount + j);
                    point.norms.push_back(vectors.norms[v]);
                    point.weights.push_back(weight);
                    const auto first = vectors.magnitudes.begin() + static_cast<std::ptrdiff_t>(v * magnitudeCount);
                    point.values.insert(point.values.end(), first, first + magnitudeCount);
                }
            }
        }
    }
    return points;
}

using Tables = std::vector<std::vector<std::vector<double>>>;

Tables trainTables(const std::vector<WeightedVectors>& points, const Options& options)
{
    std::vector<std::vector<Cluster>> clusters(points.size());
    parallelFor(options.threads, points.size(), [&](size_t p) {
        clusters[p] = sphericalKMeans(points[p], options.clusters, options.seed + p);
    });
    Tables tables(tableCount, std::vector<std::vector<double>>(points.size()));
    for (size_t p = 0; p < points.size(); ++p) {
        for (int t = 0; t < tableCount; ++t) {
            const Cluster& cluster = clusters[p][static_cast<size_t>(t % options.clusters)];
            if (!(cluster.weight > 0)) throw std::runtime_error("an empty cluster at point " + std::to_string(p));
            for (double value : cluster.centre) {
                if (!(value > 0)) throw std::runtime_error("a magnitude not positive at point " + std::to_string(p));
            }
            tables[static_cast<size_t>(t)][p] = cluster.centre;
        }
    }
    return tables;
}

// The range of the magnitudes and norms, beside the expected 4-17 and 100-160.
void reportRanges(const Tables& tables)
{
    std::vector<double> magnitudes, norms;
    for (const auto& table : tables) {
        for (const auto& vector : table) {
            double squares = 0;
            for (double m : vector) {
                magnitudes.push_back(m);
                squares += m * m;
            }
            norms.push_back(std::sqrt(squares));
        }
    }
    const auto summary = [](std::vector<double>& values, const char* what) {
        std::sort(values.begin(), values.end());
        std::printf("%s: min %.3f, median %.3f, max %.3f\n", what, values.front(), values[values.size() / 2],
                    values.back());
    };
    summary(magnitudes, "magnitudes");
    summary(norms, "norms");
}

int run(const Options& options)
{
    const std::vector<LabelledSource> labels = readLabels(options.labels);
    const Object extractor = createEngineExtractor(YFEX_TEMPLATE_SIZE_MEDIUM);
    const std::vector<Face> faces = trainingFaces(extractor.get(), labels);
    std::map<std::string, int> people;
    for (const Face& face : faces) ++people[face.label->person];
    std::printf("%zu faces of %zu people\n", faces.size(), people.size());
    if (faces.empty()) throw std::runtime_error("no training face found");

    const auto rendered = renderedVectors(extractor.get(), faces, options.threads);
    const std::vector<WeightedVectors> points = vectorsByPoint(faces, rendered);
    std::printf("%zu vectors per block point\n", points.front().count());
    const Tables tables = trainTables(points, options);
    reportRanges(tables);

    const std::string method = options.clusters == 1
                                   ? "the mean direction of each point's vectors (k = 1), copied into every table"
                                   : "spherical k-means, k = 6, k-means++ seeded " + std::to_string(options.seed) +
                                         " + point index";
    writeClusterTables(options.folder,
                       {"Generated by tools/face_clusters/train_face_clusters (data/README.md): do not edit.",
                        "Trained on " + std::to_string(faces.size()) + " faces of " + std::to_string(people.size()) +
                            " people, " + std::to_string(points.front().count()) + " vectors per point:",
                        method + "."},
                       tables);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "train_face_clusters: %s\n%s", e.what(), usage);
        return 2;
    }
    YCoreStartup();
    int status = 1;
    try {
        status = run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "train_face_clusters: %s\n", e.what());
    }
    YCoreShutdown();
    return status;
}
