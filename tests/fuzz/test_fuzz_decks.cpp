// Replays the fuzzer's seed decks and every deck it kept as a regression: each
// must end in an ordinary way (status 0, 1 or 2, an orderly stop of the
// analysis (5), a problem switched to data check by a data error (6), or a
// numbered stop of an element routine) within the time limit, with no sanitizer report when the
// program is the sanitizer build. A seed must run to its normal end (status
// 0), so that it keeps exercising the analysis it stands for; only the seeds
// named error_* stand for a deck error of their own and end with status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> decks_in(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dat") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FuzzDecks, SeedsAndRegressionsEndInAnOrdinaryWay) {
    const fs::path root = ELSA_SOURCE_DIR;
    std::vector<fs::path> decks = decks_in(root / "tests/fuzz/seeds");
    const std::size_t nseeds = decks.size();
    const auto kept = decks_in(root / "tests/fuzz/regressions");
    ASSERT_FALSE(decks.empty()) << "no seed decks";
    decks.insert(decks.end(), kept.begin(), kept.end());
    for (std::size_t i = 0; i < decks.size(); ++i) {
        const fs::path& deck = decks[i];
        SCOPED_TRACE(deck.filename().string());
        elsa::test::TempDir dir;
        fs::copy_file(deck, dir / "deck.dat");
        const std::string cmd = "cd '" + dir.str() + "' && timeout 300 '" + std::string(ELSA_BINARY) +
                                "' deck.dat report.out > console.txt 2>&1";
        const int rc = std::system(cmd.c_str());
        const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        const std::string console = elsa::test::read_file(dir / "console.txt");
        if (i < nseeds) {
            const bool error_seed = deck.filename().string().rfind("error_", 0) == 0;
            EXPECT_EQ(status, error_seed ? 2 : 0) << console;
        } else {
            const bool numbered_stop = status != 3 && console.find("Return code ") != std::string::npos;
            const bool ordinary = status == 0 || status == 1 || status == 2 || status == 5 || status == 6;
            EXPECT_TRUE(ordinary || numbered_stop) << "status " << status << "\n" << console;
        }
        EXPECT_EQ(console.find("Sanitizer"), std::string::npos) << console;
        EXPECT_EQ(console.find("runtime error:"), std::string::npos) << console;
    }
}

}  // namespace
