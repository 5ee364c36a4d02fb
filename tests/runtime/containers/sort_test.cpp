/*
 * Checks vorn_qsort against std::sort, against an input built to make it slow, and against
 * comparisons that give no consistent order. The sorting tests go through one wrapper that turns a
 * typed comparison into the callback and context pointer which the C function takes. Random data
 * comes from a fixed seed, so a failure repeats.
 */
#include "runtime/containers/sort.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>

#include "support/fixture.h"

namespace {

template <class T, class Compare>
void sort(std::vector<T>& elements, Compare compare) {
    // Captures nothing, so it converts to a plain function pointer; compare, with any state it
    // has, travels through context.
    const auto call = [](const void* a, const void* b, void* context) -> int32_t {
        return (*static_cast<Compare*>(context))(*static_cast<const T*>(a), *static_cast<const T*>(b));
    };
    ASSERT_OK(vorn_qsort(elements.data(), elements.size(), sizeof(T), call, &compare));
}

TEST(Sort, OrdersElementsOfAnOddSize) {
    using Element = std::array<uint8_t, 11>;
    std::mt19937 random(1);
    // Steps by one up to 8, then by about an eighth more: 8, 10, 12, 14.
    for (size_t count = 1; count < 3000; count += 1 + count / 8) {
        for (const uint32_t distinct : {1, 2, 256}) {
            std::vector<Element> elements(count);
            for (Element& element : elements) std::ranges::generate(element, [&] { return random() % distinct; });
            auto expected = elements;
            std::sort(expected.begin(), expected.end());
            sort(elements, [](const Element& a, const Element& b) { return (a > b) - (a < b); });
            ASSERT_EQ(elements, expected);
        }
    }
}

// The comparison settles an element's value only when it must, and so that each pivot is among the smallest.
TEST(Sort, StaysFastOnTheWorstInput) {
    // An unsettled value is above all settled ones, which run from 0 to at most 19999.
    constexpr int count = 20000, unsettled = count;
    std::vector<int> elements(count), values(count, unsettled);
    std::iota(elements.begin(), elements.end(), 0);
    int settled = 0, pivot = 0, comparisons = 0;
    sort(elements, [&](int a, int b) {
        ++comparisons;
        // If the first call compares 5 with 9, 9 gets value 0 and 5 becomes the suspected pivot.
        // If 5 then meets 7, it gets value 1, so it too ends up near the bottom and splits off
        // almost nothing.
        if (values[a] == unsettled && values[b] == unsettled) values[a == pivot ? a : b] = settled++;
        if (values[a] == unsettled || values[b] == unsettled) pivot = values[a] == unsettled ? a : b;
        return values[a] - values[b];
    });
    // The limit is 2,000,000; quadratic work would take about 200,000,000.
    EXPECT_LT(comparisons, 100 * count);
    EXPECT_TRUE(std::ranges::is_sorted(elements, {}, [&](int element) { return values[element]; }));
}

TEST(Sort, ComparisonThatContradictsItselfLosesNoElement) {
    std::mt19937 random(1);
    const std::function<int()> answers[] = {[] { return -1; }, [] { return 1; }, [&] { return int(random() % 3) - 1; }};
    for (const auto& answer : answers) {
        std::vector<int> elements(500);
        std::iota(elements.begin(), elements.end(), 0);
        const auto before = elements;
        sort(elements, [&](const int& a, const int& b) {
            // The elements come by reference, so their addresses show whether the sort compares
            // inside the array or has run past its ends.
            EXPECT_TRUE(std::min(&a, &b) >= &elements.front() && std::max(&a, &b) <= &elements.back());
            return answer();
        });
        EXPECT_TRUE(std::ranges::is_permutation(elements, before));
    }
}

TEST(Sort, NeedsAnArrayAndAComparison) {
    const auto equal = [](const void*, const void*, void*) { return 0; };
    int element = 0;
    // A null array is refused even for no elements, a null comparison even for one.
    EXPECT_RESULT(vorn_qsort(nullptr, 0, sizeof element, equal, nullptr), 0x900F0001);
    EXPECT_RESULT(vorn_qsort(&element, 1, sizeof element, nullptr, nullptr), 0x900F0001);
    EXPECT_OK(vorn_qsort(&element, 0, sizeof element, equal, nullptr));
}

}  // namespace
