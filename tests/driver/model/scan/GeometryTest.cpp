// Quarter turns, rationals cut to 16-bit terms and the image class: plain arithmetic.

#include <gtest/gtest.h>

#include "model/ScanRecords.h"
#include "model/SDKDriverC.h"
#include "model/TagPointerList.h"

namespace {

TEST(Rotation, PointsTurnWithinThePage) {
    const SIZE page{100, 200};
    const struct {
        int degrees;
        POINT expected;
    } cases[] = {{0, {10, 20}}, {90, {180, 10}}, {180, {90, 180}}, {270, {20, 90}}};
    for (const auto& c : cases) {
        POINT p{10, 20};
        model::RotatePoint(&page, &p, c.degrees);
        EXPECT_EQ(p.x, c.expected.x) << c.degrees;
        EXPECT_EQ(p.y, c.expected.y) << c.degrees;
    }
}

TEST(Rotation, RectanglesComeBackOrdered) {
    const SIZE page{100, 200};
    RECT r{10, 20, 30, 60};
    model::RotateRect(&page, &r, 90);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 180);
    EXPECT_EQ(r.bottom, 30);
    RECT back{10, 20, 30, 60};
    model::RotateRectBetween(&page, &back, 4, 1);  // 270 to 0 is a quarter turn
    EXPECT_EQ(back.left, 140);
}

TEST(Rotation, UnknownOrientationCodesCountAsUpright) {
    EXPECT_EQ(model::OrientationToDegrees(7), 0);
    EXPECT_EQ(model::RotationBetween(1, 7), 0);
    EXPECT_EQ(model::RotationBetween(3, 2), 270);
}

TEST(Rotation, RationalCornersAreOrderedByValue) {
    const model::RationalSize page{sdk::SDKRatC(17, 2), sdk::SDKRatC(11)};
    model::RationalRect r{sdk::SDKRatC(1), sdk::SDKRatC(2), sdk::SDKRatC(3), sdk::SDKRatC(4)};
    model::RotateRationalRect(&page, &r, 180);
    EXPECT_EQ(r.left, sdk::SDKRatC(11, 2));
    EXPECT_EQ(r.top, sdk::SDKRatC(7));
    EXPECT_EQ(r.right, sdk::SDKRatC(15, 2));
    EXPECT_EQ(r.bottom, sdk::SDKRatC(9));
}

TEST(Rational16, KeepsValuesOnTheTwelveThousandthGrid) {
    EXPECT_EQ(model::LimitRational16(1, 3), sdk::SDKRatC(1, 3));
    EXPECT_EQ(model::LimitRational16(17, 1), sdk::SDKRatC(17, 1));
    sdk::SDKRatC out;
    model::RationalTo16(&out, sdk::SDKRatC(30001, 10000));
    EXPECT_EQ(out, sdk::SDKRatC(3, 1));
    EXPECT_EQ(model::LimitRational16(0, 7).Numerator(), 0);
}

TEST(Rational16, PointsAndRectanglesAreStoredReducedAndANullOutputIsRefused) {
    model::RationalPoint p;
    EXPECT_EQ(model::SetRatPoint(&p, sdk::SDKRatC(2, 4), sdk::SDKRatC(6, 3)), 1);
    EXPECT_EQ(p.x.Denominator(), 2);
    EXPECT_EQ(p.y, sdk::SDKRatC(2));
    model::RationalRect r;
    EXPECT_EQ(model::SetRatRect(&r, sdk::SDKRatC(1), sdk::SDKRatC(2), sdk::SDKRatC(9, 3),
                                sdk::SDKRatC(8, 2)),
              1);
    EXPECT_EQ(r.right.Numerator(), 3);
    EXPECT_EQ(r.bottom, sdk::SDKRatC(4));
    EXPECT_EQ(model::SetRatPoint(nullptr, sdk::SDKRatC(1), sdk::SDKRatC(1)), 0);
    EXPECT_EQ(model::SetRatRect(nullptr, sdk::SDKRatC(1), sdk::SDKRatC(1), sdk::SDKRatC(1),
                                sdk::SDKRatC(1)),
              0);
}

TEST(Rational16, TermsFitSixteenBits) {
    const sdk::SDKRatC r = model::LimitRational16(123457, 1000);
    EXPECT_LE(r.Numerator(), 32767);
    EXPECT_LE(r.Denominator(), 32767);
    EXPECT_NEAR(r.ToDouble(), 123.457, 0.01);
}

TEST(BlankThreshold, FollowsTheLevelInTwoSlopes) {
    const struct {
        int level, expected;
    } cases[] = {{0, 0}, {1, 25}, {49, 1225}, {50, 1250}, {51, 2026}, {100, 40087}};
    for (const auto& c : cases)
        EXPECT_EQ(model::SDKDriverC::BlankThreshold(c.level, 40087), c.expected) << c.level;
}

TEST(TagPointerList, LinksFindsAndRemoves) {
    model::TagPointerList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Find(nullptr, 0), -1);
    int a = 0, b = 0, c = 0;
    auto* ta = reinterpret_cast<sdk::SDKTagBaseC*>(&a);
    auto* tb = reinterpret_cast<sdk::SDKTagBaseC*>(&b);
    auto* tc = reinterpret_cast<sdk::SDKTagBaseC*>(&c);
    list.AddTail(ta), list.AddTail(tb), list.AddTail(tc);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(tb, 0), 1);
    EXPECT_EQ(list.Find(ta, 1), -1);  // counting starts behind the first node
    list.RemoveNode(list.GetHead()->next);
    EXPECT_EQ(list.Find(tc, 0), 1);
    EXPECT_EQ(list.GetHead()->next, list.GetTail());
    EXPECT_EQ(list.GetTail()->previous, list.GetHead());
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHead(), nullptr);
}

}  // namespace
