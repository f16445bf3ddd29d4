/*
 * Finds round dark spots near the margins of a page image, such as punch holes, and paints them
 * over with paper colour. FindHoles thresholds the image into a byte mask, walks each connected
 * dark area that reaches into the margin band, and keeps the boxes of those whose size, shape and
 * fill suit a hole. FillHoles takes these boxes, scales them to the image it is given, which may
 * have another resolution, and changes that image in place. Both judge darkness through Level, so
 * 1-bit, grey and colour images share one scale from 0, black, to 255.
 */
#include "imaging/Holes.h"

#include <algorithm>
#include <cmath>

namespace qx::imaging {
namespace {

// In colour the brightest sample counts, so a pixel is dark only if its three samples are: (200,
// 0, 0) gives 200 and stays out of a mask cut at 100.
int Level(const ImageRef& image, int x, int y) {
    if (image.bps == 1) return GetBit(image.Row(y), x) ? 0 : 255;
    if (image.spp == 1) return image.Row(y)[x];
    if (image.order == SampleOrder::Line) {
        return std::max({image.Row(y, 0)[x], image.Row(y, 1)[x], image.Row(y, 2)[x]});
    }
    const std::uint8_t* p = image.Row(y) + 3 * x;
    return std::max({p[0], p[1], p[2]});
}

std::vector<std::uint8_t> DarkMask(const ImageRef& image, int darkLevel) {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            mask[static_cast<std::size_t>(y) * image.width + x] = Level(image, x, y) < darkLevel;
    }
    return mask;
}

// One bit per pixel can only take paper, a cleared bit, whatever the colour; grey uses colour[0]
// alone.
void SetPixel(const ImageRef& image, int x, int y, const int colour[3]) {
    if (image.bps == 1) {
        SetBit(image.Row(y), x, false);
    } else if (image.spp == 1) {
        image.Row(y)[x] = static_cast<std::uint8_t>(colour[0]);
    } else {
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* p =
                image.order == SampleOrder::Line ? image.Row(y, c) + x : image.Row(y) + 3 * x + c;
            *p = static_cast<std::uint8_t>(colour[c]);
        }
    }
}

// Channel c is the same stored sample that SetPixel writes for c, so the mean keeps the image's
// own sample order.
int Sample(const ImageRef& image, int x, int y, int c) {
    if (image.bps == 1) return GetBit(image.Row(y), x) ? 0 : 255;
    if (image.spp == 1) return image.Row(y)[x];
    return image.order == SampleOrder::Line ? image.Row(y, c)[x] : image.Row(y)[3 * x + c];
}

}  // namespace

std::vector<HoleBox> FindHoles(const ImageRef& image, int dpi, int darkLevel) {
    std::vector<HoleBox> holes;
    const int w = image.width, h = image.height;
    if (w <= 2 || h <= 2) return holes;
    if (dpi <= 0) dpi = 200;
    const double mm = dpi / 25.4;
    const int band = static_cast<int>(30 * mm), smallest = static_cast<int>(3 * mm),
              largest = static_cast<int>(12 * mm);
    const std::size_t maxArea = static_cast<std::size_t>(largest + 2) * (largest + 2);
    std::vector<std::uint8_t> mask = DarkMask(image, darkLevel);
    std::vector<std::uint8_t> seen(mask.size(), 0);
    std::vector<int> stack;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            // Only the starting pixel must lie in the band; the walk itself may lead out of it.
            const bool nearEdge = x < band || y < band || x >= w - band || y >= h - band;
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!nearEdge || !mask[i] || seen[i]) continue;
            // Walk the dark area; one that grows too large or touches the border is no hole.
            HoleBox box{x, y, x, y};
            std::size_t area = 0;
            bool touches = false, tooLarge = false;
            stack.assign(1, static_cast<int>(i));
            // Marked when pushed, not when popped, so no pixel is stacked or counted twice.
            // Rejected areas are still walked to their end, or their remains would be taken for
            // new, smaller areas.
            seen[i] = 1;
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                const int px = at % w, py = at / w;
                ++area;
                box.left = std::min(box.left, px), box.right = std::max(box.right, px);
                box.top = std::min(box.top, py), box.bottom = std::max(box.bottom, py);
                if (px == 0 || py == 0 || px == w - 1 || py == h - 1) touches = true;
                if (area > maxArea || box.right - box.left > largest ||
                    box.bottom - box.top > largest)
                    tooLarge = true;
                const int next[4] = {at - 1, at + 1, at - w, at + w};
                for (int n : next) {
                    // Indices run on from row to row: at width 100, the right neighbour of pixel
                    // 99 would be 100, the start of the next row.
                    if (n < 0 || static_cast<std::size_t>(n) >= mask.size() ||
                        (n % w == 0 && px == w - 1) || (px == 0 && n == at - 1)) {
                        continue;
                    }
                    if (mask[n] && !seen[n]) {
                        seen[n] = 1;
                        stack.push_back(n);
                    }
                }
            }
            const int bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
            const double fill = static_cast<double>(area) / (static_cast<double>(bw) * bh);
            // The shorter side must be at least 0.6 of the longer. A full disc covers about 0.79
            // of its box, so 0.55 admits ragged ones but drops thin strokes and rings.
            const bool round = std::min(bw, bh) * 10 >= std::max(bw, bh) * 6;
            if (!touches && !tooLarge && std::max(bw, bh) >= smallest && round && fill >= 0.55)
                holes.push_back(box);
        }
    }
    return holes;
}

void FillHoles(const ImageRef& image, const std::vector<HoleBox>& holes, double scaleX,
               double scaleY, int darkLevel, bool white) {
    const int channels = image.spp == 3 ? 3 : 1;
    for (const auto& found : holes) {
        // The box in this image's pixels, with a margin for the hole's soft rim.
        const int margin = 2 + static_cast<int>(std::ceil(std::max(scaleX, scaleY)));
        const int left = std::max(0, static_cast<int>(found.left * scaleX) - margin);
        const int top = std::max(0, static_cast<int>(found.top * scaleY) - margin);
        // The far edge scales from right + 1, the end of the last pixel: at scale 2 a right of 120
        // gives 242, plus a margin of 4.
        const int right =
            std::min(image.width - 1, static_cast<int>((found.right + 1) * scaleX) + margin);
        const int bottom =
            std::min(image.height - 1, static_cast<int>((found.bottom + 1) * scaleY) + margin);
        long long sum[3] = {0, 0, 0}, count = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const bool edge = y == top || y == bottom || x == left || x == right;
                // Paper is averaged over the light pixels of the box's outline only; if there are
                // none, the colour stays white.
                if (!edge || Level(image, x, y) < darkLevel) continue;
                for (int c = 0; c < channels; ++c) sum[c] += Sample(image, x, y, c);
                ++count;
            }
        }
        int colour[3] = {255, 255, 255};
        if (!white && count > 0) {
            for (int c = 0; c < channels; ++c) colour[c] = static_cast<int>(sum[c] / count);
        }
        // Dark pixels and their neighbours inside the box take the paper's colour.
        std::vector<std::uint8_t> dark;
        // Darkness is recorded before painting starts, so painted pixels cannot alter the test of
        // their neighbours. The threshold is 64 levels higher here, to catch the grey rim.
        const int bw = right - left + 1, bh = bottom - top + 1;
        dark.assign(static_cast<std::size_t>(bw) * bh, 0);
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x)
                dark[y * bw + x] = Level(image, left + x, top + y) < darkLevel + 64;
        }
        // The outermost ring is left unpainted, which keeps the 3 x 3 look-up inside the array.
        for (int y = 1; y < bh - 1; ++y) {
            for (int x = 1; x < bw - 1; ++x) {
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy) {
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = dark[(y + dy) * bw + x + dx];
                }
                if (near) SetPixel(image, left + x, top + y, colour);
            }
        }
    }
}

}  // namespace qx::imaging
