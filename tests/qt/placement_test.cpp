// The window's placement without a window manager: how it reads the frame
// an X11 window manager announces, and when its course ends.
#include "FormPlacement.h"
#include "X11FrameExtents.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using Placement::Happening;
using Placement::Next;
using Placement::Phase;
using Placement::Seen;

// _NET_FRAME_EXTENTS lists left, right, top, bottom; QMargins takes left,
// top, right, bottom. Four different sides catch any two of them swapped.
TEST(FrameExtents, TheFourSidesAreReadInTheWindowManagersOrder)
{
    const std::array<std::uint32_t, 4> leftRightTopBottom{1, 2, 30, 4};
    // Taking the values in the order of QMargins would give a top of 2 and a right of 30, so the
    // checks below would fail.
    const std::optional<QMargins> frame = FrameFromExtents(leftRightTopBottom);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->left(), 1);
    EXPECT_EQ(frame->right(), 2);
    EXPECT_EQ(frame->top(), 30);
    EXPECT_EQ(frame->bottom(), 4);
}

TEST(FrameExtents, AnythingButFourSidesOfAScreensSizeIsNoFrame)
{
    // Here frame says whether a value comes back at all. Four zeros are a valid frame without
    // borders and must stay distinct from having no answer.
    struct Case {
        const char *what;
        std::vector<std::uint32_t> values;
        bool frame;
    };
    // The limit for a side is 10000, inclusive. The values are unsigned, so 0xffffffff would turn
    // into -1 if it were converted to int before the range check.
    const Case cases[] = {
        {"no frame at all", {0, 0, 0, 0}, true},
        {"the largest side taken", {10000, 10000, 10000, 10000}, true},
        {"a side beyond any screen", {0, 0, 10001, 0}, false},
        {"a side that is negative as an int", {0xffffffffu, 0, 0, 0}, false},
        {"the last side beyond any screen", {4, 4, 24, 10001}, false},
        {"three sides", {4, 4, 24}, false},
        {"five sides", {4, 4, 24, 4, 4}, false},
        {"nothing", {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameFromExtents(c.values).has_value(), c.frame) << c.what;
}

TEST(FrameExtents, AFrameIsSaneUpToTwoHundredPixelsASide)
{
    // Both ends of the range count as sane, 0 as well as 200. This is stricter than the reader of
    // the extents, which takes up to 10000, so a frame can be read successfully and still be
    // refused for placement.
    EXPECT_TRUE(Placement::SaneFrame(QMarginsF()));
    EXPECT_TRUE(Placement::SaneFrame(QMarginsF(200, 200, 200, 200)));
    for (const QMarginsF &broken :
         {QMarginsF(-1, 0, 0, 0), QMarginsF(0, -0.5, 0, 0), QMarginsF(0, 0, 200.5, 0), QMarginsF(0, 0, 0, 201)})
        EXPECT_FALSE(Placement::SaneFrame(broken))
            << broken.left() << ' ' << broken.top() << ' ' << broken.right() << ' ' << broken.bottom();
}

// What the placement knows of the frame at each step of a course, and how
// often it asked.
struct FrameSource {
    // An empty optional means that nothing is known yet, whereas margins of zero are a known frame
    // without borders. The two lead to different steps.
    std::optional<QMarginsF> known;
    int asked = 0;
    std::optional<QMarginsF> operator()()
    {
        // Counting changes the object, so it has to be passed by reference for the count to be
        // seen afterwards.
        ++asked;
        return known;
    }
};

// The order is left, top, right, bottom. All sides lie within the sane range, so this frame is
// accepted as soon as it is asked for.
const QMarginsF Openbox(1, 22, 1, 4);

TEST(PlacementCourse, EachHappeningInEachPhase)
{
    // In the rows, the first flag after a happening tells whether the window is in its normal
    // state, and the second whether the new size is the one that was asked for. Only the very
    // first row expects start to be true.
    struct Case {
        const char *what;
        Phase now;
        Seen seen;
        std::optional<QMarginsF> frame;
        Phase next;
        bool start;
        bool placed;
    };
    // A bottom of -3000 is not a sane frame and keeps the course waiting, while a frame of zeros
    // ends it with a placement. A resize by someone else, or maximising, ends it without one.
    const Case cases[] = {
        {"shown: it starts", Phase::Hidden, {Happening::Shown}, Openbox, Phase::AwaitingFrame, true, false},
        {"shown again while waiting",
         Phase::AwaitingFrame,
         {Happening::Shown},
         Openbox,
         Phase::AwaitingFrame,
         false,
         false},
        {"the frame told: placed and done",
         Phase::AwaitingFrame,
         {Happening::FrameMayBeKnown},
         Openbox,
         Phase::Done,
         false,
         true},
        {"no frame at all told: placed and done",
         Phase::AwaitingFrame,
         {Happening::FrameMayBeKnown},
         QMarginsF(),
         Phase::Done,
         false,
         true},
        {"nothing known yet: it waits on",
         Phase::AwaitingFrame,
         {Happening::FrameMayBeKnown},
         std::nullopt,
         Phase::AwaitingFrame,
         false,
         false},
        {"a frame half applied: it waits on",
         Phase::AwaitingFrame,
         {Happening::FrameMayBeKnown},
         QMarginsF(0, 0, 0, -3000),
         Phase::AwaitingFrame,
         false,
         false},
        {"resized as asked, frame known: placed and done",
         Phase::AwaitingFrame,
         {Happening::Resized, true, true},
         Openbox,
         Phase::Done,
         false,
         true},
        {"resized as asked, no frame yet",
         Phase::AwaitingFrame,
         {Happening::Resized, true, true},
         std::nullopt,
         Phase::AwaitingFrame,
         false,
         false},
        {"resized by someone else: theirs",
         Phase::AwaitingFrame,
         {Happening::Resized, true, false},
         Openbox,
         Phase::Done,
         false,
         false},
        {"maximised: theirs",
         Phase::AwaitingFrame,
         {Happening::StateChanged, false},
         Openbox,
         Phase::Done,
         false,
         false},
        {"back to normal while waiting",
         Phase::AwaitingFrame,
         {Happening::StateChanged, true},
         Openbox,
         Phase::AwaitingFrame,
         false,
         false},
        {"maximised before it was shown",
         Phase::Hidden,
         {Happening::StateChanged, false},
         Openbox,
         Phase::Done,
         false,
         false},
        {"framed before it was shown",
         Phase::Hidden,
         {Happening::FrameMayBeKnown},
         Openbox,
         Phase::Hidden,
         false,
         false},
        {"done: shown again", Phase::Done, {Happening::Shown}, Openbox, Phase::Done, false, false},
        {"done: a frame told again", Phase::Done, {Happening::FrameMayBeKnown}, Openbox, Phase::Done, false, false},
        {"done: resized by someone",
         Phase::Done,
         {Happening::Resized, true, false},
         Openbox,
         Phase::Done,
         false,
         false},
    };
    for (const Case &c : cases) {
        FrameSource frame{c.frame};
        // std::ref hands over this very object. A copy would do the counting instead, and the
        // check on asked below would pass whatever happened.
        const Placement::Step step = Next(c.now, c.seen, std::ref(frame));
        EXPECT_EQ(step.next, c.next) << c.what;
        EXPECT_EQ(step.start, c.start) << c.what;
        EXPECT_EQ(step.placeAt.has_value(), c.placed) << c.what;
        // The expectation above does not stop the test, so a missing placement has to be caught
        // before the value is read. The rows marked as placed all carry a frame, which makes
        // reading c.frame valid too.
        if (c.placed && step.placeAt) {
            EXPECT_EQ(*step.placeAt, *c.frame) << c.what;
        }
        // Reading the frame is a round trip to the X server: only while waiting for it.
        if (c.now != Phase::AwaitingFrame) {
            // This covers the rows that start hidden and those that are already done; in both, the
            // phase alone must decide the step.
            EXPECT_EQ(frame.asked, 0) << c.what;
        }
    }
}

// Whole courses as window managers run them: each ends placed, within the
// frame it was given, and nothing after the end changes it.
TEST(PlacementCourse, EveryWindowManagersCourseEnds)
{
    // A moment pairs what happens with what can be known of the frame at that time, so a frame may
    // turn up later than the event that asks for it.
    struct Moment {
        Seen seen;
        std::optional<QMarginsF> frame;  // what is known of the frame from this moment on
    };
    struct Course {
        const char *what;
        std::vector<Moment> moments;
        QMarginsF placedIn;
    };
    // In the first course the fourth moment places the window, and two more follow: the same frame
    // told again and a resize by someone else. Neither may place it a second time. The 5000 in the
    // second course is beyond the sane limit of 200, so the course waits for the next report.
    const Course courses[] = {
        {"X11: mapped, resized as asked, moved into its frame, then the frame told",
         {{{Happening::Shown}, std::nullopt},
          {{Happening::Resized, true, true}, std::nullopt},
          {{Happening::FrameMayBeKnown}, std::nullopt},
          {{Happening::FrameMayBeKnown}, Openbox},
          {{Happening::FrameMayBeKnown}, Openbox},
          {{Happening::Resized, true, false}, Openbox}},
         Openbox},
        {"X11: the frame told while still half applied, then whole",
         {{{Happening::Shown}, std::nullopt},
          {{Happening::FrameMayBeKnown}, QMarginsF(0, 0, 0, 5000)},
          {{Happening::FrameMayBeKnown}, Openbox}},
         Openbox},
        {"X11 without decorations: a frame of nothing told",
         {{{Happening::Shown}, std::nullopt}, {{Happening::FrameMayBeKnown}, QMarginsF()}},
         QMarginsF()},
        {"Wayland: the decorations known at the first expose",
         {{{Happening::Shown}, std::nullopt},
          {{Happening::Resized, true, true}, std::nullopt},
          {{Happening::FrameMayBeKnown}, QMarginsF(5, 37, 5, 5)}},
         QMarginsF(5, 37, 5, 5)},
    };
    for (const Course &course : courses) {
        // The phase is the only state carried from one moment to the next; each step's result is
        // the input of the following one.
        Phase phase = Phase::Hidden;
        std::optional<QMarginsF> placedIn;
        int placements = 0;
        for (const Moment &moment : course.moments) {
            FrameSource frame{moment.frame};
            const Placement::Step step = Next(phase, moment.seen, std::ref(frame));
            if (step.placeAt) {
                // A second placement would overwrite the first, so the margins mean something only
                // together with the count of exactly one checked below.
                placedIn = step.placeAt;
                ++placements;
            }
            phase = step.next;
        }
        EXPECT_EQ(phase, Phase::Done) << course.what;
        EXPECT_EQ(placements, 1) << course.what;
        // The expected margins are wrapped in an optional, so a course that never placed the
        // window compares unequal instead of reading an empty value.
        EXPECT_EQ(placedIn, std::optional(course.placedIn)) << course.what;
    }
}

}  // namespace
