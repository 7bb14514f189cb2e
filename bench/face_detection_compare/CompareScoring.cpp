#include "bench/face_detection_compare/CompareScoring.h"

#include <cmath>
#include <limits>

namespace compare {

namespace {

double eyeDistance(const ytest::MarkedEyes& m) { return std::hypot(m.secondX - m.firstX, m.secondY - m.firstY); }

bool holds(const Box& box, double x, double y)
{
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

bool qualifies(const Box& box, const ytest::MarkedEyes& m)
{
    const double d = eyeDistance(m);
    return holds(box, m.firstX, m.firstY) && holds(box, m.secondX, m.secondY) && box.width >= 1.2 * d &&
           box.width <= 4 * d;
}

} // namespace

FrameScore scoreFrame(const std::vector<ytest::MarkedEyes>& marks, const std::vector<Box>& detections)
{
    FrameScore score;
    std::vector<bool> used(detections.size(), false);
    for (size_t mark = 0; mark < marks.size(); ++mark) {
        const ytest::MarkedEyes& m = marks[mark];
        const double midX = (m.firstX + m.secondX) / 2;
        const double midY = (m.firstY + m.secondY) / 2;
        size_t chosen = detections.size();
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < detections.size(); ++i) {
            const Box& box = detections[i];
            if (used[i] || !qualifies(box, m)) continue;
            const double distance = std::hypot(box.x + box.width / 2 - midX, box.y + box.height / 2 - midY);
            if (distance < nearest) {
                nearest = distance;
                chosen = i;
            }
        }
        if (chosen == detections.size()) continue;
        used[chosen] = true;
        ++score.found;
        score.matches.push_back({mark, chosen});
        const Box& box = detections[chosen];
        const double top = box.y + box.height / 4;
        const double d = eyeDistance(m);
        score.eyeErrors.push_back(std::hypot(box.x + box.width / 4 - m.firstX, top - m.firstY) / d);
        score.eyeErrors.push_back(std::hypot(box.x + 3 * box.width / 4 - m.secondX, top - m.secondY) / d);
    }
    for (bool u : used) score.unmatched += u ? 0 : 1;
    return score;
}

} // namespace compare
