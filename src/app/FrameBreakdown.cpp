/*
 * Builds the panel section that lists pass statistics and shows captured pictures, and owns the GL
 * textures those pictures need. One static state links the parts: the buttons only set request
 * flags, the Take functions hand each request over once, and the Show functions store the
 * resulting images and make textures from them. A thumbnail click uploads the full picture, which
 * later frames draw behind the panel until the next click. Textures are deleted by explicit calls,
 * so ReleaseFrameBreakdown has to run while the GL context is current.
 */
#include "app/FrameBreakdown.h"

#include <GL/glew.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/Overdraw.h"

namespace {

// Thumbnails are made this wide on the CPU (box-filtered), so the panel
// keeps a small texture per picture; the full picture is uploaded when it
// is clicked.
constexpr int ThumbnailWidth = 196;

// A thumbnail and the image it came from. Image points into the state's Captured, so a Picture
// must not outlive that capture or see its vectors change. Copies share the Thumbnail handle;
// ForgetCapturedFrame deletes it.
struct Picture {
    std::string Label;
    const CapturedImage* Image = nullptr;
    GLuint Thumbnail = 0;
    int ThumbWidth = 0, ThumbHeight = 0;
};

// The value of Shown while the overdraw view is shown.
constexpr int OverdrawShown = 1 << 30;

// Shown is -1 for nothing, an index into Pictures, or OverdrawShown. Whenever it is not -1,
// ShownTexture holds the matching full-size texture.
struct BreakdownState {
    bool Requested = false;
    bool OverdrawRequested = false;
    CapturedImage Overdraw;
    FrameCapture Captured;
    std::vector<Picture> Pictures;
    // The picture shown over the whole window, its texture, and whether
    // the click that opened it is still down.
    int Shown = -1;
    GLuint ShownTexture = 0;
};

// Created on first use and destroyed only at program exit, when the GL context may be gone, so
// nothing here relies on a destructor to delete textures.
BreakdownState& State() {
    static BreakdownState state;
    return state;
}

// A texture of `width` x `height` RGBA bytes, made without touching any
// binding (the binding cache never sees it).
GLuint MakeTexture(int width, int height, const unsigned char* rgba) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, width, height);
    // The upload depends on global unpack state that other code may have changed, so that state is
    // saved here and put back afterwards.
    GLint unpackAlignment = 4, unpackBuffer = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    // With an unpack buffer bound, GL would take rgba as an offset into that buffer instead of a
    // pointer to memory.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // RGBA rows are multiples of 4 bytes long, so an alignment of 4 adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTextureSubImage2D(texture, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer));
    // There is only one level, so the minifying filter must be one that uses no mipmaps.
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Zeroing the handle makes a second call harmless and marks the slot as empty.
void DeleteTexture(GLuint& texture) {
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
}

// The image shrunk to `width` texels across by averaging the texels each covers.
std::vector<unsigned char> Shrink(const CapturedImage& image, int width, int height) {
    std::vector<unsigned char> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Source rows y0 up to but not including y1 feed this output row. Shrinking 800 texels to
        // 196, output 0 covers 0-3 and output 1 covers 4-7. The max keeps at least one texel in
        // the box, so the division by count below cannot be by zero.
        const int y0 = y * image.Height / height, y1 = std::max(y0 + 1, (y + 1) * image.Height / height);
        for (int x = 0; x < width; ++x) {
            const int x0 = x * image.Width / width, x1 = std::max(x0 + 1, (x + 1) * image.Width / width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += image.Rgba[(static_cast<size_t>(sy) * static_cast<size_t>(image.Width) +
                                              static_cast<size_t>(sx)) *
                                                 4 +
                                             static_cast<size_t>(c)];
            const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<unsigned char>(sum[c] / count);
        }
    }
    return out;
}

// Serves captured pictures and the overdraw view alike, since both use ShownTexture. Does nothing
// harmful when no picture is shown.
void HideFullWindowPicture() {
    BreakdownState& state = State();
    DeleteTexture(state.ShownTexture);
    state.Shown = -1;
}

// The old picture is closed before the index is checked, so an index past the end leaves nothing
// shown.
void ShowPicture(size_t index) {
    BreakdownState& state = State();
    HideFullWindowPicture();
    if (index >= state.Pictures.size()) return;
    const CapturedImage& image = *state.Pictures[index].Image;
    state.ShownTexture = MakeTexture(image.Width, image.Height, image.Rgba.data());
    state.Shown = static_cast<int>(index);
}

std::string CountCell(const std::optional<std::uint64_t>& count) {
    return count ? std::to_string(*count) : std::string("n/a");
}

// Goes through uintptr_t because a GLuint is narrower than the pointer type it is cast to.
ImTextureID TextureId(GLuint texture) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)); }

void StatisticsTable(const std::vector<PassTime>& passes) {
    if (passes.empty()) {
        ImGui::TextDisabled("measuring...");
        return;
    }
    const ImGuiTableFlags flags = ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders;
    // When BeginTable returns false, EndTable must not be called, hence the early return. The 6
    // has to match the column names and the cells filled for each row.
    if (!ImGui::BeginTable("pass statistics", 6, flags)) return;
    for (const char* column : {"Pass", "ms", "draws", "primitives", "fragments", "per px"})
        ImGui::TableSetupColumn(column);
    ImGui::TableHeadersRow();
    for (const PassTime& pass : passes) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(pass.Name.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%.1f", pass.Ms);
        ImGui::TableNextColumn();
        ImGui::Text("%u", pass.Counts.Draws);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(CountCell(pass.Counts.Primitives).c_str());
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(CountCell(pass.Counts.Fragments).c_str());
        ImGui::TableNextColumn();
        if (const std::optional<double> perPixel = FragmentsPerPixel(pass.Counts))
            ImGui::Text("%.2f", *perPixel);
        else
            ImGui::TextUnformatted("n/a");
    }
    ImGui::EndTable();
}

}  // namespace

// Runs once per panel frame. The full-window picture is handled before the header test, so it
// stays up and can be closed while the section is collapsed.
void FrameBreakdownSection(const std::vector<PassTime>& passes) {
    BreakdownState& state = State();
    // The picture chosen goes behind the panel, over the whole window, until the next click.
    if (state.Shown >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) HideFullWindowPicture();
    // Tested again because the click above may just have closed the picture; its deleted texture
    // must not enter this frame's draw list.
    if (state.Shown >= 0) {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        ImDrawList* behind = ImGui::GetBackgroundDrawList();
        // The v coordinates are swapped because row 0 of the texture is the bottom of the picture.
        behind->AddImage(TextureId(state.ShownTexture), ImVec2(0.0f, 0.0f), size, ImVec2(0.0f, 1.0f),
                         ImVec2(1.0f, 0.0f));
        const std::string label =
            state.Shown == OverdrawShown
                ? std::string("click to go back")
                : "Frame breakdown: " + state.Pictures[static_cast<size_t>(state.Shown)].Label + " (click to go back)";
        // Right-aligned by the text's width: in a window 1280 wide, a label 300 wide starts at
        // 960, and its box spans 952 to 1268, 8 pixels beyond the text on both sides.
        const ImVec2 at(size.x - 20.0f - ImGui::CalcTextSize(label.c_str()).x, 20.0f);
        const ImVec2 end(size.x - 12.0f, at.y + ImGui::GetTextLineHeight() + 8.0f);
        behind->AddRectFilled(ImVec2(at.x - 8.0f, at.y - 8.0f), end, IM_COL32(0, 0, 0, 200));
        behind->AddText(at, IM_COL32(255, 255, 0, 255), label.c_str());
    }
    if (!ImGui::CollapsingHeader("Frame breakdown")) return;
    ImGui::TextWrapped(
        "What each pass drew: the program's draw calls (the panel library's own are not counted), primitives "
        "submitted and fragment shader invocations (pipeline statistics queries; n/a where the driver has "
        "none), and invocations per window pixel.");
    StatisticsTable(passes);
    // Only noted here, because the panel is still being built; the frame loop collects the request
    // through TakeFrameCaptureRequest.
    if (ImGui::Button("Capture")) state.Requested = true;
    ImGui::SameLine();
    ImGui::TextWrapped("draws the frame once more with a copy after every pass.");
    if (ImGui::Button("Overdraw")) state.OverdrawRequested = true;
    ImGui::SameLine();
    ImGui::TextWrapped("counts each pixel's fragments in the next frame and shows them as a heat map. %s",
                       OverdrawLegendNote);
    if (state.Pictures.empty()) return;
    ImGui::TextWrapped("Click a picture to show it over the whole window; click again to go back.");
    if (!ImGui::BeginTable("captured pictures", 2, ImGuiTableFlags_SizingStretchSame)) return;
    for (size_t i = 0; i < state.Pictures.size(); ++i) {
        const Picture& picture = state.Pictures[i];
        ImGui::TableNextColumn();
        ImGui::TextWrapped("%zu. %s", i + 1, picture.Label.c_str());
        // The index keeps the buttons' ids apart within the table.
        ImGui::PushID(static_cast<int>(i));
        // Rows run bottom to top in the texture, top to bottom on screen.
        const bool clicked =
            ImGui::ImageButton(TextureId(picture.Thumbnail),
                               ImVec2(static_cast<float>(picture.ThumbWidth), static_cast<float>(picture.ThumbHeight)),
                               ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f), 1);
        ImGui::PopID();
        // The button fires when the mouse is released, while the test at the top reacts to the
        // press, so the click that opens a picture does not close it again.
        if (clicked) ShowPicture(i);  // from the next frame on, until the next click
    }
    ImGui::EndTable();
}

// Reading clears the flag, so one press gives one overdraw view however many frames follow.
bool TakeOverdrawRequest() {
    const bool requested = State().OverdrawRequested;
    State().OverdrawRequested = false;
    return requested;
}

// Takes over the image and shows it at once. It needs no entry in Pictures, which is why Shown
// gets a value of its own that must never be used as an index.
void ShowOverdrawView(CapturedImage&& view) {
    BreakdownState& state = State();
    HideFullWindowPicture();
    state.Overdraw = std::move(view);
    state.ShownTexture = MakeTexture(state.Overdraw.Width, state.Overdraw.Height, state.Overdraw.Rgba.data());
    state.Shown = OverdrawShown;
}

bool TakeFrameCaptureRequest() {
    const bool requested = State().Requested;
    State().Requested = false;
    return requested;
}

// The old pictures go first, because they point into the Captured that is about to be replaced.
void ShowCapturedFrame(FrameCapture&& capture) {
    ForgetCapturedFrame();
    BreakdownState& state = State();
    state.Captured = std::move(capture);
    // Iterates by reference over the stored capture, not a copy, so the addresses kept in Picture
    // stay valid after this function returns.
    for (const CapturedPass& pass : state.Captured.Passes) {
        std::vector<const CapturedImage*> images = {&pass.Window};
        for (const CapturedImage& target : pass.Targets) images.push_back(&target);
        for (const CapturedImage* image : images) {
            // Also keeps the height calculation below from dividing by zero.
            if (image->Width <= 0 || image->Height <= 0) continue;
            Picture picture;
            // The window's copy has no target name and is labelled with the pass alone.
            picture.Label = image->Target.empty() ? pass.Name : pass.Name + ": " + image->Target;
            picture.Image = image;
            picture.ThumbWidth = std::min(ThumbnailWidth, image->Width);
            // Keeps the aspect ratio: 1280 x 720 becomes 196 x 110. A very wide image still gets
            // one row, and an image narrower than 196 keeps its own width.
            picture.ThumbHeight = std::max(1, image->Height * picture.ThumbWidth / image->Width);
            const std::vector<unsigned char> small = Shrink(*image, picture.ThumbWidth, picture.ThumbHeight);
            picture.Thumbnail = MakeTexture(picture.ThumbWidth, picture.ThumbHeight, small.data());
            state.Pictures.push_back(picture);
        }
    }
}

// Also closes an overdraw view, but leaves pending button requests alone. Pictures are cleared
// before Captured, so no entry is left pointing at freed images.
void ForgetCapturedFrame() {
    BreakdownState& state = State();
    HideFullWindowPicture();
    for (Picture& picture : state.Pictures) DeleteTexture(picture.Thumbnail);
    state.Pictures.clear();
    state.Captured = FrameCapture{};
}

void ReleaseFrameBreakdown() {
    ForgetCapturedFrame();
    State().Requested = false;
    State().OverdrawRequested = false;
}

std::vector<std::string> BreakdownThumbnailLabels() {
    std::vector<std::string> labels;
    for (const Picture& picture : State().Pictures) labels.push_back(picture.Label);
    return labels;
}

std::string BreakdownFullWindowLabel() {
    const BreakdownState& state = State();
    // Must come before the index below, since OverdrawShown is also greater than zero.
    if (state.Shown == OverdrawShown) return "overdraw";
    return state.Shown >= 0 ? state.Pictures[static_cast<size_t>(state.Shown)].Label : "";
}

void ShowBreakdownPicture(size_t index) { ShowPicture(index); }
