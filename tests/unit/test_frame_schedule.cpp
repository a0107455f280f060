// The Wayland window's two buffers: a frame only into a released buffer and
// only after the last frame's callback, each buffer brought up to the image
// by the rows it missed, damage limited to the rows presented.
#include <gtest/gtest.h>

#include "platform/wayland/frame_schedule.h"

namespace dovorez::wayland {
namespace {

using Frame = FrameSchedule::Frame;

void ExpectFrame(const std::optional<Frame>& f, int buffer, RowSpan copy, RowSpan damage) {
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->buffer, buffer);
  EXPECT_EQ(f->copy, copy);
  EXPECT_EQ(f->damage, damage);
}

TEST(FrameSchedule, TheFirstFrameCopiesAndDamagesWhatWasShown) {
  FrameSchedule s;
  s.Reset(100);
  EXPECT_FALSE(s.Take()) << "nothing presented, nothing to send";
  s.Present(0, 100);
  ExpectFrame(s.Take(), 0, {0, 100}, {0, 100});
  EXPECT_TRUE(s.held(0));
  EXPECT_TRUE(s.awaitingFrame());
}

TEST(FrameSchedule, NoFrameBeforeTheLastOnesCallbackAndTheRowsAddUp) {
  FrameSchedule s;
  s.Reset(100);
  s.Present(0, 100);
  ASSERT_TRUE(s.Take());
  s.Present(10, 5);
  s.Present(40, 10);
  EXPECT_FALSE(s.Take()) << "the frame callback has not come";
  s.FrameDone();
  // Buffer 1 is new: all of it is copied; only the rows presented are damaged.
  ExpectFrame(s.Take(), 1, {0, 100}, {10, 50});
}

TEST(FrameSchedule, OnlyAReleasedBufferIsWrittenAndItCatchesUpWithWhatItMissed) {
  FrameSchedule s;
  s.Reset(100);
  s.Present(0, 100);
  ASSERT_TRUE(s.Take());  // buffer 0
  s.FrameDone();
  s.Present(20, 10);
  ExpectFrame(s.Take(), 1, {0, 100}, {20, 30});
  s.FrameDone();
  s.Present(60, 10);
  EXPECT_FALSE(s.Take()) << "both buffers are held";
  s.Released(0);
  // Buffer 0 missed rows 20-30 (buffer 1's frame) and takes 60-70 now.
  ExpectFrame(s.Take(), 0, {20, 70}, {60, 70});
  s.FrameDone();
  s.Released(1);
  s.Present(5, 1);
  ExpectFrame(s.Take(), 1, {5, 70}, {5, 6});
}

TEST(FrameSchedule, ABufferThatCameBackUnchangedCopiesOnlyTheNewRows) {
  FrameSchedule s;
  s.Reset(50);
  s.Present(0, 50);
  ASSERT_TRUE(s.Take());
  s.FrameDone();
  s.Released(0);
  s.Present(30, 5);
  ExpectFrame(s.Take(), 0, {30, 35}, {30, 35});
}

TEST(FrameSchedule, RowsOutsideTheBuffersAreClippedAndNewBuffersStartOverButNotTheCallback) {
  FrameSchedule s;
  s.Reset(40);
  s.Present(-10, 15);
  s.Present(35, 100);
  ExpectFrame(s.Take(), 0, {0, 40}, {0, 40});
  s.Reset(20);
  EXPECT_FALSE(s.held(0));
  s.Present(3, 2);
  EXPECT_FALSE(s.Take()) << "the surface's frame callback is still awaited after new buffers";
  s.FrameDone();
  s.Present(100, 5);
  ExpectFrame(s.Take(), 0, {0, 20}, {3, 5});
}

}  // namespace
}  // namespace dovorez::wayland
