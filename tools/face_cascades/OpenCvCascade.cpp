// Reading OpenCV's cascade format: <cascade> with stageType BOOST, featureType HAAR,
// stumps stored as internalNodes "left right feature threshold" and two leafValues.
#include "OpenCvCascade.h"

#include <opencv2/core/persistence.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace facecascades {

namespace {

// The message is appended to a fixed beginning, so callers pass only the part that did not fit.
void require(bool condition, const std::string& what)
{
    if (!condition) throw std::runtime_error("not a stump-based Haar cascade: " + what);
}

// Reads integers and reals alike as double; callers cast back the entries that are indices or
// coordinates.
std::vector<double> numbersOf(const cv::FileNode& node)
{
    std::vector<double> numbers;
    for (const cv::FileNode& item : node) numbers.push_back(static_cast<double>(item));
    return numbers;
}

// Stump order is kept as stored. Feature indices are not checked here, because the feature list is
// read after the stages.
Stage stageOf(const cv::FileNode& node)
{
    Stage stage;
    stage.threshold = static_cast<double>(node["stageThreshold"]);
    for (const cv::FileNode& weak : node["weakClassifiers"]) {
        // For example, internalNodes "0 -1 7 0.02" with leafValues "0.5 -0.3" becomes feature 7,
        // threshold 0.02, below 0.5 and above -0.3. The sizes are tested first in the condition,
        // so the indexing after them stays in range.
        const std::vector<double> internal = numbersOf(weak["internalNodes"]);
        const std::vector<double> leaves = numbersOf(weak["leafValues"]);
        // A stump: one node whose two children are leaves (stored as 0 and -1).
        require(internal.size() == 4 && leaves.size() == 2 && internal[0] == 0 && internal[1] == -1, "a deeper tree");
        stage.stumps.push_back({static_cast<int>(internal[2]), internal[3], leaves[0], leaves[1]});
    }
    return stage;
}

// A missing tilted entry counts as upright; only a nonzero value is refused.
HaarFeature featureOf(const cv::FileNode& node)
{
    require(node["tilted"].empty() || static_cast<int>(node["tilted"]) == 0, "a tilted feature");
    HaarFeature feature;
    for (const cv::FileNode& rect : node["rects"]) {
        const std::vector<double> values = numbersOf(rect);
        // Must come before the indexing below: x, y, width, height and weight are taken by
        // position.
        require(values.size() == 5, "a rectangle of other than five numbers");
        feature.rects.push_back({static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                                 static_cast<int>(values[3]), values[4]});
    }
    return feature;
}

// The text of the first XML comment: the licence under which the cascade is given.
std::string noticeOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t begin = text.find("<!--");
    // When there is no opening mark, begin is npos and this search finds nothing either, so the
    // check below covers both cases before substr runs. The 4 skipped there is the length of the
    // opening mark.
    const size_t end = text.find("-->", begin);
    require(begin != std::string::npos && end != std::string::npos, "no licence comment");
    return text.substr(begin + 4, end - begin - 4);
}

} // namespace

// The file is opened twice: FileStorage gives the numbers, and noticeOf reads the raw text for the
// comment. A cascade without a comment is refused like one of the wrong kind.
HaarCascade readHaarCascade(const std::string& path)
{
    cv::FileStorage storage(path, cv::FileStorage::READ);
    if (!storage.isOpened()) throw std::runtime_error("cannot read " + path);
    const cv::FileNode root = storage["cascade"];
    require(!root.empty() && static_cast<std::string>(root["stageType"]) == "BOOST" &&
                static_cast<std::string>(root["featureType"]) == "HAAR",
            "no BOOST/HAAR cascade node");
    HaarCascade cascade;
    cascade.windowWidth = static_cast<int>(root["width"]);
    cascade.windowHeight = static_cast<int>(root["height"]);
    for (const cv::FileNode& stage : root["stages"]) cascade.stages.push_back(stageOf(stage));
    for (const cv::FileNode& feature : root["features"]) cascade.features.push_back(featureOf(feature));
    // Possible only now that both lists are complete. With 100 features, indices 0 to 99 pass and
    // 100 throws, so users of the cascade can index features without a check of their own.
    for (const Stage& stage : cascade.stages) {
        for (const Stump& stump : stage.stumps) {
            require(stump.feature >= 0 && stump.feature < static_cast<int>(cascade.features.size()), "a feature index");
        }
    }
    cascade.notice = noticeOf(path);
    return cascade;
}

} // namespace facecascades
