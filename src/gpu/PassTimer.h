#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a pass drew, counted while a timer measures it: draw calls from the
// program's running count, the rest from pipeline statistics queries. A count
// the driver does not give (or that was not asked for) has no value; it is
// never shown as 0.
struct PassCounts {
    unsigned Draws = 0;
    std::optional<std::uint64_t> Primitives;  // GL_PRIMITIVES_SUBMITTED
    std::optional<std::uint64_t> Fragments;   // GL_FRAGMENT_SHADER_INVOCATIONS
};

// One pass of a frame: its time and what it drew.
struct PassTime {
    PassTime() = default;
    PassTime(std::string name, double ms, PassCounts counts = {}) : Name(std::move(name)), Ms(ms), Counts(counts) {}

    std::string Name;
    double Ms = 0.0;
    PassCounts Counts;
};

// Fragment shader invocations per pixel of a width x height window; none
// when the count is unknown.
std::optional<double> FragmentsPerPixel(const PassCounts& counts, int width = 1920, int height = 1080);

// The statistics queries this driver answers, by their GL targets.
struct PipelineStatistics {
    bool Primitives = false;  // GL_PRIMITIVES_SUBMITTED
    bool Fragments = false;   // GL_FRAGMENT_SHADER_INVOCATIONS
};
// Asks the current context (GL 4.6 or ARB_pipeline_statistics_query, and a
// counter of more than 0 bits).
PipelineStatistics AvailablePipelineStatistics();

// Pass times from the stamps taken at a frame's pass boundaries: pass i runs
// from stamp i to stamp i + 1 (nanoseconds), so `stamps` holds one more entry
// than `names`. Passes with the same name (a pass a frame comes back to) are
// added together, in the order they first appear. A stamp earlier than the
// one before it counts as no time. `counts`, when given, holds what pass i
// drew; its counts are added up the same way (a count that one part lacks
// has no value in the sum).
std::vector<PassTime> PassTimesFromStamps(const std::vector<std::string>& names,
                                          const std::vector<std::uint64_t>& stamps,
                                          const std::vector<PassCounts>& counts = {});

// The median time and counts of each pass over `frames`, in the order the
// passes first appear; a frame without a pass counts as no time and nothing
// drawn for it. A count no frame has stays without a value.
std::vector<PassTime> MedianPassTimes(const std::vector<std::vector<PassTime>>& frames);

// How a PassTimer reads the time at a pass boundary.
enum class PassClock {
    // GL_TIMESTAMP queries, read back a few frames later once the GPU has
    // written them: the frame never waits for the measurement.
    GpuTimestamps,
    // glFinish, then the CPU's steady clock. A software rasteriser runs each
    // frame's pixel work at its flushes, tile by tile, so its timestamp
    // queries only time a single tile; finishing each pass is what times
    // the pass there. It makes the measured frame wait at every boundary.
    FinishedCpu,
};

// The clock that measures passes on `renderer` (GL_RENDERER): FinishedCpu on
// the software rasterisers (llvmpipe, softpipe), GpuTimestamps elsewhere.
PassClock PassClockFor(const std::string& renderer);

// The time of each named pass of a frame. A frame is measured between
// BeginFrame and EndFrame; the boundaries in between come from Mark.
// With GpuTimestamps, a frame whose queries are still not written when their
// slot is needed again, FramesInFlight frames later, is dropped.
class PassTimer {
public:
    static constexpr int FramesInFlight = 4;
    // Boundaries one frame can mark; later marks in the same frame are ignored.
    static constexpr int MaxStamps = 32;

    // `statistics`: each pass also counts its primitives and fragment shader
    // invocations with pipeline statistics queries (those the driver has).
    explicit PassTimer(PassClock clock, bool statistics = false);
    ~PassTimer();
    PassTimer(const PassTimer&) = delete;
    PassTimer& operator=(const PassTimer&) = delete;

    PassClock Clock() const { return TimerClock; }

    // Starts a frame with a pass named `first`, after reading back every
    // earlier frame whose stamps are ready.
    void BeginFrame(const std::string& first);
    // The pass named `name` starts here and the one before it ends. A pass
    // marked `provisional` (the app's name for a scene that names none of
    // its passes) is renamed instead when the next mark comes before any
    // draw call (`drawCalls` is the program's running count): a scene that
    // names its first pass gets no empty pass in front of it. Does nothing
    // outside a frame.
    void Mark(const std::string& name, unsigned drawCalls = 0, bool provisional = false);
    // Ends the frame's last pass.
    void EndFrame();
    bool InFrame() const { return Open; }
    // Waits for every ended frame and reads it back (the benchmark's end).
    void Finish();

    // The passes of the latest frame read back, in order; empty until one was.
    const std::vector<PassTime>& Latest() const { return LatestTimes; }
    // The frames read back since the last Clear, oldest first, at most HistoryFrames.
    static constexpr size_t HistoryFrames = 240;
    const std::vector<std::vector<PassTime>>& History() const { return Frames; }
    std::uint64_t FramesDropped() const { return Dropped; }
    // Forgets what was read back (a new scene starts).
    void Clear();

private:
    struct Slot {
        GLuint Queries[MaxStamps] = {};
        // Per pass: primitives submitted, fragment shader invocations.
        GLuint StatQueries[2][MaxStamps] = {};
        std::vector<unsigned> DrawStamps;  // the draw count at each stamp
        std::vector<std::uint64_t> CpuStamps;
        std::vector<std::string> Names;
        int Stamps = 0;
        bool Pending = false;  // ended, not yet read back
    };
    // Reads the slot back when its stamps are ready (or `wait`); false when not ready.
    bool Collect(Slot& slot, bool wait);
    // `last`: the frame's end, which starts no further pass.
    void Stamp(Slot& slot, bool last = false);

    PassClock TimerClock;
    PipelineStatistics Statistics;
    Slot Slots[FramesInFlight];
    int Current = 0;
    bool Open = false;
    bool Provisional = false;
    unsigned DrawsAtProvisional = 0;
    std::vector<PassTime> LatestTimes;
    std::vector<std::vector<PassTime>> Frames;
    std::uint64_t Dropped = 0;
};
