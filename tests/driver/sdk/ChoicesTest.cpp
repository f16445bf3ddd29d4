#include <gtest/gtest.h>

#include <climits>

#include "sdk/Choices.h"
#include "sdk/Errors.h"

using namespace sdk;

TEST(RangeChoice, CountsItsItemsAndAnswersTheSpecialOnes) {
    SDKChoiceRangeC byFour(0, 100, 4, 0);
    EXPECT_EQ(byFour.GetCount(), 26);
    EXPECT_EQ(byFour.GetLong(kItemLast), 100);
    EXPECT_EQ(byFour.GetLong(kItemStep), 4);
    EXPECT_EQ(byFour.GetLong(-1), 0);

    SDKChoiceRangeC byThree(10, 20, 3, 10);
    EXPECT_EQ(byThree.GetCount(), 4);
    EXPECT_EQ(byThree.GetLong(kItemLast), 19);

    SDKChoiceRangeC spread(0, 1, 0, 0);
    EXPECT_EQ(spread.GetCount(), 1201);
    EXPECT_EQ(spread.GetRational(600), SDKRatC(1, 2));
    EXPECT_EQ(spread.GetRational(kItemLast), SDKRatC(1));
    EXPECT_EQ(spread.GetLong(kItemStep), 0);
}

TEST(RangeChoice, SaturatesACountThatDoesNotFit) {
    SDKChoiceRangeC all(0, INT_MAX, 1, 0);
    EXPECT_EQ(all.GetCount(), INT_MAX);
    EXPECT_EQ(all.GetLong(kItemLast), INT_MAX);
}

TEST(ListChoice, RefusesTheStepAndItemsOutsideIt) {
    const SDKLongC items[] = {1, 2, 4};
    SDKChoiceListLongC list(items, 2);
    EXPECT_EQ(list.GetLong(kItemLast), 4);
    EXPECT_EQ(list.GetLongDefault(7), 2);
    for (int item : {int{kItemStep}, -3, 3, 100, -4}) {
        SCOPED_TRACE(item);
        EXPECT_THROW(list.GetLong(item), int);
    }
    EXPECT_THROW(list.GetAscii(0), int);
}

TEST(ListChoice, FindsTextItemsExactly) {
    const SDKAsciiChoiceItemC items[] = {{"Letter", 1, 10}, {"A4", 2, 20}};
    SDKChoiceListAsciiC list(items, items[0]);
    std::int32_t extra = -1;
    EXPECT_EQ(list.FindAscii("A4", &extra), 2);
    EXPECT_EQ(extra, 20);
    EXPECT_EQ(list.FindAscii("a4", &extra), 0);
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(list.GetAsciiLen(0), 6);
    EXPECT_EQ(list.GetLengthDefault(), 7);
    EXPECT_THROW(list.GetAsciiLen(2), int);
}

TEST(ListChoice, OwnsAComputedList) {
    std::vector<SDKLongC> computed = {100, 200, 300};
    SDKChoiceListLongC list(std::move(computed), 200);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetLong(kItemLast), 300);
}

TEST(OneValueChoice, AnswersItsValueAndNothingElse) {
    SDKChoiceOneAsciiC one("n/a");
    EXPECT_EQ(one.GetAscii(5), "n/a");
    EXPECT_EQ(one.GetFlags(), kChoiceList);
    EXPECT_THROW(one.GetAsciiLen(0), int);
}
