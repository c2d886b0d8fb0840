/*
 * Checks that each GL object has one owner, without needing a GL context. The compile-time half
 * asserts that the wrappers and the classes built on them cannot be copied, and that buffers and
 * vertex arrays move without throwing. The run-time half gives GlName a deleter that records names
 * instead of freeing them. Each case runs a short sequence of owners, and the recorded list is
 * then compared with the expected one.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "gpu/Buffers.h"
#include "gpu/DepthInset.h"
#include "gpu/GlName.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Mesh.h"
#include "mesh/RenderedObject.h"
#include "particles/ParticleSystem.h"
#include "text/TextLabel.h"

namespace {

// A copy of any of these would delete its GL objects twice.
template <class T>
constexpr bool NonCopyable = !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>;

// A failure here stops the build, so a class that gains a copy constructor or copy assignment is
// caught before any test runs.
static_assert(NonCopyable<BufferName> && NonCopyable<VertexArrayName> && NonCopyable<FramebufferName> &&
              NonCopyable<RenderbufferName> && NonCopyable<TextureName> && NonCopyable<ProgramName> &&
              NonCopyable<SamplerName>);
static_assert(NonCopyable<VertexBuffer> && NonCopyable<IndexBuffer> && NonCopyable<VertexArray>);
static_assert(NonCopyable<Texture> && NonCopyable<Texture2D> && NonCopyable<CubeTexture> &&
              NonCopyable<RenderTexture> && NonCopyable<Texture3D>);
static_assert(NonCopyable<Renderbuffer> && NonCopyable<Framebuffer> && NonCopyable<ShadowMap> &&
              NonCopyable<GeometryBuffer> && NonCopyable<DepthInset>);
static_assert(NonCopyable<Shader> && NonCopyable<TextLabel> && NonCopyable<GlyphSet>);
static_assert(NonCopyable<StaticMesh> && NonCopyable<RenderedObject> && NonCopyable<PSBonfire> &&
              NonCopyable<PSSnowfall>);

// Buffers and vertex arrays can live inside their users by value.
static_assert(std::is_nothrow_move_constructible_v<VertexBuffer> && std::is_nothrow_move_assignable_v<VertexBuffer>);
// These asserts look at the exception specification only. That a move really hands the name over
// is tested further down, on GlName itself.
static_assert(std::is_nothrow_move_constructible_v<IndexBuffer> && std::is_nothrow_move_assignable_v<IndexBuffer>);
static_assert(std::is_nothrow_move_constructible_v<VertexArray> && std::is_nothrow_move_assignable_v<VertexArray>);

// Names "deleted" by the fake deleter, in order.
std::vector<GLuint> Deleted;
// The record lives at namespace scope because GlName takes the deleter as a type, which leaves a
// test no instance to read the names from.
struct RecordDelete {
    void operator()(GLuint name) const { Deleted.push_back(name); }
};
using FakeName = GlName<RecordDelete>;

// Run is a plain function pointer, so the lambdas in the table cannot capture anything.
struct Ownership {
    const char* Name;
    void (*Run)();
    std::vector<GLuint> Expected;
};

class GlNameOwnership : public ::testing::TestWithParam<Ownership> {
protected:
    // The record is shared by all cases, so it must be emptied or names from an earlier case would
    // count in the next.
    void SetUp() override { Deleted.clear(); }
};

TEST_P(GlNameOwnership, EachNameIsDeletedExactlyOnce) {
    // The owners are locals of Run, so their destructors have finished when the lists are
    // compared. The comparison covers order as well as count.
    GetParam().Run();
    EXPECT_EQ(Deleted, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Sequences, GlNameOwnership,
                         ::testing::Values(Ownership{"DestroyedOwner", [] { FakeName a(7); }, {7}},
                                           Ownership{"EmptyOwner", [] { FakeName a; }, {}},
                                           Ownership{"MovedFromOwnsNothing",
                                                     [] {
                                                         FakeName a(7);
                                                         FakeName b(std::move(a));
                                                         // Name 0 stands for owning nothing. Both destructors
                                                         // run at the end, but only b records a deletion, so
                                                         // the list is {7} and not {7, 7}.
                                                         EXPECT_EQ(a.Get(), 0u);
                                                         EXPECT_EQ(b.Get(), 7u);
                                                     },
                                                     {7}},
                                           Ownership{"MoveAssignDeletesTheOldName",
                                                     [] {
                                                         FakeName a(7), b(9);
                                                         b = std::move(a);
                                                         // The old name 9 must go during the assignment
                                                         // itself. Name 7 follows when b is destroyed, which
                                                         // gives {9, 7}.
                                                         EXPECT_EQ(Deleted, std::vector<GLuint>{9});
                                                     },
                                                     {9, 7}},
                                           Ownership{"SelfMoveKeepsTheName",
                                                     [] {
                                                         FakeName a(7);
                                                         FakeName& alias = a;
                                                         // An assignment that deleted its own name before
                                                         // taking the source's would lose 7 here, since both
                                                         // are the same object.
                                                         a = std::move(alias);
                                                         EXPECT_EQ(a.Get(), 7u);
                                                     },
                                                     {7}},
                                           Ownership{"ResetDeletesThenOwnsTheNew",
                                                     [] {
                                                         FakeName a(7);
                                                         // Reset deletes 7 at once, and 8 is deleted when a
                                                         // goes out of scope.
                                                         a.Reset(8);
                                                         EXPECT_EQ(static_cast<GLuint>(a), 8u);
                                                     },
                                                     {7, 8}}),
                         [](const ::testing::TestParamInfo<Ownership>& row) { return std::string(row.param.Name); });

}  // namespace
