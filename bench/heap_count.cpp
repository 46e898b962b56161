/*
 * Replaces the global operator new and delete so that heap use in the process can be measured.
 * Both throwing and nothrow forms of new end in allocate or allocateAligned, which take memory
 * from the C heap and pass it to note, while the forms of delete end in release. A running total
 * of live bytes is kept for every thread, but allocations and their call stacks are counted only
 * on a thread that called startCounting and is outside a HarnessScope. Call resetCounted before a
 * measurement and read the totals after it.
 */
#include "bench/heap_count.h"

#include <execinfo.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace heapcount {
namespace {

thread_local bool countingHere = false;
// A depth and not a flag, so that leaving an inner HarnessScope does not resume counting inside an
// outer one.
thread_local int harnessDepth = 0;
thread_local bool recordingSite = false;

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> bytesAsked{0};
std::atomic<std::int64_t> live{0};

char whereNow[96] = "start";
Site sites[kSitesKept];
int siteCount = 0;

void note(void* block, std::size_t size) {
    // The usable size is added, not the size asked for, because forget can look up the same figure
    // from the pointer alone. It comes before the early return so that uncounted blocks balance
    // too when they are freed.
    live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    if (!countingHere || harnessDepth > 0 || recordingSite) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytesAsked.fetch_add(size, std::memory_order_relaxed);
    if (siteCount < kSitesKept) {
        // backtrace() may itself allocate on its first call; that is not
        // the game's allocation either.
        recordingSite = true;
        Site& kept = sites[siteCount++];
        kept.bytes = size;
        // Copied, since setWhere overwrites whereNow as the game moves on.
        std::memcpy(kept.where, whereNow, sizeof kept.where);
        kept.frameCount = backtrace(kept.frames, kSiteFrames);
        recordingSite = false;
    }
}

void forget(void* block) {
    if (block == nullptr) return;
    // The size has to be read while the block is still allocated, so release calls this before
    // free.
    live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    // operator new must return a distinct non-null pointer even for zero bytes, while malloc(0)
    // may return null.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    note(block, size);
    return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as C11 asks of aligned_alloc: 20 bytes at
    // alignment 16 become (20 + 15) / 16 * 16 = 32. Zero stays zero and is replaced by one full
    // alignment below. note still gets the 20.
    const std::size_t rounded = (size + align - 1) / align * align;
    void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (block == nullptr) throw std::bad_alloc();
    note(block, size);
    return block;
}

void release(void* block) {
    forget(block);
    std::free(block);
}

}  // namespace

void startCounting() {
    countingHere = true;
}
void stopCounting() {
    countingHere = false;
}
bool counting() {
    return countingHere;
}

std::uint64_t countedAllocations() {
    return allocations.load();
}
std::uint64_t countedBytes() {
    return bytesAsked.load();
}

// The live total is left alone, because blocks counted in it may still be freed later.
void resetCounted() {
    allocations.store(0);
    bytesAsked.store(0);
    siteCount = 0;
}

std::int64_t liveBytes() {
    return live.load();
}

HarnessScope::HarnessScope() {
    ++harnessDepth;
}
HarnessScope::~HarnessScope() {
    --harnessDepth;
}

void setWhere(const char* text) {
    std::strncpy(whereNow, text, sizeof whereNow - 1);
    // strncpy adds no terminator when the text fills the 95 bytes it may write; longer text is cut
    // there.
    whereNow[sizeof whereNow - 1] = '\0';
}

int sitesKept() {
    return siteCount;
}
// The index is not checked: it must be from 0 to sitesKept() - 1.
const Site& site(int index) {
    return sites[index];
}

void writeSites(int fd) {
    for (int i = 0; i < siteCount; ++i) {
        char heading[160];
        const int length =
            std::snprintf(heading, sizeof heading, "allocation %d: %zu bytes, while: %s\n", i + 1,
                          sites[i].bytes, sites[i].where);
        if (length > 0) {
            ssize_t ignored = write(fd, heading, static_cast<std::size_t>(length));
            (void)ignored;
        }
        // Writes straight to the descriptor, without the malloc that backtrace_symbols would need
        // for its result.
        backtrace_symbols_fd(sites[i].frames, sites[i].frameCount, fd);
    }
}

}  // namespace heapcount

// The replacements: every form of operator new and delete.

void* operator new(std::size_t size) {
    return heapcount::allocate(size);
}
void* operator new[](std::size_t size) {
    return heapcount::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return heapcount::allocate(size);
    } catch (...) {
        // An exception leaving a noexcept function would end the program, so bad_alloc becomes the
        // null pointer that nothrow callers test for.
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return heapcount::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return heapcount::allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return heapcount::allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return heapcount::allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return heapcount::allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    heapcount::release(block);
}
void operator delete[](void* block) noexcept {
    heapcount::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    heapcount::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    heapcount::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    heapcount::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    heapcount::release(block);
}
// The alignment can be ignored, since free takes blocks from aligned_alloc and malloc alike.
void operator delete(void* block, std::align_val_t) noexcept {
    heapcount::release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    heapcount::release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    heapcount::release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    heapcount::release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    heapcount::release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    heapcount::release(block);
}
