// face_cascades_train: the upright face cascade trained from the inputs that
// scripts/fetch-training-data.sh fetches, written as the detector's tables into
// data/face_cascades/.
//
//   face_cascades_train <training folder> <output folder> <work folder> [--seed N]
//     [--threads N] [--positives N] [--negatives N] [--candidates N] [--stages N]
//     [--draws N] [--hit-rates R,R,...] [--false-alarms R,R,...] [--sizes N,N,...]
//     [--final-hit-rate R] [--profile FOLDER] [--family upright|tilted]
//     [--camera-like C,N,Q] [--text-pages N] [--blotch-pages N] [--scan-from S]
//
// --hit-rates, --false-alarms and --sizes give the stages' targets and largest feature counts,
// the last entry holding for every later stage. --final-hit-rate raises the last stage's
// threshold to keep that share of the positives reaching it, when the tables are written
// (no retraining). --profile prints how far the windows of the pictures in FOLDER get
// through the cascade, beside the same figures for the training pool. --family tilted
// trains the tilted family instead (row 1: faces turned 30 degrees clockwise) and
// writes it with the rows derived from it. --camera-like adds to the face-free pool a
// copy of every picture at contrast C with sensor noise of deviation N, compressed as JPEG
// at quality Q (the dim, flat regions of camera frames); --text-pages adds N generated
// pages of printed text and --blotch-pages N generated pages of soft blotches of low
// contrast. From stage S on (counted from 0), --scan-from finds each stage's
// negatives by scanning the whole pool rather than by drawing: all the windows the
// stages so far accept, or --negatives of them chosen at random when there are more.
//
// The training folder holds positives/trainingfaces_24-24.vec and negatives/ (face-free
// PNG and JPEG pictures and GIMP .pat patterns, in any depth of folders). The work folder keeps the checkpoint:
// run again with the same arguments to resume after the last finished stage.
#include "SyntheticNegatives.h"
#include "TableWriter.h"
#include "TrainedFamilies.h"
#include "tools/face_cascades/training/BlotchPage.h"
#include "tools/face_cascades/training/CascadeTrainer.h"
#include "tools/face_cascades/training/GimpPattern.h"
#include "tools/face_cascades/training/PositiveSamples.h"
#include "tools/face_cascades/training/StageCalibration.h"
#include "tools/face_cascades/training/VecFile.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace facecascades;

// Face-free pictures are reduced to at most this many pixels: the pyramid reaches the
// larger windows from there, and the wallpapers' full size adds little but time.
constexpr double largestPicturePixels = 1.2e6;

// A pattern (a seamless tile of 20 to 256 pixels) fills a square of this side, as it
// would fill a wall or a floor: windows of every scale then find it whole.
constexpr int patternPictureSide = 256;

// The least share of the largest score that a window passing every stage must reach:
// confidence 58 or more.
constexpr double passingShare = 0.545;

GrayImage readPicture(const std::string& path)
{
    if (std::filesystem::path(path).extension() == ".pat")
        return tiled(readGimpPattern(path), patternPictureSide, patternPictureSide);
    cv::Mat gray = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (gray.empty()) throw std::runtime_error("cannot read " + path);
    const double pixels = static_cast<double>(gray.cols) * gray.rows;
    if (pixels > largestPicturePixels) {
        const double f = std::sqrt(largestPicturePixels / pixels);
        cv::Mat smaller;
        cv::resize(gray, smaller, cv::Size(static_cast<int>(gray.cols * f), static_cast<int>(gray.rows * f)), 0, 0,
                   cv::INTER_AREA);
        gray = smaller;
    }
    GrayImage picture{gray.cols, gray.rows, {}};
    for (int y = 0; y < gray.rows; ++y) picture.pixels.insert(picture.pixels.end(), gray.ptr(y), gray.ptr(y) + gray.cols);
    return picture;
}

std::vector<GrayImage> readPictures(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".pat")) paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<GrayImage> pictures;
    for (const std::string& path : paths) pictures.push_back(readPicture(path));
    if (pictures.empty()) throw std::runtime_error("no face-free picture in " + folder);
    return pictures;
}

// The size of the pages of printed text and of blotches that --text-pages and
// --blotch-pages add to the face-free pictures.
constexpr int madePageWidth = 320, madePageHeight = 400;

// A share: a number above 0 and at most 1.
double shareOf(const std::string& option, const std::string& text)
{
    size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size() || !(value > 0 && value <= 1)) throw std::runtime_error(option + " takes shares above 0 and at most 1");
    return value;
}

// text read whole as a number (an integer where integral), NaN when it is not one.
double wholeNumber(const std::string& text, bool integral)
{
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return std::nan("");
    }
    if (used != text.size() || (integral && value != std::floor(value))) return std::nan("");
    return value;
}

std::vector<std::string> commaList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

// The face-free pool: the pictures of folder, pages of printed text and of blotches, and
// with cameraLike ("contrast,noise,quality") a camera-like copy of each of those.
NegativePool trainingPool(const std::string& folder, const std::string& cameraLike, long textPages, long blotchPages)
{
    // The options are checked before any picture is read or made.
    double contrast = 0, noise = 0, quality = 0;
    if (!cameraLike.empty()) {
        const std::vector<std::string> items = commaList(cameraLike);
        if (items.size() != 3) throw std::runtime_error("--camera-like takes contrast,noise,quality");
        contrast = shareOf("--camera-like", items[0]);
        noise = wholeNumber(items[1], false);
        quality = wholeNumber(items[2], true);
        if (!(noise >= 0 && noise <= 50) || !(quality >= 1 && quality <= 100))
            throw std::runtime_error("--camera-like takes a noise of 0 to 50 and a quality of 1 to 100");
    }
    std::vector<GrayImage> pictures = readPictures(folder);
    for (long page = 0; page < textPages; ++page)
        pictures.push_back(printedTextPage(madePageWidth, madePageHeight, static_cast<uint64_t>(page)));
    for (long page = 0; page < blotchPages; ++page)
        pictures.push_back(blotchPage(madePageWidth, madePageHeight, static_cast<uint64_t>(page)));
    std::vector<GrayImage> copies;
    if (!cameraLike.empty()) {
        for (size_t i = 0; i < pictures.size(); ++i)
            copies.push_back(cameraLikeCopy(pictures[i], contrast, noise, static_cast<int>(quality), i));
    }
    return NegativePool(pictures, NegativePool::Variants::all, copies);
}

void printProfile(const std::string& what, const std::vector<TrainedStage>& stages, const NegativePool& pool, uint64_t seed,
                  int threads)
{
    const CascadeProfile profile = profileCascade(stages, pool, 4000000, seed, threads);
    std::cout << what << ": " << profile.featuresPerWindow << " features per window, " << profile.accepted
              << " of the windows accepted; share reaching each stage:";
    for (double r : profile.reach) std::cout << " " << r;
    std::cout << std::endl;
}

int train(int argc, char** argv)
{
    const std::string trainingDir = argv[1], outDir = argv[2], workDir = argv[3];
    std::map<std::string, long> numbers{{"--seed", 22},       {"--threads", 2},     {"--positives", 12000},
                                        {"--negatives", 6000}, {"--candidates", 600}, {"--stages", 20},
                                        {"--draws", 200000000}, {"--text-pages", 0},
                                        {"--blotch-pages", 0}};
    std::map<std::string, std::string> texts{{"--hit-rates", "0.995"}, {"--false-alarms", "0.5"},
                                             {"--sizes", "2,8,16,32,64,100"}, {"--final-hit-rate", ""},
                                             {"--profile", ""}, {"--family", "upright"},
                                             {"--camera-like", ""}, {"--scan-from", ""}};
    for (int i = 4; i < argc; i += 2) {
        if (texts.count(argv[i])) {
            texts[argv[i]] = argv[i + 1];
            continue;
        }
        if (!numbers.count(argv[i]) || i + 1 >= argc) throw std::runtime_error(std::string("unknown option ") + argv[i]);
        numbers[argv[i]] = std::stol(argv[i + 1]);
        const long least = std::string(argv[i]) == "--text-pages" || std::string(argv[i]) == "--blotch-pages" ? 0 : 1;
        if (numbers[argv[i]] < least) throw std::runtime_error(std::string(argv[i]) + " must be at least " + std::to_string(least));
    }
    // Checked before the inputs are read: building the pool takes a minute.
    size_t scanFrom = TrainingOptions::noScan;
    if (!texts["--scan-from"].empty()) {
        const double first = wholeNumber(texts["--scan-from"], true);
        if (!(first >= 0)) throw std::runtime_error("--scan-from takes a stage number of at least 0");
        scanFrom = static_cast<size_t>(first);
    }
    const std::vector<Window> faces = readVecFile(trainingDir + "/positives/trainingfaces_24-24.vec");
    const auto seed = static_cast<uint64_t>(numbers["--seed"]);
    const CascadeFamily family = cascadeFamilyNamed(texts["--family"]);
    const std::vector<Window> positives =
        positiveSamples(faces, static_cast<size_t>(numbers["--positives"]), seed, family.roll);
    const NegativePool pool = trainingPool(trainingDir + "/negatives", texts["--camera-like"], numbers["--text-pages"],
                                           numbers["--blotch-pages"]);
    std::cout << faces.size() << " faces into " << positives.size() << " positives; " << pool.windowCount()
              << " face-free windows in " << pool.levels().size() << " pyramid levels" << std::endl;

    TrainingOptions options;
    options.seed = seed;
    options.threads = static_cast<int>(numbers["--threads"]);
    options.negativesPerStage = static_cast<size_t>(numbers["--negatives"]);
    options.candidatesPerRound = static_cast<int>(numbers["--candidates"]);
    options.stageCount = static_cast<int>(std::min(numbers["--stages"], long{storedStageCount}));
    options.maxDrawsPerStage = static_cast<uint64_t>(numbers["--draws"]);
    options.scanFromStage = scanFrom;
    options.hitRates.clear();
    for (const std::string& item : commaList(texts["--hit-rates"])) options.hitRates.push_back(shareOf("--hit-rates", item));
    options.falseAlarmRates.clear();
    for (const std::string& item : commaList(texts["--false-alarms"])) options.falseAlarmRates.push_back(shareOf("--false-alarms", item));
    options.maxFeatures.clear();
    for (const std::string& item : commaList(texts["--sizes"])) {
        const int size = std::stoi(item);
        if (size < 1) throw std::runtime_error("--sizes takes counts of at least 1");
        options.maxFeatures.push_back(size);
    }
    if (options.hitRates.empty() || options.falseAlarmRates.empty() || options.maxFeatures.empty())
        throw std::runtime_error("empty --hit-rates, --false-alarms or --sizes");
    std::filesystem::create_directories(workDir);
    options.checkpointPath = workDir + "/checkpoint.txt";
    std::vector<TrainedStage> stages =
        trainCascade(positives, pool, options, [](const std::string& line) { std::cout << line << std::endl; });
    if (stages.empty()) throw std::runtime_error("no stage trained");
    if (!texts["--final-hit-rate"].empty()) {
        const double finalHitRate = shareOf("--final-hit-rate", texts["--final-hit-rate"]);
        if (tightenLastStage(stages, positives, finalHitRate))
            std::cout << "the last stage's threshold is raised to keep " << finalHitRate << " of its positives" << std::endl;
    }
    printProfile("training pool", stages, pool, seed, options.threads);
    if (!texts["--profile"].empty())
        printProfile(texts["--profile"], stages, NegativePool(readPictures(texts["--profile"]), NegativePool::Variants::none), seed,
                     options.threads);

    IntegerCascade tables = calibrateStages(realVoteStagesOf(stages));
    for (const std::string& note : tables.notes) std::cout << "  " << note << "\n";
    // A window that passes every stage must reach the passing confidence: where the
    // thresholds fall short, the last stage asks for more.
    const double share = passingScoreShare(tables);
    if (share < passingShare) {
        double others = 0, largest = 0;
        for (uint32_t s = 0; s < tables.stageCount; ++s) {
            largest += tables.totalErrors[s];
            if (s + 1 < tables.stageCount) others += tables.thresholds[s];
        }
        const uint32_t last = tables.stageCount - 1;
        tables.thresholds[last] = static_cast<uint32_t>(std::ceil(passingShare * largest - others));
        std::cout << "passing windows scored from " << share << " of the largest score; the last stage's threshold is raised to "
                  << tables.thresholds[last] << " of " << tables.totalErrors[last] << "\n";
    }
    family.write(outDir, tables);
    std::cout << family.name << " cascade: " << tables.stageCount << " stages of " << tables.calcFeatures.size() << " features\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: face_cascades_train <training folder> <output folder> <work folder> [--seed N] [--threads N]\n"
                     "         [--positives N] [--negatives N] [--candidates N] [--stages N] [--draws N]\n"
                     "         [--hit-rates R,R,...] [--false-alarms R,R,...] [--sizes N,N,...] [--final-hit-rate R]\n"
                     "         [--profile FOLDER] [--family upright|tilted] [--camera-like C,N,Q] [--text-pages N]\n"
                     "         [--blotch-pages N] [--scan-from S]\n";
        return 2;
    }
    try {
        return train(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "face_cascades_train: " << e.what() << "\n";
        return 1;
    }
}
