#include "gpu/PassTimer.h"

#include <algorithm>
#include <chrono>

std::vector<PassTime> PassTimesFromStamps(const std::vector<std::string>& names,
                                          const std::vector<std::uint64_t>& stamps) {
    std::vector<PassTime> passes;
    for (size_t i = 0; i < names.size() && i + 1 < stamps.size(); ++i) {
        const double ms = stamps[i + 1] > stamps[i] ? static_cast<double>(stamps[i + 1] - stamps[i]) / 1.0e6 : 0.0;
        auto same = std::find_if(passes.begin(), passes.end(), [&](const PassTime& p) { return p.Name == names[i]; });
        if (same != passes.end())
            same->Ms += ms;
        else
            passes.push_back({names[i], ms});
    }
    return passes;
}

std::vector<PassTime> MedianPassTimes(const std::vector<std::vector<PassTime>>& frames) {
    std::vector<std::string> names;
    for (const auto& frame : frames)
        for (const PassTime& pass : frame)
            if (std::find(names.begin(), names.end(), pass.Name) == names.end()) names.push_back(pass.Name);
    std::vector<PassTime> medians;
    for (const std::string& name : names) {
        std::vector<double> times;
        for (const auto& frame : frames) {
            auto found = std::find_if(frame.begin(), frame.end(), [&](const PassTime& p) { return p.Name == name; });
            times.push_back(found != frame.end() ? found->Ms : 0.0);
        }
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        medians.push_back({name, n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0});
    }
    return medians;
}

PassClock PassClockFor(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe"})
        if (renderer.find(name) != std::string::npos) return PassClock::FinishedCpu;
    return PassClock::GpuTimestamps;
}

PassTimer::PassTimer(PassClock clock) : TimerClock(clock) {
    if (TimerClock == PassClock::GpuTimestamps)
        for (Slot& slot : Slots) glGenQueries(MaxStamps, slot.Queries);
}

PassTimer::~PassTimer() {
    if (TimerClock == PassClock::GpuTimestamps)
        for (Slot& slot : Slots) glDeleteQueries(MaxStamps, slot.Queries);
}

void PassTimer::Stamp(Slot& slot) {
    if (TimerClock == PassClock::GpuTimestamps) {
        glQueryCounter(slot.Queries[slot.Stamps], GL_TIMESTAMP);
    } else {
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
        if (!wait && available != GL_TRUE) return false;
        for (int i = 0; i < slot.Stamps; ++i) {
            GLuint64 value = 0;
            glGetQueryObjectui64v(slot.Queries[i], GL_QUERY_RESULT, &value);
            stamps.push_back(value);
        }
    } else {
        stamps = slot.CpuStamps;
    }
    LatestTimes = PassTimesFromStamps(slot.Names, stamps);
    Frames.push_back(LatestTimes);
    if (Frames.size() > HistoryFrames) Frames.erase(Frames.begin());
    slot.Pending = false;
    return true;
}

void PassTimer::BeginFrame(const std::string& first) {
    if (Open) EndFrame();
    // Oldest first, so Latest ends on the newest frame read.
    for (int i = 1; i <= FramesInFlight; ++i) Collect(Slots[(Current + i) % FramesInFlight], false);
    Current = (Current + 1) % FramesInFlight;
    Slot& slot = Slots[Current];
    if (slot.Pending) {  // still not written after FramesInFlight frames: give its slot up
        slot.Pending = false;
        ++Dropped;
    }
    slot.Names.assign(1, first);
    slot.CpuStamps.clear();
    slot.Stamps = 0;
    Stamp(slot);
    Open = true;
    Provisional = false;
}

void PassTimer::Mark(const std::string& name, unsigned drawCalls, bool provisional) {
    if (!Open) return;
    Slot& slot = Slots[Current];
    if (Provisional && drawCalls == DrawsAtProvisional) {
        slot.Names.back() = name;  // nothing drawn in the provisional pass: it only gets a name
        Provisional = provisional;
        return;
    }
    Provisional = provisional;
    DrawsAtProvisional = drawCalls;
    if (slot.Stamps >= MaxStamps - 1) return;  // one stamp stays for the frame's end
    slot.Names.push_back(name);
    Stamp(slot);
}

void PassTimer::EndFrame() {
    if (!Open) return;
    Slot& slot = Slots[Current];
    Stamp(slot);
    slot.Pending = true;
    Open = false;
}

void PassTimer::Finish() {
    if (Open) EndFrame();
    for (int i = 1; i <= FramesInFlight; ++i) Collect(Slots[(Current + i) % FramesInFlight], true);
}

void PassTimer::Clear() {
    LatestTimes.clear();
    Frames.clear();
}
