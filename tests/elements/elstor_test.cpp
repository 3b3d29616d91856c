// Half bandwidth and records of the store operation of the element records.
#include <gtest/gtest.h>

#include <array>

#include "element_model.h"

namespace elsa::elem_test {
namespace {

struct BandCase {
    const char* name;
    std::array<int, 6> leq;
    int mhband_before;
    int mbande;
    int mhband_after;
};

// Equations 1-3 and 7-9 span 9; an element without equations gets 0 - 100000 + 1
// and leaves the band alone; a slave entry -4 stretches the band down to -4;
// the smallest entry is searched from 100000, so larger entries never lower it.
const BandCase kBandCases[] = {
    {"equations 1-3 and 7-9", {1, 2, 3, 7, 8, 9}, 0, 9, 9},
    {"all fixed", {0, 0, 0, 0, 0, 0}, 5, -99999, 5},
    {"slave entry -4", {-4, 10, 11, 0, 12, 0}, 3, 17, 17},
    {"all above 100000", {100005, 0, 100007, 100006, 0, 0}, 20, 8, 20},
};

TEST(Elstor, HalfBandwidthAndUnit2Record) {
    for (const BandCase& c : kBandCases) {
        SCOPED_TRACE(c.name);
        ElementModel model;
        Job& job = model.job;
        job.eq.mhband = c.mhband_before;

        // A 6 x 6 stiffness held with leading dimension 8: entry (i, j) = 10 i + j.
        std::array<double, 8 * 8> estif{};
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= 6; ++i) estif[static_cast<std::size_t>((i - 1) + (j - 1) * 8)] = 10.0 * i + j;
        std::array<double, 8 * 4> eload{};
        for (int col = 1; col <= 4; ++col)
            for (int i = 1; i <= 6; ++i) eload[static_cast<std::size_t>((i - 1) + (col - 1) * 8)] = 100.0 * col + i;
        const std::array<double, 6> emass{0.5, 1.5, 2.5, 3.5, 4.5, 5.5};

        const linalg::Mat<2, 6> strmat;
        const linalg::Mat<2, 4> strld;
        EXPECT_EQ(store_element(job, {c.leq, 2, linalg::ConstMatView(estif.data(), 6, 6, 8),
                                      linalg::ConstMatView(eload.data(), 6, 4, 8), emass, strmat.cview(),
                                      strld.cview()}),
                  c.mbande);
        EXPECT_EQ(job.eq.mhband, c.mhband_after);

        // Every element writes its record, with or without equations.
        io::ScratchUnit& u2 = job.unit(2);
        u2.rewind();
        int nwords = 0, ndofe = 0;
        std::array<int, 6> leq{};
        std::array<double, 51> v{};
        u2.read({nwords, ndofe, std::span<int>(leq), std::span<double>(v)});
        EXPECT_EQ(nwords, 51);  // 21 stiffness terms + 24 loads + 6 masses
        EXPECT_EQ(ndofe, 6);
        EXPECT_EQ(leq, c.leq);
        expect_values(v,
                      {11, 12, 13, 14, 15, 16, 22, 23, 24, 25, 26, 33, 34, 35, 36, 44, 45, 46, 55, 56, 66,
                       101, 102, 103, 104, 105, 106, 201, 202, 203, 204, 205, 206,
                       301, 302, 303, 304, 305, 306, 401, 402, 403, 404, 405, 406,
                       0.5, 1.5, 2.5, 3.5, 4.5, 5.5},
                      0.0, "unit 2 record");
        EXPECT_EQ(u2.next_length(), -1);
        // and its stress record on unit 1.
        io::ScratchUnit& u1 = job.unit(1);
        u1.rewind();
        const StressRecord s = read_stress(u1);
        EXPECT_EQ(s.ndofe, 6);
        EXPECT_EQ(s.nstr, 2);
        EXPECT_EQ(u1.next_length(), -1);
    }
}

TEST(Elstor, DataCheckWritesOnlyTheShortRecord) {
    ElementModel model;
    Job& job = model.job;
    job.ctl.modex = 1;
    const std::array<int, 6> leq{1, 2, 3, 7, 8, 9};
    EXPECT_EQ(store_element(job, {leq, 2, {}, {}, {}, {}, {}}), 9);
    EXPECT_EQ(job.eq.mhband, 9);
    EXPECT_EQ(job.unit(2).data_end(), 0);

    io::ScratchUnit& u1 = job.unit(1);
    u1.rewind();
    EXPECT_EQ(u1.next_length(), static_cast<std::int64_t>(8 * sizeof(int)));
    int ndofe = 0, nstr = 0;
    std::array<int, 6> back{};
    u1.read({ndofe, nstr, std::span<int>(back)});
    EXPECT_EQ(ndofe, 6);
    EXPECT_EQ(nstr, 2);
    EXPECT_EQ(back, leq);
}

}  // namespace
}  // namespace elsa::elem_test
