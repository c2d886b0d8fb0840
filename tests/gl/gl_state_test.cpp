#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "GlTestEnvironment.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"

namespace {

// Mesa hands out fresh names until it runs out unless told to reuse freed
// ones, as other drivers do at once. Set before the test window's context
// is made (at start-up, ahead of main), so a deleted texture's name comes back.
const bool ReuseNames = setenv("force_gl_names_reuse", "true", 1) == 0;

const std::string Dir = std::string(TEST_DATA_DIR) + "/shaders/";

using Rgba = std::array<unsigned char, 4>;
constexpr Rgba Red{255, 0, 0, 255}, Green{0, 255, 0, 255}, Blue{0, 0, 255, 255}, Black{0, 0, 0, 255};

// A 1x1 texture of one colour, filled without binding it.
std::unique_ptr<RenderTexture> Solid(const Rgba& colour) {
    auto texture = std::make_unique<RenderTexture>(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, 1);
    glTextureSubImage2D(texture->Id, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    return texture;
}

// Programs drawing one window-covering triangle: `Sampler` shows the texture
// on unit 0, `Flat` is plain blue.
struct Programs {
    std::shared_ptr<Shader> Sampler = std::make_shared<Shader>(Dir + "fullscreen.vs", Dir + "sample.fs");
    std::shared_ptr<Shader> Flat = std::make_shared<Shader>(Dir + "fullscreen.vs", Dir + "blue.fs");
};

// What GL must hold after a sequence, and the colour its draw shows.
struct Expected {
    GLuint Program;
    unsigned ActiveUnit;
    unsigned Unit;  // whose GL_TEXTURE_BINDING_2D is checked
    GLuint Texture;
    Rgba Colour;
};

class StateCache;
struct CacheCase {
    const char* Name;
    // Runs a sequence of binds through the cache and around it; the last
    // program made current is what draws.
    std::function<Expected(StateCache&)> Run;
};
void PrintTo(const CacheCase& c, std::ostream* os) { *os << c.Name; }

class StateCache : public ::testing::TestWithParam<CacheCase> {
protected:
    void SetUp() override {
        GlState::Invalidate();
        glGenVertexArrays(1, &Vao);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        GlState::UseProgram(0);
        GlState::BindTexture(0, GL_TEXTURE_2D, 0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &Vao);
    }

public:
    Rgba Draw() {
        glBindVertexArray(Vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        Rgba pixel{};
        glReadPixels(960, 540, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    // Keeps a texture alive until the test ends (after the draw).
    RenderTexture& Keep(std::unique_ptr<RenderTexture> texture) {
        Kept.push_back(std::move(texture));
        return *Kept.back();
    }

    Programs P;
    GLuint Vao = 0;
    std::vector<std::unique_ptr<RenderTexture>> Kept;
};

// GL's answer as an unsigned value, comparable with names and units.
GLuint GetInt(GLenum what) { return static_cast<GLuint>(GlInteger(what)); }

TEST_P(StateCache, GlHoldsWhatTheSequenceBoundAndDrawsWithIt) {
    const Expected expected = GetParam().Run(*this);
    const Rgba drawn = Draw();
    EXPECT_EQ(GetInt(GL_CURRENT_PROGRAM), expected.Program);
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + expected.ActiveUnit);
    GlState::ActiveTexture(expected.Unit);
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), expected.Texture);
    EXPECT_EQ(drawn, expected.Colour);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StateCache,
    ::testing::Values(
        CacheCase{"TextureDeletedAndItsNameReused",
                  [](StateCache& fixture) {
                      auto red = Solid(Red);
                      red->Bind(0);
                      const GLuint name = red->Id;
                      red.reset();  // GL unbinds it; the name is free again
                      auto green = Solid(Green);
                      EXPECT_TRUE(ReuseNames);
                      EXPECT_EQ(green->Id, name) << "the driver is expected to hand the name out again";
                      green->Bind(0);
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, fixture.Keep(std::move(green)).Id, Green};
                  }},
        CacheCase{"TextureDeletedOnAnInactiveUnitAndItsNameReused",
                  [](StateCache& fixture) {
                      auto red = Solid(Red);
                      red->Bind(0);
                      GlState::ActiveTexture(2);
                      red.reset();
                      auto green = Solid(Green);  // made on unit 2, left bound there
                      green->Unbind();
                      green->Bind(0);
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, fixture.Keep(std::move(green)).Id, Green};
                  }},
        CacheCase{"ProgramClearedThenUsedAgain",
                  [](StateCache& fixture) {
                      fixture.P.Sampler->Use();
                      GlState::UseProgram(0);
                      fixture.P.Flat->Use();
                      GlState::UseProgram(0);  // as scenes do after their own passes
                      fixture.P.Flat->Use();
                      return Expected{fixture.P.Flat->Program, 0, 0, 0, Blue};
                  }},
        CacheCase{"ProgramSwitchedByForeignCodeThenInvalidated",
                  [](StateCache& fixture) {
                      fixture.P.Flat->Use();
                      glUseProgram(fixture.P.Sampler->Program);  // a library outside the engine
                      GlState::Invalidate();
                      fixture.P.Flat->Use();
                      return Expected{fixture.P.Flat->Program, 0, 0, 0, Blue};
                  }},
        CacheCase{"CurrentProgramDeletedAndANewOneMade",
                  [](StateCache& fixture) {
                      fixture.P.Flat->Use();
                      fixture.P.Flat.reset();
                      fixture.P.Flat = std::make_shared<Shader>(Dir + "fullscreen.vs", Dir + "blue.fs");
                      fixture.P.Flat->Use();
                      return Expected{fixture.P.Flat->Program, 0, 0, 0, Blue};
                  }},
        CacheCase{"UnitSelectedByForeignCodeThenInvalidated",
                  [](StateCache& fixture) {
                      RenderTexture& red = fixture.Keep(Solid(Red));
                      red.Bind(0);
                      glActiveTexture(GL_TEXTURE3);  // a library outside the engine
                      GlState::Invalidate();
                      red.Unbind();  // unit 3 holds nothing anyway
                      red.Bind(0);   // must select unit 0 again
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, red.Id, Red};
                  }},
        CacheCase{"TextureBoundWithRawGlThenInvalidated",
                  [](StateCache& fixture) {
                      RenderTexture& red = fixture.Keep(Solid(Red));
                      RenderTexture& green = fixture.Keep(Solid(Green));
                      red.Bind(0);
                      glBindTexture(GL_TEXTURE_2D, green.Id);
                      GlState::Invalidate();
                      red.Bind(0);
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, red.Id, Red};
                  }},
        CacheCase{"FramebufferBoundAndUnboundThenAnObjectTexture",
                  [](StateCache& fixture) {
                      RenderTexture& red = fixture.Keep(Solid(Red));
                      red.Bind(0);
                      {
                          Framebuffer target(GL_COLOR_ATTACHMENT0);
                          target.Bind();  // its texture goes to unit 0
                          target.Unbind();
                      }
                      red.Bind(0);
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, red.Id, Red};
                  }},
        CacheCase{"UnitsEmptiedThenTheSameTextureBoundAgain",
                  [](StateCache& fixture) {
                      RenderTexture& red = fixture.Keep(Solid(Red));
                      red.Bind(0);
                      GlState::EmptyUnits(0, 2);
                      red.Bind(0);  // must reach GL again
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, red.Id, Red};
                  }},
        CacheCase{"UnbindThroughTheCacheAfterARawBind",
                  [](StateCache& fixture) {
                      RenderTexture& red = fixture.Keep(Solid(Red));
                      red.Unbind();
                      glBindTexture(GL_TEXTURE_2D, red.Id);
                      GlState::Invalidate();
                      red.Unbind();  // must reach GL: nothing is sampled
                      fixture.P.Sampler->Use();
                      return Expected{fixture.P.Sampler->Program, 0, 0, 0, Black};
                  }}),
    [](const ::testing::TestParamInfo<CacheCase>& row) { return std::string(row.param.Name); });

// The cache's point: binds that would not change GL do not reach it.
TEST(StateCacheSavings, RepeatedBindsAreKeptFromGl) {
    GlState::Invalidate();
    Programs p;
    auto red = Solid(Red);
    p.Sampler->Use();
    red->Bind(1);
    EXPECT_EQ(GlState::CachedProgram(), p.Sampler->Program);
    EXPECT_EQ(GlState::CachedActiveUnit(), 1u);
    EXPECT_EQ(GlState::CachedTexture(1, GL_TEXTURE_2D), red->Id);
    // Change GL behind the cache's back: a repeated bind that reached GL would repair it.
    glBindTexture(GL_TEXTURE_2D, 0);
    red->Bind(1);
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), 0u) << "the repeated bind was not kept from GL";
    GlState::Invalidate();
    red->Bind(1);
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), red->Id);
    red->Unbind();
    GlState::ActiveTexture(0);
    GlState::UseProgram(0);
}

}  // namespace
