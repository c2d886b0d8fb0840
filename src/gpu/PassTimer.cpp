/*
 * Measures how long each named pass of a frame takes, with its draw calls and, where GL can count
 * them, its primitives and fragments. BeginFrame, Mark and EndFrame put stamps into the current
 * slot of a ring, and a pass is the stretch between two neighbouring stamps. Collect reads a
 * finished slot in a later frame, so that timing need not stall the drawing, and adds the result
 * to a bounded history. Finish waits for what is still pending. Because slots hold GL query names,
 * the timer must be created, used and destroyed with its context current.
 */
#include "gpu/PassTimer.h"

#include <algorithm>
#include <chrono>

#include "gpu/DrawCounter.h"

namespace {

// The order matters: index 0 and 1 here are also the first index of a slot's StatQueries.
constexpr GLenum StatTargets[2] = {GL_PRIMITIVES_SUBMITTED, GL_FRAGMENT_SHADER_INVOCATIONS};

// A sum with an unknown part is unknown, so a partial count is not passed off as the whole.
std::optional<std::uint64_t> SumOf(const std::optional<std::uint64_t>& a, const std::optional<std::uint64_t>& b) {
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// Takes its own copy because it sorts. There must be at least one value; for an even number the
// middle two are averaged, and integers round down: {3, 4} gives 3.
template <typename T>
T MedianOf(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : static_cast<T>((values[n / 2 - 1] + values[n / 2]) / 2);
}

}  // namespace

std::optional<double> FragmentsPerPixel(const PassCounts& counts, int width, int height) {
    if (!counts.Fragments || width <= 0 || height <= 0) return std::nullopt;
    return static_cast<double>(*counts.Fragments) / (static_cast<double>(width) * height);
}

PipelineStatistics AvailablePipelineStatistics() {
    PipelineStatistics available;
    if (!GLEW_VERSION_4_6 && !GLEW_ARB_pipeline_statistics_query) return available;
    GLint bits[2] = {0, 0};
    // A counter of 0 bits means that GL accepts the query target but does not count anything for
    // it.
    for (int i = 0; i < 2; ++i) glGetQueryiv(StatTargets[i], GL_QUERY_COUNTER_BITS, &bits[i]);
    available.Primitives = bits[0] > 0;
    available.Fragments = bits[1] > 0;
    return available;
}

// N passes need N + 1 stamps; names without a closing stamp are left out. Names "a", "b", "a" with
// stamps at 0, 2000000, 3000000 and 3500000 ns give "a" 2.5 ms and "b" 1 ms, in order of first
// appearance.
std::vector<PassTime> PassTimesFromStamps(const std::vector<std::string>& names,
                                          const std::vector<std::uint64_t>& stamps,
                                          const std::vector<PassCounts>& counts) {
    std::vector<PassTime> passes;
    for (size_t i = 0; i < names.size() && i + 1 < stamps.size(); ++i) {
        // The stamps are unsigned, so one that runs backwards must give 0; the subtraction would
        // wrap to a huge time.
        const double ms = stamps[i + 1] > stamps[i] ? static_cast<double>(stamps[i + 1] - stamps[i]) / 1.0e6 : 0.0;
        const PassCounts drawn = i < counts.size() ? counts[i] : PassCounts{};
        auto same = std::find_if(passes.begin(), passes.end(), [&](const PassTime& p) { return p.Name == names[i]; });
        if (same != passes.end()) {
            same->Ms += ms;
            same->Counts.Draws += drawn.Draws;
            same->Counts.Primitives = SumOf(same->Counts.Primitives, drawn.Primitives);
            same->Counts.Fragments = SumOf(same->Counts.Fragments, drawn.Fragments);
        } else {
            passes.push_back({names[i], ms, drawn});
        }
    }
    return passes;
}

// Each frame adds one value to every pass's median, even a frame without that pass. An unknown
// count enters as 0, but the median is reported if any frame knew it: unknown, 40 and 60 give 40.
std::vector<PassTime> MedianPassTimes(const std::vector<std::vector<PassTime>>& frames) {
    std::vector<std::string> names;
    for (const auto& frame : frames)
        for (const PassTime& pass : frame)
            if (std::find(names.begin(), names.end(), pass.Name) == names.end()) names.push_back(pass.Name);
    std::vector<PassTime> medians;
    for (const std::string& name : names) {
        std::vector<double> times;
        std::vector<unsigned> draws;
        std::vector<std::uint64_t> primitives, fragments;
        bool primitivesKnown = false, fragmentsKnown = false;
        for (const auto& frame : frames) {
            auto found = std::find_if(frame.begin(), frame.end(), [&](const PassTime& p) { return p.Name == name; });
            const PassTime pass = found != frame.end() ? *found : PassTime{};
            times.push_back(pass.Ms);
            draws.push_back(pass.Counts.Draws);
            primitivesKnown = primitivesKnown || pass.Counts.Primitives.has_value();
            fragmentsKnown = fragmentsKnown || pass.Counts.Fragments.has_value();
            primitives.push_back(pass.Counts.Primitives.value_or(0));
            fragments.push_back(pass.Counts.Fragments.value_or(0));
        }
        PassTime median{name, MedianOf(times), {MedianOf(draws), std::nullopt, std::nullopt}};
        if (primitivesKnown) median.Counts.Primitives = MedianOf(primitives);
        if (fragmentsKnown) median.Counts.Fragments = MedianOf(fragments);
        medians.push_back(median);
    }
    return medians;
}

PassClock PassClockFor(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe"})
        if (renderer.find(name) != std::string::npos) return PassClock::FinishedCpu;
    return PassClock::GpuTimestamps;
}

// Only the queries that will be used are created. The destructor repeats the same conditions, so
// TimerClock and Statistics must not change in between.
PassTimer::PassTimer(PassClock clock, bool statistics) : TimerClock(clock) {
    if (statistics) Statistics = AvailablePipelineStatistics();
    for (Slot& slot : Slots) {
        if (TimerClock == PassClock::GpuTimestamps) glGenQueries(MaxStamps, slot.Queries);
        if (Statistics.Primitives) glGenQueries(MaxStamps, slot.StatQueries[0]);
        if (Statistics.Fragments) glGenQueries(MaxStamps, slot.StatQueries[1]);
    }
}

PassTimer::~PassTimer() {
    for (Slot& slot : Slots) {
        if (TimerClock == PassClock::GpuTimestamps) glDeleteQueries(MaxStamps, slot.Queries);
        if (Statistics.Primitives) glDeleteQueries(MaxStamps, slot.StatQueries[0]);
        if (Statistics.Fragments) glDeleteQueries(MaxStamps, slot.StatQueries[1]);
    }
}

void PassTimer::Stamp(Slot& slot, bool last) {
    // The statistics of the pass that ends here stop, and those of the next
    // pass start, at the same point as its time. The frame's end starts none.
    const bool measured[2] = {Statistics.Primitives, Statistics.Fragments};
    for (int i = 0; i < 2; ++i) {
        if (!measured[i]) continue;
        // GL allows one active query per target, so the old one ends before the next begins. The
        // first stamp of a frame has none to end.
        if (slot.Stamps > 0) glEndQuery(StatTargets[i]);
        if (!last) glBeginQuery(StatTargets[i], slot.StatQueries[i][slot.Stamps]);
    }
    slot.DrawStamps.push_back(DrawCallCount);
    if (TimerClock == PassClock::GpuTimestamps) {
        glQueryCounter(slot.Queries[slot.Stamps], GL_TIMESTAMP);
    } else {
        // GL runs behind the calls, so the CPU clock means something only once all the work so far
        // is done.
        glFinish();
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        slot.CpuStamps.push_back(
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    }
    ++slot.Stamps;
}

bool PassTimer::Collect(Slot& slot, bool wait) {
    if (!slot.Pending) return true;
    std::vector<std::uint64_t> stamps;
    if (TimerClock == PassClock::GpuTimestamps) {
        GLint available = GL_FALSE;
        if (!wait) glGetQueryObjectiv(slot.Queries[slot.Stamps - 1], GL_QUERY_RESULT_AVAILABLE, &available);
        // The closing stamp starts no statistics query, so the last one is two below the count: 4
        // stamps bound 3 passes, with queries 0 to 2.
        if (!wait && available == GL_TRUE && slot.Stamps > 1 && Statistics.Fragments)
            glGetQueryObjectiv(slot.StatQueries[1][slot.Stamps - 2], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!wait && available != GL_TRUE) return false;
        for (int i = 0; i < slot.Stamps; ++i) {
            GLuint64 value = 0;
            glGetQueryObjectui64v(slot.Queries[i], GL_QUERY_RESULT, &value);
            stamps.push_back(value);
        }
    } else {
        stamps = slot.CpuStamps;
    }
    std::vector<PassCounts> counts(static_cast<size_t>(std::max(slot.Stamps - 1, 0)));
    for (size_t i = 0; i < counts.size(); ++i) {
        counts[i].Draws =
            slot.DrawStamps[i + 1] >= slot.DrawStamps[i] ? slot.DrawStamps[i + 1] - slot.DrawStamps[i] : 0;
        GLuint64 value = 0;
        if (Statistics.Primitives) {
            glGetQueryObjectui64v(slot.StatQueries[0][i], GL_QUERY_RESULT, &value);
            counts[i].Primitives = value;
        }
        if (Statistics.Fragments) {
            glGetQueryObjectui64v(slot.StatQueries[1][i], GL_QUERY_RESULT, &value);
            counts[i].Fragments = value;
        }
    }
    LatestTimes = PassTimesFromStamps(slot.Names, stamps, counts);
    Frames.push_back(LatestTimes);
    if (Frames.size() > HistoryFrames) Frames.erase(Frames.begin());
    slot.Pending = false;
    return true;
}

void PassTimer::BeginFrame(const std::string& first) {
    if (Open) EndFrame();
    // Oldest first, so Latest ends on the newest frame read.
    for (int i = 1; i <= FramesInFlight; ++i) Collect(Slots[(Current + i) % FramesInFlight], false);
    // The slot after the newest is the oldest, so its results have had the longest time to arrive
    // before it is used again.
    Current = (Current + 1) % FramesInFlight;
    Slot& slot = Slots[Current];
    if (slot.Pending) {  // still not written after FramesInFlight frames: give its slot up
        slot.Pending = false;
        ++Dropped;
    }
    slot.Names.assign(1, first);
    slot.CpuStamps.clear();
    slot.DrawStamps.clear();
    slot.Stamps = 0;
    Stamp(slot);
    Open = true;
    Provisional = false;
}

void PassTimer::Mark(const std::string& name, unsigned drawCalls, bool provisional) {
    if (!Open) return;
    Slot& slot = Slots[Current];
    // An unchanged draw count means the provisional pass is still empty, so renaming it avoids a
    // zero-length entry and spends no stamp.
    if (Provisional && drawCalls == DrawsAtProvisional) {
        slot.Names.back() = name;  // nothing drawn in the provisional pass: it only gets a name
        Provisional = provisional;
        return;
    }
    Provisional = provisional;
    DrawsAtProvisional = drawCalls;
    // Past this limit the stretch gets no stamp of its own, and its time and draws count towards
    // the last pass that has one.
    if (slot.Stamps >= MaxStamps - 1) return;  // one stamp stays for the frame's end
    slot.Names.push_back(name);
    Stamp(slot);
}

void PassTimer::EndFrame() {
    if (!Open) return;
    Slot& slot = Slots[Current];
    Stamp(slot, true);
    // Set only after the closing stamp, since Collect takes a pending slot as complete.
    slot.Pending = true;
    Open = false;
}

void PassTimer::Finish() {
    if (Open) EndFrame();
    for (int i = 1; i <= FramesInFlight; ++i) Collect(Slots[(Current + i) % FramesInFlight], true);
}

// Drops only results already read; a slot still pending is collected later and starts the new
// history.
void PassTimer::Clear() {
    LatestTimes.clear();
    Frames.clear();
}
