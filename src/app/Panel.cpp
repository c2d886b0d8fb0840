#include "app/Panel.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>

#include "app/FrameBreakdown.h"
#include "app/PanelFont.h"
#include "app/SceneTable.h"
#include "gpu/GlState.h"

namespace {

// The labels' font (PanelFontFile), a little larger than the panel library's own.
constexpr float PanelFontPixels = 17.0f;
constexpr float PanelWidth = 470.0f;
constexpr float DegreesToRadians = 0.017453292f;
// The colour of a failed reload's report.
const ImVec4 ErrorColor(1.0f, 0.45f, 0.4f, 1.0f);
const ImVec4 HeadingColor(0.55f, 0.8f, 1.0f, 1.0f);

// A tooltip whose lines wrap at the panel's width instead of running off the screen.
void WrappedTooltip(const char* text) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(PanelWidth - 2.0f * ImGui::GetStyle().WindowPadding.x);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// A small heading inside a section.
void Heading(const char* text) {
    ImGui::Spacing();
    ImGui::TextColored(HeadingColor, "%s", text);
}

// One control of a scene's settings. A control that rebuilds something is
// dragged on a copy, written back when the drag ends, so the scene rebuilds
// once and not on every step of the drag.
void DrawControl(SceneSettings::Control& control, SceneSettings::Value& editing) {
    using Kind = SceneSettings::Kind;
    const char* label = control.Label.c_str();
    const char* format = control.Format.empty() ? nullptr : control.Format.c_str();
    bool edited = false;
    switch (control.Type) {
        case Kind::Text:
            ImGui::TextWrapped("%s", label);
            return;
        case Kind::Button:
            if (ImGui::Button(label) && control.Action) control.Action();
            break;
        case Kind::Check:
            edited = ImGui::Checkbox(label, &std::get<bool>(editing));
            break;
        case Kind::Slider:
            if (auto* i = std::get_if<int>(&editing))
                edited = ImGui::SliderInt(label, i, static_cast<int>(control.Min), static_cast<int>(control.Max));
            else
                edited = ImGui::SliderFloat(label, &std::get<float>(editing), control.Min, control.Max,
                                            format ? format : "%.3f");
            break;
        case Kind::Angle:
            edited = ImGui::SliderAngle(label, &std::get<float>(editing), control.Min / DegreesToRadians,
                                        control.Max / DegreesToRadians);
            break;
        case Kind::Color:
            edited = ImGui::ColorEdit3(label, &std::get<glm::vec3>(editing).x);
            break;
        case Kind::Position:
            edited = ImGui::SliderFloat3(label, &std::get<glm::vec3>(editing).x, control.Min, control.Max, "%.0f");
            break;
        case Kind::Choice: {
            int& index = std::get<int>(editing);
            ImGui::TextUnformatted(label);
            for (size_t i = 0; i < control.Choices.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::RadioButton(control.Choices[i].c_str(), index == static_cast<int>(i))) {
                    index = static_cast<int>(i);
                    edited = true;
                }
                ImGui::PopID();
            }
            break;
        }
    }
    if (!control.Help.empty() && ImGui::IsItemHovered()) WrappedTooltip(control.Help.c_str());
    if (control.Type == Kind::Button) return;
    const bool commit =
        control.Rebuilds ? ImGui::IsItemDeactivatedAfterEdit() || (edited && !ImGui::IsItemActive()) : edited;
    if (commit) control.Store(editing);
    if (control.Pending()) {
        ImGui::SameLine();
        ImGui::TextColored(ImVec4(1.0f, 0.8f, 0.3f, 1.0f), "rebuilding…");
    }
}

}  // namespace

void SettingsPanel::DrawSettings(SceneSettings& settings) {
    // Half the width for the controls, half for their labels, which are longer than the library expects.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    // Drag copies of rebuilding controls, by label, while a drag lasts.
    for (SceneSettings::Control& control : settings.All()) {
        ImGui::PushID(control.Label.c_str());
        // Outside a drag the copy follows the value, which Tab or Reset may change.
        SceneSettings::Value& editing = Editing[control.Label];
        const bool dragging = control.Rebuilds && Dragged == control.Label;
        if (!dragging) editing = control.Current();
        const ImVec2 row = ImGui::GetCursorScreenPos();
        DrawControl(control, editing);
        Items["setting:" + control.Label] = {row.x, row.y, ImGui::GetItemRectMax().x - row.x,
                                             ImGui::GetItemRectMax().y - row.y};
        if (control.Rebuilds) {
            if (ImGui::IsItemActive())
                Dragged = control.Label;
            else if (Dragged == control.Label)
                Dragged.clear();
        }
        ImGui::PopID();
    }
    ImGui::Spacing();
    if (ImGui::Button("Reset")) settings.Reset();
    if (ImGui::IsItemHovered()) WrappedTooltip("Puts the scene's designed values back.");
    ImGui::PopItemWidth();
}

SettingsPanel::~SettingsPanel() { Release(); }

void SettingsPanel::Start(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the program
    io.LogFilename = nullptr;
    // The program decides whether the cursor shows; the library must not.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    std::error_code ec;
    if (std::filesystem::is_regular_file(PanelFontFile, ec))
        io.Fonts->AddFontFromFileTTF(PanelFontFile, PanelFontPixels, nullptr, PanelGlyphRanges());
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    // Events come from the program's own dispatchers, never from callbacks
    // the library would install over them.
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init("#version 410 core");
    Started = true;
    FirstFrameBuilt = false;
}

void SettingsPanel::Release() {
    if (!Started) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    Started = false;
    GlState::Invalidate();
}

void SettingsPanel::Toggle(GLFWwindow* window) {
    if (Input.Shown && Input.PointerFree) TogglePointer(window);
    Input.Shown = !Input.Shown;
    Input.WantsKeyboard = Input.WantsMouse = false;
}

void SettingsPanel::TogglePointer(GLFWwindow* window) {
    if (!Input.PointerFree) {
        SavedCursorMode = glfwGetInputMode(window, GLFW_CURSOR);
        glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
    } else {
        // Pinned again at the centre, so the camera does not jump by the way the pointer went.
        glfwSetCursorPos(window, 960.0, 540.0);
        glfwSetInputMode(window, GLFW_CURSOR, SavedCursorMode);
    }
    Input.PointerFree = !Input.PointerFree;
}

void SettingsPanel::ForwardKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (Started) ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
}
void SettingsPanel::ForwardChar(GLFWwindow* window, unsigned codepoint) {
    if (Started) ImGui_ImplGlfw_CharCallback(window, codepoint);
}
void SettingsPanel::ForwardMouseButton(GLFWwindow* window, int button, int action, int mods) {
    if (!Started) return;
    if (action == GLFW_PRESS) {
        glfwGetCursorPos(window, &PressX, &PressY);
        PinFrames = 1;
        NextPinIsPress = true;
    } else if (action == GLFW_RELEASE) {
        // A click: its release is read where the press was, so the control
        // the press hit is the one that is clicked.
        if (PinFrames > 0)
            PinFrames = 2;
        else if (PressJustDrawn)
            PinFrames = 1;
    }
    ImGui_ImplGlfw_MouseButtonCallback(window, button, action, mods);
}

void SettingsPanel::ForwardScroll(GLFWwindow* window, double x, double y) {
    if (Started) ImGui_ImplGlfw_ScrollCallback(window, x, y);
}

void SettingsPanel::PinPressedPointer() {
    if (PinFrames > 0) ImGui::GetIO().MousePos = ImVec2(static_cast<float>(PressX), static_cast<float>(PressY));
}

void SettingsPanel::AddFrameTime(double seconds) {
    Window.Add(seconds);
    Plot.push_back(static_cast<float>(seconds * 1000.0));
    if (Plot.size() > PlottedFrames) Plot.erase(Plot.begin());
}

void SettingsPanel::ResetStats() {
    Window = FrameTimeWindow{PlottedFrames};
    Plot.clear();
    SeenPasses.clear();
}

void SettingsPanel::Draw(GLFWwindow* window, const PanelView& view, const std::vector<PassTime>& passes,
                         const std::string& passClock) {
    if (!Input.Shown) return;
    if (!Started) Start(window);
    if (Renderer.empty()) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        Renderer = renderer ? renderer : "unknown renderer";
    }
    const double now = glfwGetTime();
    if (MemoryReadAt < 0.0 || now - MemoryReadAt > 0.5 || now < MemoryReadAt) {
        Memory = ReadMemoryStatus();
        MemoryReadAt = now;
    }

    // A window that fits its contents is measured in a frame the library
    // does not show; on the panel's first frame that one is built unseen, so
    // the panel shows at once (frames can take seconds here).
    for (int build = FirstFrameBuilt ? 1 : 0; build < 2; ++build) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        // The library takes its frame step from the GLFW clock and asserts
        // that it moves forward, but that clock is set back at times: the
        // benchmark restarts it for every scene, and a frame can be drawn
        // again at the time of the one before.
        if (ImGuiIO& io = ImGui::GetIO(); !(io.DeltaTime > 0.0f)) io.DeltaTime = 1.0f / 60.0f;
        PinPressedPointer();
        ImGui::NewFrame();
        BuildWindow(view, passes, passClock);
        if (build == 0) ImGui::EndFrame();
    }
    FirstFrameBuilt = true;
    PressJustDrawn = PinFrames > 0 && NextPinIsPress;
    NextPinIsPress = false;
    if (PinFrames > 0) --PinFrames;
    ImGui::Render();
    // The library puts back the program it found bound. A scene released
    // while its program was current leaves a name that dies once another
    // program is bound, and putting it back would be an error: leave none.
    glUseProgram(0);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The library binds through its own GL loader and restores what it
    // changed, but the binding cache cannot see either.
    GlState::Invalidate();

    const ImGuiIO& io = ImGui::GetIO();
    Input.WantsKeyboard = io.WantCaptureKeyboard;
    Input.WantsMouse = io.WantCaptureMouse;
}

void SettingsPanel::BuildWindow(const PanelView& view, const std::vector<PassTime>& passes,
                                const std::string& passClock) {
    ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f), ImGuiCond_FirstUseEver);
    // A fixed width; the height follows what the open sections hold.
    ImGui::SetNextWindowSize(ImVec2(PanelWidth, 0.0f), ImGuiCond_Always);
    // Never taller than the window: what does not fit scrolls.
    ImGui::SetNextWindowSizeConstraints(ImVec2(PanelWidth, 0.0f),
                                        ImVec2(PanelWidth, std::max(100.0f, ImGui::GetIO().DisplaySize.y - 20.0f)));
    ImGui::Begin("renderdemo", nullptr, ImGuiWindowFlags_NoCollapse);
    Items.clear();
    ImGui::TextWrapped(
        "F1 hides the panel. C frees the pointer to click it (C again turns the camera). "
        "F5 reloads the scene's shaders.");
    // Nothing above the settings comes and goes from frame to frame: only a
    // failed reload (F5) puts its report first, where it cannot be missed.
    if (ShowsReloadError()) ReloadErrorSection();
    SceneSection(view);
    GuideSection(view);
    KeySection(view);
    FrameSection(view);
    PassSection(passes, passClock);
    FrameBreakdownSection(passes);
    if (!ReloadLog.empty() && !ReloadFailed && ImGui::CollapsingHeader("Shader reload", ImGuiTreeNodeFlags_DefaultOpen))
        for (const std::string& line : ReloadLog) ImGui::TextWrapped("%s", line.c_str());
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    Drawn = {position.x, position.y, size.x, size.y};
    Scrolled = ImGui::GetScrollY();
    ImGui::End();
}

void SettingsPanel::FrameSection(const PanelView& view) {
    if (!ImGui::CollapsingHeader("Frame", ImGuiTreeNodeFlags_DefaultOpen)) return;
    const double median = Window.MedianSeconds();
    if (median > 0.0)
        ImGui::Text("%.1f ms median of %zu frames, %.1f FPS", median * 1000.0, Window.Size(), 1.0 / median);
    else
        ImGui::Text("measuring frame time");
    if (!Plot.empty()) {
        const float top = *std::max_element(Plot.begin(), Plot.end());
        char overlay[48];
        std::snprintf(overlay, sizeof overlay, "last %zu frames, up to %.0f ms", Plot.size(), top);
        ImGui::SetNextItemWidth(-FLT_MIN);  // the whole width of the panel
        ImGui::PlotLines("##frame times", Plot.data(), static_cast<int>(Plot.size()), 0, overlay, 0.0f, top * 1.1f,
                         ImVec2(0.0f, 60.0f));
    }
    ImGui::Text("Renderer: %s", Renderer.c_str());
    ImGui::Text("Draw calls: %u per frame", view.DrawCalls);
    ImGui::Text("Resident memory: %.0f MB (peak %.0f MB)", static_cast<double>(Memory.ResidentKb) / 1024.0,
                static_cast<double>(Memory.PeakKb) / 1024.0);
}

void SettingsPanel::PassSection(const std::vector<PassTime>& passes, const std::string& passClock) {
    if (!ImGui::CollapsingHeader("Passes", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::TextWrapped("%s", passClock.c_str());
    for (const PassTime& pass : passes)
        if (std::find(SeenPasses.begin(), SeenPasses.end(), pass.Name) == SeenPasses.end())
            SeenPasses.push_back(pass.Name);
    if (SeenPasses.empty()) {
        ImGui::TextDisabled("measuring...");
        return;
    }
    double total = 0.0;
    for (const PassTime& pass : passes) total += pass.Ms;
    if (ImGui::BeginTable("passes", 3, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
        ImGui::TableSetupColumn("Pass", ImGuiTableColumnFlags_WidthStretch, 1.2f);
        ImGui::TableSetupColumn("ms", ImGuiTableColumnFlags_WidthStretch, 0.6f);
        ImGui::TableSetupColumn("share", ImGuiTableColumnFlags_WidthStretch, 1.5f);
        ImGui::TableHeadersRow();
        // A row for every pass seen since the scene was entered, so rows do
        // not come and go with a setting; a pass not drawn lately reads "–".
        for (const std::string& name : SeenPasses) {
            const auto pass = std::find_if(passes.begin(), passes.end(),
                                           [&name](const PassTime& measured) { return measured.Name == name; });
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(name.c_str());
            ImGui::TableNextColumn();
            if (pass == passes.end()) {
                ImGui::TextDisabled("–");
                ImGui::TableNextColumn();
                continue;
            }
            ImGui::Text("%.1f", pass->Ms);
            ImGui::TableNextColumn();
            const float share = total > 0.0 ? static_cast<float>(pass->Ms / total) : 0.0f;
            char percent[16];
            std::snprintf(percent, sizeof percent, "%.0f %%", share * 100.0f);
            ImGui::ProgressBar(share, ImVec2(-1.0f, 0.0f), percent);
        }
        ImGui::EndTable();
    }
    ImGui::Text("Sum of passes: %.1f ms", total);
}

void SettingsPanel::ReloadErrorSection() {
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0.55f, 0.12f, 0.12f, 1.0f));
    const bool open = ImGui::CollapsingHeader("Shader reload failed", ImGuiTreeNodeFlags_DefaultOpen);
    ImGui::PopStyleColor();
    if (!open) return;
    ImGui::PushStyleColor(ImGuiCol_Text, ErrorColor);
    for (const std::string& line : ReloadLog) ImGui::TextWrapped("%s", line.c_str());
    ImGui::PopStyleColor();
    ImGui::TextWrapped("Fix the file and press F5 again; the scene keeps its last good programs meanwhile.");
}

void SettingsPanel::SceneSection(const PanelView& view) {
    if (!ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) return;
    ImGui::Text("Scene %d: %s", view.SceneId, view.Technique.c_str());
    ImGui::TextDisabled("%s", view.Title.c_str());
    ImGui::TextWrapped("%s", view.Purpose.c_str());
    ImGui::Spacing();
    // The scene's settings come first: they are what a learner reaches for.
    if (view.Settings && !view.Settings->Empty() &&
        ImGui::TreeNodeEx("Settings", ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_Framed)) {
        DrawSettings(*view.Settings);
        ImGui::TreePop();
    }
}

void SettingsPanel::GuideSection(const PanelView& view) {
    if (!ImGui::CollapsingHeader("Guide", ImGuiTreeNodeFlags_DefaultOpen)) return;
    // Every scene, by key: a click switches as the digit key does.
    if (ImGui::BeginTable("scene list", 2, ImGuiTableFlags_SizingStretchSame)) {
        for (const SceneEntry& row : SceneTable()) {
            ImGui::TableNextColumn();
            char label[96];
            std::snprintf(label, sizeof label, "%c  %s", static_cast<char>(row.Key), row.Technique);
            if (ImGui::Selectable(label, row.Id == view.SceneId) && row.Id != view.SceneId) Requests.Scene = row.Id;
            const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
            Items["scene:" + std::to_string(row.Id)] = {low.x, low.y, high.x - low.x, high.y - low.y};
            if (ImGui::IsItemHovered()) WrappedTooltip(row.Purpose);
        }
        ImGui::EndTable();
    }
    if (view.Guide) {
        Heading("How it works");
        ImGui::TextWrapped("%s", view.Guide->HowItWorks.c_str());
        Heading("What to try");
        for (const std::string& idea : view.Guide->Tries) {
            ImGui::Bullet();
            ImGui::TextWrapped("%s", idea.c_str());
        }
        Heading("Viewpoints");
        if (ImGui::Button("Start view")) Requests.Viewpoint = PanelRequests::StartViewRequest;
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        for (size_t i = 0; i < view.Guide->Viewpoints.size(); ++i) {
            const char* name = view.Guide->Viewpoints[i].Name.c_str();
            // On the same line while the button fits, else on the next.
            const float width = ImGui::CalcTextSize(name).x + 2.0f * ImGui::GetStyle().FramePadding.x;
            if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width < right) ImGui::SameLine();
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Button(name)) Requests.Viewpoint = static_cast<int>(i);
            ImGui::PopID();
        }
    }
    if (view.Code.empty()) return;
    Heading("Where the code is");
    for (const SourceNote& note : view.Code) {
        ImGui::TextUnformatted(note.Path.c_str());
        ImGui::Indent();
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
        ImGui::TextWrapped("%s", note.Role.c_str());
        ImGui::PopStyleColor();
        ImGui::Unindent();
    }
}

void SettingsPanel::KeySection(const PanelView& view) {
    if (!ImGui::CollapsingHeader("Keys", ImGuiTreeNodeFlags_DefaultOpen)) return;
    if (ImGui::BeginTable("keys", 2, ImGuiTableFlags_SizingStretchProp)) {
        ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 0.35f);
        ImGui::TableSetupColumn("Does", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        for (const auto& [key, action] : view.Keys) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableNextColumn();
            ImGui::TextWrapped("%s", action.c_str());
        }
        ImGui::EndTable();
    }
}
