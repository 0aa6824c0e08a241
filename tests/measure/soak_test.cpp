// Soak: a long Repeat run on the virtual clock with four traces and four output files. Memory
// must stay flat from block 1000 to the end, every file must hold every block, and no file may
// be left open. 10000 blocks (2000 in the sanitizer build); K7720_SOAK_BLOCKS sets another
// count (1000 at least).
#include <malloc.h>

#include <set>

#include "run_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed blocks in quarantine, so only its live heap tells a leak there.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
constexpr long default_blocks = 2000;
long heap_kb() {
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
constexpr long default_blocks = 10000;
long heap_kb() {
    return static_cast<long>((mallinfo2().uordblks + mallinfo2().hblkhd) / 1024);
}
#endif

namespace {

// What each open descriptor refers to, but Qt's own event descriptors, which come and go.
std::multiset<std::string> open_files() {
    std::multiset<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!target.starts_with("anon_inode:") && target.find("/proc/") == std::string::npos)
            out.insert(target);
    }
    return out;
}

class SoakTest : public RunTest {};

TEST_F(SoakTest, RepeatRunKeepsMemoryFlatWritesEveryBlockAndLeavesNoFileOpen) {
    const char* env = std::getenv("K7720_SOAK_BLOCKS");
    const long blocks = env ? std::max(1000L, std::atol(env)) : default_blocks;
    main().Form_Load();
    sim::use_virtual_clock();
    global::blocksize = 64;
    global::single_block = global::flag_false;
    for (int t = 0; t < 4; ++t) {
        global::trace_channel[t] = t + 1;
        global::trace_file[t] = file("trace" + std::to_string(t + 1) + ".txt");
    }
    const auto files_before = open_files();
    click(main().GoBtn);
    long read = 0, heap_1000 = 0;
    for (long ticks = 0; read < blocks && ticks < 2 * blocks; ++ticks) {
        sim::clear_call_log();  // the test's record, not the panel's: keep it short
        tick(64.0 / 51200.0);
        read += count("readFloat64Data") > 0;
        if (read == 1000 && heap_1000 == 0) {
            heap_1000 = heap_kb();
            EXPECT_EQ(open_files(), files_before);
        }
    }
    ASSERT_EQ(read, blocks);
    // Flat: a leak of even a few hundred bytes a block would show as megabytes here.
    EXPECT_LT(heap_kb() - heap_1000, 512) << heap_1000 << " kB at block 1000";
    click(main().GoBtn);
    EXPECT_EQ(open_files(), files_before);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(lines_in(global::trace_file[t]), static_cast<size_t>(blocks) * 65) << t;
    EXPECT_TRUE(messages.empty());
}

}  // namespace
