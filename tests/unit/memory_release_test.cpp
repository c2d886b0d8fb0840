#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/FrameStats.h"
#include "app/MemoryRelease.h"

namespace {

// Keeps the compiler from leaving out allocations whose contents are never read.
volatile char Sink = 0;

double ResidentMb() { return static_cast<double>(ReadMemoryStatus().ResidentKb) / 1024.0; }

// 200 MB of small blocks freed below a block still in use: the allocator
// keeps the freed pages (it only shrinks the heap from its top) until
// ReturnFreedMemory hands them back.
TEST(ReturnFreedMemory, HandsFreedHeapPagesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer has its own allocator";
#endif
    constexpr size_t blocks = 50000, blockSize = 4000;
    std::vector<char*> freed(blocks);
    for (char*& block : freed) {
        block = static_cast<char*>(std::malloc(blockSize));
        for (size_t i = 0; i < blockSize; i += 512) block[i] = 1;  // touch every page
    }
    const double allocated = ResidentMb();
    char* pin = static_cast<char*>(std::malloc(64));  // above them, so the heap cannot shrink from its top
    for (char* block : freed) {
        Sink = Sink + block[blockSize / 2];
        std::free(block);
    }
    const double held = ResidentMb();
    ReturnFreedMemory();
    const double returned = ResidentMb();
    std::free(pin);
    ASSERT_GT(allocated, 150.0) << "the blocks were allocated";
    EXPECT_GT(held - returned, 150.0) << "resident MB after allocating, after freeing, after returning: " << allocated
                                      << ", " << held << ", " << returned;
}

}  // namespace
