// advbin32.dll: jobs of the text binariser; a job keeps the binariser of its page between bands.

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "advbin/advbin32.h"
#include "imaging/TextBinarize.h"

namespace {

// Binarises grey pages band by band for callers that know a job only by its number. Each job holds
// its parameters and a row-wise binariser, which is made at the first band and kept, so that the
// next band continues the same page. One mutex guards the job table and the work itself, so bands
// of different jobs run one after the other.
struct Job {
    AdvbParameters parameters{8, {1, 1, 1, 1}, 0, 0.1f, 1.5f, 21.0f, 245, 25, {64, 64}};
    std::optional<qx::imaging::TextBinarizer> text;
};

std::mutex g_mutex;
std::map<std::int32_t, std::unique_ptr<Job>> g_jobs;
std::int32_t g_next = 1;

int Binarize(Job& job, const AdvbImagePair& pair) {
    if (pair.source == nullptr || pair.destination == nullptr || pair.width <= 0 ||
        pair.height < 0 || pair.width > 0x100000 || pair.height > 0x1000000) {
        return -1;
    }
    // Source lines are padded to 4 bytes and destination lines to 32 bits: a width of 33 gives 36
    // and 8 bytes.
    const std::size_t srcLine = (static_cast<std::size_t>(pair.width) + 3) & ~std::size_t{3};
    const std::size_t dstLine = (static_cast<std::size_t>(pair.width) + 31) / 32 * 4;
    // A band of another width cannot continue the page, so it starts a new binariser.
    if (!job.text || job.text->Width() != pair.width)
        job.text.emplace(pair.width, qx::imaging::AdvancedOptions());
    // A level of 256 whitens nothing, as no 8-bit sample reaches it.
    const int paper = std::clamp(job.parameters.paperLevel, 1, 256);
    std::vector<std::uint8_t> grey(pair.width), bits(dstLine);
    for (int y = 0; y < pair.height; ++y) {
        const std::uint8_t* in = pair.source + y * srcLine;
        for (int x = 0; x < pair.width; ++x) grey[x] = in[x] >= paper ? 255 : in[x];
        job.text->Row(grey.data(), bits.data());
        std::uint8_t* out = pair.destination + y * dstLine;
        for (std::size_t i = 0; i < dstLine; ++i)
            out[i] = static_cast<std::uint8_t>(~bits[i]);  // 1 is white
    }
    return 0;
}

}  // namespace

extern "C" {

std::int32_t QX_CDECL StartADVBJOB32() {
    try {
        std::lock_guard lock(g_mutex);
        while (g_next <= 0 || g_jobs.count(g_next)) g_next = g_next <= 0 ? 1 : g_next + 1;
        const std::int32_t job = g_next++;
        g_jobs[job] = std::make_unique<Job>();
        return job;
    } catch (...) {
        return 0;
    }
}

int QX_CDECL SetADVBParameter32(std::int32_t job, const AdvbParameters* parameters) {
    std::lock_guard lock(g_mutex);
    const auto it = g_jobs.find(job);
    if (it == g_jobs.end() || parameters == nullptr) return -1;
    it->second->parameters = *parameters;
    // Dropping the binariser makes the next band start a new page, even if the parameters are
    // unchanged.
    it->second->text.reset();
    return 0;
}

int QX_CDECL ADVBBinarize32(std::int32_t job, const AdvbImagePair* images) {
    if (images == nullptr) return -1;
    try {
        std::lock_guard lock(g_mutex);
        if (job == 0) {
            // Job 0 lives for this call only, so nothing carries over to a next band.
            Job once;
            return Binarize(once, *images);
        }
        const auto it = g_jobs.find(job);
        return it == g_jobs.end() ? -1 : Binarize(*it->second, *images);
    } catch (...) {
        return -1;
    }
}

int QX_CDECL EndADVBJOB32(std::int32_t job) {
    // Declared before the lock, so the job is destroyed after the mutex is released.
    std::unique_ptr<Job> gone;
    std::lock_guard lock(g_mutex);
    const auto it = g_jobs.find(job);
    if (it == g_jobs.end()) return -1;
    gone = std::move(it->second);
    g_jobs.erase(it);
    return 0;
}

int QX_CDECL ADVBVersion32() { return 0x0100; }

}  // extern "C"
