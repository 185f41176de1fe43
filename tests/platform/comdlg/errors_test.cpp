// CommDlgExtendedError answers what the thread's last dialog call left.
#include "platform/comdlg/errors.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CommDlgError, EachThreadReadsItsOwnLastError) {
    kestrel::comdlg::set_extended_error(FNERR_BUFFERTOOSMALL);
    DWORD other = 1;
    std::thread([&] { other = CommDlgExtendedError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    kestrel::comdlg::set_extended_error(0);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

} // namespace
